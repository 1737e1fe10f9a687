/*
 * Keeps two texts per control as Qt dynamic properties, and reads from widget attributes whether a
 * control itself was hidden or disabled.
 */
#include "zaru/controls/inputs/controlhints.h"

#include <QObject>
#include <QVariant>
#include <QWidget>

namespace {

std::string property(const QObject* control, const char* name)
{
    // A null control or an unset property gives an empty text.
    return control ? control->property(name).toString().toStdString() : std::string();
}

void setProperty(QObject* control, const char* name, std::string_view text)
{
    control->setProperty(name, QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

} // namespace

std::string TextHintOf(const QObject* Control)
{
    return property(Control, "TextHint");
}

void SetTextHint(QObject* Control, std::string_view Text)
{
    setProperty(Control, "TextHint", Text);
}

std::string HintOf(const QObject* Control)
{
    return property(Control, "Hint");
}

void SetHint(QObject* Control, std::string_view Text)
{
    setProperty(Control, "Hint", Text);
}

bool HiddenByCode(const QWidget* Control)
{
    // Both are needed: show() also sets the explicit flag, and a widget not yet shown is hidden
    // without it.
    return Control->testAttribute(Qt::WA_WState_ExplicitShowHide) && Control->testAttribute(Qt::WA_WState_Hidden);
}

bool DisabledByCode(const QWidget* Control)
{
    return Control->testAttribute(Qt::WA_ForceDisabled);
}
