/*
 * Holds what the field editors have in common: a label and a control, a hint, a default value, and
 * the checks run on the entered text. Values pass through GetValue and SetValue, which the generic
 * property calls, the default value and CheckValid all use. The base offers a single property,
 * "Value", mapped to one field name; other names raise an exception.
 */
#include "zaru/forms/fieldeditors/editinterface.h"

#include "platform/text/encoding.h"
#include "platform/text/numbertext.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

namespace {

// Calls back when its widget takes the focus; a child of the widget, so it goes with it.
class FocusInNotifier : public QObject {
public:
    FocusInNotifier(QWidget* Control, std::function<void()> Callback)
        : QObject(Control)
        , FCallback(std::move(Callback))
    {
        Control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::FocusIn && FCallback)
            FCallback();
        // The event is only observed and passes on, so the control still gets its focus.
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FCallback;
};

} // namespace

TEditInterface::TEditInterface(const char* ClassName)
    : FClassName(ClassName)
{ }

TEditInterface::~TEditInterface()
{
    // The control first: its focus leaving the label's window must not reach a half-gone pair.
    delete FOwnedControl.data();
    delete FOwnedLabel.data();
}

void TEditInterface::AdoptWidgets(QLabel* Label, QWidget* Control)
{
    FOwnedLabel = Label;
    FOwnedControl = Control;
}

void TEditInterface::CallEditEnterOnFocus(QWidget* Control)
{
    // The callback keeps a bare pointer to this object, so the control must not take the focus
    // after the object is gone.
    new FocusInNotifier(Control, [this, Control] { EditEnter(Control); });
}

void TEditInterface::EditEnter(QObject* Sender)
{
    // Without a hint of its own, the field shows the general note on required fields.
    if (FOnFocusControl)
        FOnFocusControl(Sender, FHint.empty() ? std::string("带*号为必填项") : FHint);
}

void TEditInterface::SetFieldSize(std::int32_t Size)
{
    FFieldSize = Size;
}

void TEditInterface::SetProperty(const std::string& Name, const std::string& Value)
{
    if (!tarvix::text::sameText(Name, "VALUE"))
        throw std::runtime_error("不存在的属性" + Name);
    SetValue(Value);
}

std::string TEditInterface::GetProperty(const std::string& Name)
{
    if (!tarvix::text::sameText(Name, "VALUE"))
        throw std::runtime_error("不存在的属性" + Name);
    return GetValue();
}

void TEditInterface::SetConnection(IConnection* Connection)
{
    FConnection = Connection;
}

std::string TEditInterface::GetControlType()
{
    // A control type that was set explicitly wins over the class name.
    return FControlType.empty() ? std::string(FClassName) : FControlType;
}

std::string TEditInterface::GetValueChoices()
{
    return {};
}

std::string TEditInterface::GetIDField()
{
    return {};
}

std::string TEditInterface::GetDescribeField()
{
    return {};
}

std::string TEditInterface::GetVMatchDictionary()
{
    return {};
}

std::int32_t TEditInterface::GetFmCount()
{
    return 1;
}

std::string TEditInterface::GetFieldMapProperty(std::int32_t Index)
{
    // Index 0 is the only pair: "Value" here and FRefName in GetFieldMapField. Other indexes give
    // empty text.
    return Index == 0 ? std::string("Value") : std::string();
}

std::string TEditInterface::GetFieldMapField(std::int32_t Index)
{
    return Index == 0 ? FRefName : std::string();
}

void TEditInterface::AddFieldMap(const std::string& Property, const std::string& Field)
{
    if (!tarvix::text::sameText(Property, "VALUE"))
        throw std::runtime_error("不支持的PropertyName");
    FRefName = Field;
}

void TEditInterface::SetDefaultValue(const std::string& Value)
{
    FDefaultValue = Value;
    SetValue(Value);
}

bool TEditInterface::CheckValid(std::string& Msg)
{
    std::string label;
    if (QLabel* l = GetLabel())
        label = l->text().toStdString();
    // A label "名称:  " appears in the messages as "名称" in quotes.
    label.erase(std::remove(label.begin(), label.end(), ':'), label.end());
    // Captions are laid out as the description followed by ":  "; the blanks are no part of it.
    std::string caption = "\"";
    caption.append(tarvix::text::trimmed(label));
    caption.push_back('"');
    const std::string value = GetValue();
    // The length counts GB18030 bytes, not characters: "审核a" has 5, two for each Chinese character
    // and one for the letter.
    const auto length = static_cast<std::int64_t>(tarvix::text::toGb18030(value).size());

    if (!FCanBeNull && value.empty()) {
        Msg = caption + "不可为空";
        return false;
    }
    // The sign of FFieldSize picks the rule: 10 allows up to 10 bytes, -18 demands exactly 18, and
    // 0 sets no limit.
    if (FFieldSize >= 1 && length > FFieldSize) {
        Msg = caption + "的长度不能超过" + std::to_string(FFieldSize);
        return false;
    }
    if (FFieldSize < 0 && length != -static_cast<std::int64_t>(FFieldSize)) {
        // Widened to 64 bits before the sign is turned, since the smallest 32-bit value has no
        // positive counterpart.
        Msg = caption + "的长度必须是" + std::to_string(-static_cast<std::int64_t>(FFieldSize));
        return false;
    }
    // An empty optional number is no number yet, not a wrong one.
    if (FDataType == "数值" && !value.empty() && !tarvix::text::tryParseFloat(value)) {
        Msg = FRefName + "为数值类型,不能填入字母";
        return false;
    }
    return true;
}
