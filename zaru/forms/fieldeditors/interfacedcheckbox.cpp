/*
 * Edits a true-or-false field with a label and a check box, exchanging the state with the base
 * class as text. The constructor creates both widgets, hands them to the base and connects the
 * focus report. GetValue's "True" and "False" can be passed back to SetValue, which ignores case.
 */
#include "zaru/forms/fieldeditors/interfacedcheckbox.h"

#include "platform/text/textcompare.h"

#include <QCheckBox>
#include <QLabel>

namespace {

// Hot tracking as the system's forms draw it: an amber frame under the mouse, green when ticked,
// the frame otherwise in the grey of disabled text.
constexpr const char* kCheckBoxStyle = "QCheckBox::indicator { width: 13px; height: 13px; border: 1px solid #6d6d6d; "
                                       "background: white; }"
                                       "QCheckBox::indicator:hover { border-color: rgb(255, 199, 60); }"
                                       "QCheckBox::indicator:checked { background: rgb(33, 161, 33); }"
                                       "QCheckBox::indicator:disabled { background: #f0f0f0; }"
                                       "QCheckBox::indicator:checked:disabled { background: #8fbf8f; }";

} // namespace

TInterfacedCheckBox::TInterfacedCheckBox(const std::string&, QWidget* Parent)
    : TEditInterface("TInterfacedCheckBox")
    , FLabel(new QLabel(Parent))
    , FCheckBox(new QCheckBox(Parent))
{
    // Parent deletes its child widgets as well; the base tracks both through QPointer, so
    // whichever goes first, neither is deleted twice.
    AdoptWidgets(FLabel, FCheckBox);
    FCheckBox->setStyleSheet(kCheckBoxStyle);
    CallEditEnterOnFocus(FCheckBox);
}

QWidget* TInterfacedCheckBox::GetControl()
{
    return FCheckBox;
}

void TInterfacedCheckBox::SetValue(const std::string& Text)
{
    // Any other text, such as "1" or an empty string, clears the tick.
    FCheckBox->setChecked(tarvix::text::sameText(Text, "TRUE"));
}

void TInterfacedCheckBox::SetEditorName(const std::string& Name)
{
    FLabel->setObjectName(QString::fromStdString("LB_" + Name));
    FCheckBox->setObjectName(QString::fromStdString("CHK_" + Name));
    // The caption belongs to FLabel, so the box itself stays without text.
    FCheckBox->setText(QString());
}

void TInterfacedCheckBox::SetEditorEnabled(bool Enabled)
{
    FCheckBox->setEnabled(Enabled);
}

void TInterfacedCheckBox::SetFocus()
{
    FCheckBox->setFocus();
}

std::string TInterfacedCheckBox::GetValue()
{
    return FCheckBox->isChecked() ? "True" : "False";
}
