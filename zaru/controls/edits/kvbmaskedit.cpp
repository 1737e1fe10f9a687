/*
 * Filters what reaches a line edit and keeps a small button inside its right end. A key press
 * meets the checks in a fixed order: F4, paste and cut, Enter, then the character rules of
 * masktyping; what is left goes to QLineEdit. Focus, resize and flag changes all lead to one
 * method that derives the button's place and the text margin together. The shortcuts, the middle
 * mouse button and the context menu share one test for paste and cut.
 */
#include "zaru/controls/edits/kvbmaskedit.h"

#include "zaru/controls/controlhooks.h"
#include "zaru/controls/images/formimages.h"
#include "zaru/controls/images/imageindex.h"
#include "zaru/core/streamutils.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

namespace {

constexpr int kButtonWidth = 18;
// The text ends this far before the button.
constexpr int kButtonGap = 2;

}  // namespace

TKVBMaskEdit::TKVBMaskEdit(QWidget* Parent) : QLineEdit(Parent), FButton(new QToolButton(this)) {
  FButton->setCursor(Qt::ArrowCursor);
  // The button shows only while the edit has the focus, so a click that took the focus would hide
  // it.
  FButton->setFocusPolicy(Qt::NoFocus);
  FButton->setAutoRaise(true);
  FButton->hide();
  connect(FButton, &QToolButton::clicked, this, [this] { ButtonClick(); });
  // A virtual call in a constructor stays in this class; a derived class must load its own glyph
  // again.
  LoadButtonGlyph();
}

void TKVBMaskEdit::LoadButtonGlyph() { FButton->setIcon(GetImages16()->GetIcon(iiDocumentProperties)); }

void TKVBMaskEdit::SetLoadButton(bool Value) {
  FLoadButton = Value;
  PlaceButton();
}

std::string TKVBMaskEdit::GetCode() const { return TUtils_Convert::GetCode(text().toStdString()); }
std::string TKVBMaskEdit::GetValue() const { return TUtils_Convert::GetValue(text().toStdString()); }

void TKVBMaskEdit::ButtonClick() {
  if (isReadOnly() && !LBCanUse) return;
  if (OnButtonClick)
    OnButtonClick(this);
  else if (isReadOnly())
    ControlBeep();
}

// A focused edit 200 pixels wide puts the button at x = 182 and reserves 20 pixels on the right,
// so text never runs beneath it.
void TKVBMaskEdit::PlaceButton() {
  const bool shown = FLoadButton && hasFocus();
  const int width = shown ? kButtonWidth : 0;
  FButton->setGeometry(this->width() - width, 0, width, height());
  FButton->setVisible(shown);
  setTextMargins(0, 0, shown ? width + kButtonGap : 0, 0);
}

void TKVBMaskEdit::NormalizeText() {
  if (MaskKindOf(DataTypePro) != TMaskKind::Number) return;
  const QString normal = NormalizeNumber(text(), DataDec, DataWidth);
  // A text already in normal form returns here, leaving cursor and selection alone.
  if (normal == text()) return;
  setText(normal);
  setSelection(0, DataWidth);
}

void TKVBMaskEdit::keyPressEvent(QKeyEvent* Event) {
  const int key = Event->key();
  // F4 is consumed even when it does nothing. Unlike a click it also needs the load flag and a
  // handler.
  if (key == Qt::Key_F4 && Event->modifiers() == Qt::NoModifier) {
    if ((!isReadOnly() || LBCanUse) && FLoadButton && OnButtonClick) ButtonClick();
    return;
  }
  if (Event->matches(QKeySequence::Paste) || Event->matches(QKeySequence::Cut)) {
    if (CanPasteOrCut()) QLineEdit::keyPressEvent(Event);
    return;
  }
  // Enter does not reach QLineEdit, so its returnPressed signal is not emitted.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    NormalizeText();
    Event->accept();
    return;
  }
  const QString typed = Event->text();
  if (typed.size() == 1 && typed[0].isPrint() && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    if (!IsValidChar(typed[0])) {
      ControlBeep();
      return;
    }
    const std::optional<QChar> accepted = TypedChar(MaskKindOf(DataTypePro), typed[0], text(), DataDec);
    if (!accepted) {
      ControlBeep();
      return;
    }
    // The event still carries the typed character, so a replaced one, such as "a" turned into "A",
    // is inserted by hand. insert() does not itself respect read-only, hence the test.
    if (*accepted != typed[0]) {
      if (!isReadOnly()) insert(QString(*accepted));
      return;
    }
  }
  QLineEdit::keyPressEvent(Event);
}

void TKVBMaskEdit::focusInEvent(QFocusEvent* Event) {
  QLineEdit::focusInEvent(Event);
  PlaceButton();
  // With AutoSelect on and the left button down neither branch runs, so a click can place the
  // cursor.
  if (AutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
    selectAll();
  else if (!AutoSelect)
    deselect();
}

void TKVBMaskEdit::focusOutEvent(QFocusEvent* Event) {
  QLineEdit::focusOutEvent(Event);
  PlaceButton();
}

void TKVBMaskEdit::resizeEvent(QResizeEvent* Event) {
  QLineEdit::resizeEvent(Event);
  PlaceButton();
}

void TKVBMaskEdit::mouseReleaseEvent(QMouseEvent* Event) {
  // The middle button pastes the selection on X11.
  if (Event->button() == Qt::MiddleButton && !CanPasteOrCut()) return;
  QLineEdit::mouseReleaseEvent(Event);
}

void TKVBMaskEdit::contextMenuEvent(QContextMenuEvent* Event) {
  QMenu* menu = createStandardContextMenu();
  if (!CanPasteOrCut()) {
    for (QAction* action : menu->actions()) {
      // Qt's object names stay the same in every language, unlike the action texts.
      const QString name = action->objectName();
      if (name == QLatin1String("edit-paste") || name == QLatin1String("edit-cut")) action->setEnabled(false);
    }
  }
  // popup() returns at once, so the menu has to outlive this call and delete itself on closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(Event->globalPos());
}
