/*
 * Runs a lookup edit whose choice is three strings, number, code and value, taken from a row of
 * the drop-down list's dataset. The user chooses through the list, program code through SetBy and
 * FirstItem, which copy the row first and then show its value. While the user types, the text and
 * the stored value may differ; leaving the edit settles this by dropping a text that is not the
 * chosen value. The authority function and the default button handlers are shared by all edits
 * through one static object.
 */
#include "zaru/controls/edits/kvbsuperedit.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/edits/supereditdbfm.h"
#include "zaru/controls/images/formimages.h"
#include "zaru/controls/images/imageindex.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QToolButton>

namespace {

struct ClassSettings {
  TKVBSuperEdit::TCheckAuthorityFunc CheckAuthority;
  TKVBSuperEdit::TNotifyEvent DefaultAdd;
  TKVBSuperEdit::TNotifyEvent DefaultClear;
  TKVBSuperEdit::TNotifyEvent DefaultSearch;
};

// A function-local static is built on first use, so handlers can be installed during static
// initialisation of other files too.
ClassSettings& settings() {
  static ClassSettings s;
  return s;
}

bool isNumericField(const tarvix::dataset::Field& field) { return tarvix::isNumericType(field.dataType()); }

}  // namespace

void TKVBSuperEdit::SetCheckAuthorityFunc(TCheckAuthorityFunc Func) { settings().CheckAuthority = std::move(Func); }
bool TKVBSuperEdit::CheckAuthorityInstalled() { return static_cast<bool>(settings().CheckAuthority); }
void TKVBSuperEdit::SetDefaultOnAddButtonClick(TNotifyEvent Handler) { settings().DefaultAdd = std::move(Handler); }
void TKVBSuperEdit::SetDefaultOnClearButtonClick(TNotifyEvent Handler) { settings().DefaultClear = std::move(Handler); }
void TKVBSuperEdit::SetDefaultOnSearchButtonClick(TNotifyEvent Handler) {
  settings().DefaultSearch = std::move(Handler);
}
const TKVBSuperEdit::TNotifyEvent& TKVBSuperEdit::DefaultOnAddButtonClick() { return settings().DefaultAdd; }
const TKVBSuperEdit::TNotifyEvent& TKVBSuperEdit::DefaultOnClearButtonClick() { return settings().DefaultClear; }
const TKVBSuperEdit::TNotifyEvent& TKVBSuperEdit::DefaultOnSearchButtonClick() { return settings().DefaultSearch; }

// The base constructor could only load its own glyph, so the icon is set again here. textEdited is
// emitted for the user's edits but not for setText, so showing a chosen value does not filter the
// list.
TKVBSuperEdit::TKVBSuperEdit(QWidget* Parent) : TKVBMaskEdit(Parent), FList(std::make_unique<TSuperEditDBFm>(this)) {
  LoadButtonGlyph();
  connect(this, &QLineEdit::textEdited, this, &TKVBSuperEdit::TextEdited);
}

// The header only forward-declares the list's type, and unique_ptr needs the complete type to
// delete it, so the destructor must be defined here.
TKVBSuperEdit::~TKVBSuperEdit() = default;

void TKVBSuperEdit::LoadButtonGlyph() { FButton->setIcon(GetImages16()->GetIcon(iiGoDown)); }

bool TKVBSuperEdit::ListShown() const { return FList->isVisible(); }

void TKVBSuperEdit::ItemChanged() {
  if (OnItemChange) OnItemChange(this);
}

// Callers set FValue first. Changing between two rows with the same value but different codes
// leaves the text alone and so fires no event here.
bool TKVBSuperEdit::ShowValue() {
  if (text().toStdString() == FValue) return false;
  setText(QString::fromStdString(FValue));
  ItemChanged();
  return true;
}

void TKVBSuperEdit::ClearChoice() {
  FNo.clear();
  FCode.clear();
  FValue.clear();
}

// The choice is cleared before the event, so an OnItemChange handler already reads three empty
// strings. When the text is empty already, no event fires.
void TKVBSuperEdit::DropChoice() {
  ClearChoice();
  if (text().isEmpty()) return;
  setText(QString());
  ItemChanged();
}

void TKVBSuperEdit::ShowList() { FList->ShowMe(mapToGlobal(QPoint(0, height()))); }

void TKVBSuperEdit::HideList() {
  if (ListShown()) FList->HideMe();
}

void TKVBSuperEdit::DropDownClick() {
  if (ListShown())
    HideList();
  else
    ShowList();
}

// Replaces the base behaviour: the click toggles the list and OnButtonClick is not asked.
void TKVBSuperEdit::ButtonClick() {
  if (isReadOnly() && !LBCanUse) return;
  DropDownClick();
}

void TKVBSuperEdit::SetCode(const std::string& Text) { SetBy(TSearchField::Code, Text); }
void TKVBSuperEdit::SetNo(const std::string& Text) { SetBy(TSearchField::No, Text); }
void TKVBSuperEdit::SetValue(const std::string& Text) { SetBy(TSearchField::Value, Text); }

// The old choice goes first, so a failed search by code or number leaves nothing chosen. The
// list's data is opened before the search because the rows are looked up in its dataset.
void TKVBSuperEdit::SetBy(TSearchField Which, const std::string& Text) {
  ClearChoice();
  FList->OpenData();
  TDataSet* data = FList->DataSet();
  const std::string& searched = Which == TSearchField::Code ? CodeField : Which == TSearchField::No ? NoField : ValueField;
  if (!data || !data->active() || searched.empty()) return;
  const tarvix::dataset::Field* field = data->findField(searched);
  bool found = false;
  if (field) {
    const std::string key = Text.empty() && isNumericField(*field) ? "0" : Text;
    try {
      found = data->locate(searched, tarvix::dataset::Variant(key));
    } catch (const std::exception&) {
      // A key that is no value of the column's type matches no row.
    }
  }
  if (found) {
    TakeCurrentRow(*data);
    ShowValue();
  } else if (Which == TSearchField::Value && NoField.empty() && CodeField.empty()) {
    // With neither a number nor a code column the edit holds free text: SetValue("abc") keeps
    // "abc" although no row has it.
    FValue = Text;
    ShowValue();
  }
}

void TKVBSuperEdit::FirstItem() {
  ClearChoice();
  FList->OpenData();
  TDataSet* data = FList->DataSet();
  // Without an open dataset or any row, the choice stays cleared and the text is not touched.
  if (!data || !data->active() || data->isEmpty()) return;
  TakeCurrentRow(*data);
  ShowValue();
}

// All three texts are overwritten, so a missing column gives an empty text and never leaves one
// from an earlier row.
void TKVBSuperEdit::TakeCurrentRow(const TDataSet& Data) {
  const auto textOf = [&Data](const std::string& name) {
    const tarvix::dataset::Field* field = name.empty() ? nullptr : Data.findField(name);
    return field ? field->asString() : std::string();
  };
  FNo = textOf(NoField);
  FCode = textOf(CodeField);
  FValue = textOf(ValueField);
}

void TKVBSuperEdit::RefreshData() { FList->RefreshData(); }

// Unlike DropChoice, this does not call ItemChanged.
void TKVBSuperEdit::Clear() {
  setText(QString());
  ClearChoice();
  FList->RefreshData();
}

// Typing filters only a visible list of at most TypingFilterLimit rows. F12 applies the same
// filter without that limit.
void TKVBSuperEdit::TextEdited(const QString& Text) {
  if (!ListShown()) return;
  const TDataSet* data = FList->DataSet();
  if (data && data->active() && data->recordCount() > TSuperEditDBFm::TypingFilterLimit) return;
  FList->RefreshFilter(Text);
}

void TKVBSuperEdit::keyPressEvent(QKeyEvent* Event) {
  // Enter on the numeric pad carries the keypad flag; masking it out lets that key count as
  // unmodified.
  const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier) {
    switch (Event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (ListShown()) {
          // Enter is a choice: the change is told once, even when the text stays.
          if (!FList->SelectData(FNo, FCode, FValue)) ItemChanged();
          HideList();
        } else {
          // Opened first, then narrowed to the text already in the edit.
          ShowList();
          FList->RefreshFilter(text());
        }
        // Goes on to the base class, whose Enter handling normalizes a number and accepts the
        // event.
        break;
      // Returning without passing the key on leaves the event accepted, so a surrounding dialog
      // does not react to Escape as well.
      case Qt::Key_Escape: FList->CancelSelect(); return;
      case Qt::Key_Up:
        // While the list is hidden the arrow keys go to the base class.
        if (!ListShown()) break;
        FList->PriorData();
        return;
      case Qt::Key_Down:
        if (!ListShown()) break;
        FList->NextData();
        return;
      case Qt::Key_F12: FList->RefreshFilter(text()); return;
      case Qt::Key_F4:
        if (!isReadOnly() || LBCanUse) DropDownClick();
        return;
      default: break;
    }
  }
  TKVBMaskEdit::keyPressEvent(Event);
}

void TKVBSuperEdit::focusOutEvent(QFocusEvent* Event) {
  TKVBMaskEdit::focusOutEvent(Event);
  // A pop-up menu or another application taking over is no leaving.
  if (Event->reason() == Qt::PopupFocusReason || Event->reason() == Qt::ActiveWindowFocusReason) return;
  HideList();
  // With "Paris" chosen, leaving the edit after shortening the text to "Par" empties both text and
  // choice.
  if (text().toStdString() != FValue) DropChoice();
}

void TKVBSuperEdit::moveEvent(QMoveEvent* Event) {
  TKVBMaskEdit::moveEvent(Event);
  // The list was placed at screen coordinates taken when it opened and would not follow the edit,
  // so moving or resizing closes it.
  HideList();
}

void TKVBSuperEdit::resizeEvent(QResizeEvent* Event) {
  TKVBMaskEdit::resizeEvent(Event);
  HideList();
}
