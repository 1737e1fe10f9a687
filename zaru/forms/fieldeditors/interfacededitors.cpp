/*
 * Puts Qt input widgets behind TEditInterface, so that a form can fill, name, enable and read them
 * alike. A constructor builds label and control on the given parent, hands both to AdoptWidgets
 * and has focus reported through CallEditEnterOnFocus. Values pass in and out as std::string, and
 * the control itself holds the current one. Field sizes go to the base for its checks and, where
 * the control can enforce them, to the control as well. The lookup and number editors build on the
 * one-line editor and change how its text is entered.
 */
#include "zaru/forms/fieldeditors/interfacededitors.h"
#include "zaru/core/qtext.h"

#include "platform/text/stringlist.h"
#include "zaru/forms/fieldeditors/editorplan.h"
#include "zaru/forms/pickers/searchdlg.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>

#include <cstdlib>
#include <limits>

namespace {

// A field size as a character limit: none for 0.
int maxLengthOf(std::int32_t Size)
{
    // A negative size demands an exact length, so its absolute value is the limit: -6 allows 6
    // characters. 0 gives 32767, QLineEdit's own default. The control counts characters while
    // CheckValid counts GB18030 bytes, so a text that fits here may still be refused there.
    const int length = std::abs(Size);
    return length == 0 ? 32767 : length;
}

// Drops the characters a number editor does not take, and pasting.
class NumberKeyFilter : public QObject {
public:
    // The edit is the filter's parent and deletes it, so the creator need not keep a pointer.
    explicit NumberKeyFilter(QLineEdit* Edit)
        : QObject(Edit)
    {
        Edit->installEventFilter(this);
    }

protected:
    // Returning true swallows the key before the edit sees it. Text put in by SetValue does not
    // pass through here.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(Event);
            if (key->matches(QKeySequence::Paste))
                return true;
            const QString text = key->text();
            // Arrow and function keys carry no text, and control characters other than backspace
            // are not printable; both go on to the edit. The rest are put to NumberKeyAccepted as
            // a full code point.
            if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\b')
                && !NumberKeyAccepted(text.toUcs4().value(0)))
                return true;
        }
        return QObject::eventFilter(Watched, Event);
    }
};

} // namespace

// ---- TInterfacedEditor

TInterfacedEditor::TInterfacedEditor(const std::string& HintText, QWidget* Parent)
    : TInterfacedEditor("TInterfacedEditor", HintText, Parent)
{ }

// Derived editors come in here with their own class name, which the base reports as the control
// type unless that is overridden or set.
TInterfacedEditor::TInterfacedEditor(const char* ClassName, const std::string& HintText, QWidget* Parent)
    : TEditInterface(ClassName)
    , FLabel(new QLabel(Parent))
    , FEdit(new QLineEdit(Parent))
{
    AdoptWidgets(FLabel, FEdit);
    FEdit->setPlaceholderText(q(HintText));
    CallEditEnterOnFocus(FEdit);
}

void TInterfacedEditor::SetFieldSize(std::int32_t Size)
{
    // The base keeps the signed size for CheckValid; the edit only gets the limit, and Qt cuts a
    // longer text already in it.
    TEditInterface::SetFieldSize(Size);
    FEdit->setMaxLength(maxLengthOf(Size));
}

QWidget* TInterfacedEditor::GetControl()
{
    return FEdit;
}

void TInterfacedEditor::SetValue(const std::string& Text)
{
    FEdit->setText(q(Text));
}

void TInterfacedEditor::SetEditorName(const std::string& Name)
{
    FLabel->setObjectName(q("LB_" + Name));
    FEdit->setObjectName(q("EDT_" + Name));
}

void TInterfacedEditor::SetEditorEnabled(bool Enabled)
{
    FEdit->setEnabled(Enabled);
}

void TInterfacedEditor::SetFocus()
{
    FEdit->setFocus();
}

std::string TInterfacedEditor::GetValue()
{
    return FEdit->text().toStdString();
}

// ---- TInterfacedCombobox

TInterfacedCombobox::TInterfacedCombobox(const std::string& HintText, QWidget* Parent)
    : TInterfacedCombobox("TInterfacedCombobox", HintText, Parent)
{ }

TInterfacedCombobox::TInterfacedCombobox(const char* ClassName, const std::string& HintText, QWidget* Parent)
    : TEditInterface(ClassName)
    , FLabel(new QLabel(Parent))
    , FCombo(new QComboBox(Parent))
    , FHintText(HintText)
{
    AdoptWidgets(FLabel, FCombo);
    SetDropDownList(false);
    CallEditEnterOnFocus(FCombo);
}

// Qt creates the inner line edit when the combo becomes editable and deletes it when it stops
// being so. The hint is therefore set again on each change: on the line edit if there is one, and
// on the combo, which shows it while no item is chosen.
void TInterfacedCombobox::SetDropDownList(bool DropDownList)
{
    FCombo->setEditable(!DropDownList);
    if (FCombo->lineEdit())
        FCombo->lineEdit()->setPlaceholderText(q(FHintText));
    FCombo->setPlaceholderText(q(FHintText));
}

bool TInterfacedCombobox::IsDropDownList() const
{
    return !FCombo->isEditable();
}

void TInterfacedCombobox::SetItems(const std::vector<std::string>& Items)
{
    // Clearing the combo also clears the typed text, so it is saved first.
    const QString text = FCombo->currentText();
    FCombo->clear();
    for (const std::string& item : Items)
        FCombo->addItem(q(item));
    // Adding to an empty combo can select the first item by itself. A list is put back to no
    // choice, even if the old one is among the new items; an editable combo gets its text back.
    if (IsDropDownList())
        FCombo->setCurrentIndex(-1);
    else
        FCombo->setEditText(text);
}

std::vector<std::string> TInterfacedCombobox::Items() const
{
    std::vector<std::string> items;
    for (int i = 0; i < FCombo->count(); ++i)
        items.push_back(FCombo->itemText(i).toStdString());
    return items;
}

void TInterfacedCombobox::SetFieldSize(std::int32_t Size)
{
    TEditInterface::SetFieldSize(Size);
    // A drop-down list has no line edit to limit; its size serves the checks alone.
    if (FCombo->lineEdit())
        FCombo->lineEdit()->setMaxLength(maxLengthOf(Size));
}

QWidget* TInterfacedCombobox::GetControl()
{
    return FCombo;
}

void TInterfacedCombobox::SetValue(const std::string& Text)
{
    // With items 甲 and 乙, "乙" selects index 1; "丙" is not found, and the resulting -1 leaves no
    // choice, so GetValue returns empty text.
    if (IsDropDownList())
        FCombo->setCurrentIndex(FCombo->findText(q(Text), Qt::MatchExactly | Qt::MatchCaseSensitive));
    else
        FCombo->setEditText(q(Text));
}

void TInterfacedCombobox::SetEditorName(const std::string& Name)
{
    FLabel->setObjectName(q("LB_" + Name));
    FCombo->setObjectName(q("COMBO_" + Name));
}

void TInterfacedCombobox::SetEditorEnabled(bool Enabled)
{
    FCombo->setEnabled(Enabled);
}

void TInterfacedCombobox::SetFocus()
{
    FCombo->setFocus();
}

std::string TInterfacedCombobox::GetValue()
{
    return FCombo->currentText().toStdString();
}

// ---- TInterfacedMemo

TInterfacedMemo::TInterfacedMemo(const std::string&, QWidget* Parent)
    : TEditInterface("TInterfacedMemo")
    , FLabel(new QLabel(Parent))
    , FMemo(new QPlainTextEdit(Parent))
{
    AdoptWidgets(FLabel, FMemo);
    CallEditEnterOnFocus(FMemo);
    // QPlainTextEdit has no length limit, so the surplus is cut after each change: 8 characters
    // under a limit of 5 keep the first 5. Setting the text raises textChanged again, but by then
    // it fits and the nesting ends.
    QObject::connect(FMemo, &QPlainTextEdit::textChanged, FMemo, [this] {
        const QString text = FMemo->toPlainText();
        if (FMaxLength > 0 && text.size() > FMaxLength) {
            FMemo->setPlainText(text.left(FMaxLength));
            // setPlainText puts the cursor at the start, where further typing would land in front
            // of the text.
            FMemo->moveCursor(QTextCursor::End);
        }
    });
}

void TInterfacedMemo::SetFieldSize(std::int32_t Size)
{
    TEditInterface::SetFieldSize(Size);
    // 0 means no limit. Text already present is not cut until its next change.
    FMaxLength = std::abs(Size);
}

QWidget* TInterfacedMemo::GetControl()
{
    return FMemo;
}

void TInterfacedMemo::SetValue(const std::string& Text)
{
    FMemo->setPlainText(q(Text));
}

void TInterfacedMemo::SetEditorName(const std::string& Name)
{
    FLabel->setObjectName(q("LB_" + Name));
    FMemo->setObjectName(q("EDT_" + Name));
}

void TInterfacedMemo::SetEditorEnabled(bool Enabled)
{
    FMemo->setEnabled(Enabled);
}

void TInterfacedMemo::SetFocus()
{
    FMemo->setFocus();
}

std::string TInterfacedMemo::GetValue()
{
    return FMemo->toPlainText().toStdString();
}

void TInterfacedMemo::SetGreyText(const std::string& Text)
{
    FMemo->setPlaceholderText(q(Text));
}

// ---- TInterfacedButtonEdit

TInterfacedButtonEdit::TInterfacedButtonEdit(const std::string& HintText, QWidget* Parent)
    : TInterfacedEditor("TInterfacedButtonEdit", HintText, Parent)
{
    QAction* lookup = FEdit->addAction(
        FEdit->style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    lookup->setObjectName("LookupButton");
    lookup->setToolTip("选择");
    QObject::connect(lookup, &QAction::triggered, FEdit, [this] { ButtonClick(); });
}

void TInterfacedButtonEdit::SetEditorName(const std::string& Name)
{
    FLabel->setObjectName(q("LB_" + Name));
    FEdit->setObjectName(q("ButtonEdit_" + Name));
}

void TInterfacedButtonEdit::SetChoices(const std::string& Choices)
{
    // The raw text is kept for GetValueChoices; the parsed parts drive the lookup.
    // "Dic_PhoneKind;vPhoneKind" gives table Dic_PhoneKind and field vPhoneKind.
    FChoices = Choices;
    const TDictionaryChoices parsed = ParseDictionaryChoices(Choices);
    FLookupTable = parsed.Dictionary;
    FLookupField = parsed.FirstField;
}

void TInterfacedButtonEdit::SetReadOnly(bool ReadOnly)
{
    FEdit->setReadOnly(ReadOnly);
}

void TInterfacedButtonEdit::ButtonClick()
{
    // Only the enabled state counts: a read-only edit still opens the lookup, which is its way to
    // get a value.
    if (!FConnection || !FEdit->isEnabled())
        return;
    TStringList lines;
    // 0 means the dialog was cancelled, and the old value stays.
    if (TUtils_SearchDlg::CommShowDlg(FConnection, "select * from " + FLookupTable, FLookupField, lines) == 0)
        return;
    // The lines hold the chosen row's fields with their names; only the lookup field's value is
    // taken, and without one the text stays unchanged.
    if (const auto value = LookedUpValue(lines.strings(), FLookupField))
        SetValue(*value);
}

// ---- TInterfacedNumbericEdit

TInterfacedNumbericEdit::TInterfacedNumbericEdit(const std::string& HintText, QWidget* Parent)
    : TInterfacedEditor("TInterfacedNumbericEdit", HintText, Parent)
{
    new NumberKeyFilter(FEdit);
}

void TInterfacedNumbericEdit::SetValue(const std::string& Text)
{
    // Normalises the text first, since the key filter does not see values set by code.
    FEdit->setText(q(NumberTextShown(Text)));
}

void TInterfacedNumbericEdit::SetEditorName(const std::string& Name)
{
    FLabel->setObjectName(q("LB_" + Name));
    FEdit->setObjectName(q("NumEdit_" + Name));
}
