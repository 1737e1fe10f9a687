/*
 * Presents a line edit and a plain-text edit as one cell editor and routes their input through the
 * grid. A key goes from the focused editor to HandleKey, which either uses it up, often by handing
 * it to the grid's DoKeyDown or DoKeyPress, or lets the editor's base class process it. Committed
 * input-method text goes through FilterCommit instead. Edits by the user leave as TextEdited,
 * while FSetting mutes that signal for texts the program puts in.
 */
#include "zaru/controls/grid/inplaceedit.h"

#include "zaru/controls/grid/kvbcustomgrid.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

// ---- the two editors hand every key to their owner first

TInplaceLineEdit::TInplaceLineEdit(TInplaceEdit* Owner, QWidget* Parent) : QLineEdit(Parent), FOwner(Owner) {
  setFrame(false);
}

void TInplaceLineEdit::keyPressEvent(QKeyEvent* Event) {
  if (!FOwner->HandleKey(Event)) QLineEdit::keyPressEvent(Event);
}

void TInplaceLineEdit::inputMethodEvent(QInputMethodEvent* Event) {
  // With no commit text there is nothing to filter, so the composition display goes straight to
  // the base class.
  if (Event->commitString().isEmpty()) {
    QLineEdit::inputMethodEvent(Event);
    return;
  }
  QInputMethodEvent filtered(Event->preeditString(), Event->attributes());
  // The commit string has to be swapped, hence the new event. The replacement range is carried
  // over so that text the input method wants overwritten still goes.
  filtered.setCommitString(FOwner->FilterCommit(Event->commitString()), Event->replacementStart(),
                           Event->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
}

TInplaceMemo::TInplaceMemo(TInplaceEdit* Owner, QWidget* Parent) : QPlainTextEdit(Parent), FOwner(Owner) {
  setFrameShape(QFrame::NoFrame);
  setViewportMargins(2, 2, 2, 0);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TInplaceMemo::keyPressEvent(QKeyEvent* Event) {
  if (!FOwner->HandleKey(Event)) QPlainTextEdit::keyPressEvent(Event);
}

void TInplaceMemo::inputMethodEvent(QInputMethodEvent* Event) {
  if (Event->commitString().isEmpty()) {
    QPlainTextEdit::inputMethodEvent(Event);
    return;
  }
  QInputMethodEvent filtered(Event->preeditString(), Event->attributes());
  filtered.setCommitString(FOwner->FilterCommit(Event->commitString()), Event->replacementStart(),
                           Event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&filtered);
}

// ---- TInplaceEdit

TInplaceEdit::TInplaceEdit(TKVBCustomGrid* Grid)
    : QWidget(Grid->viewport()), FGrid(Grid), FLine(new TInplaceLineEdit(this, this)), FMemo(new TInplaceMemo(this, this)) {
  FLine->setTextMargins(2, 2, 2, 0);
  FMemo->hide();
  setFocusProxy(FLine);
  connect(FLine, &QLineEdit::textEdited, this, [this] {
    if (!FSetting) emit TextEdited();
  });
  // textChanged also fires for setPlainText, so only FSetting tells a loaded text from a typed one
  // here.
  connect(FMemo, &QPlainTextEdit::textChanged, this, [this] {
    if (!FSetting) emit TextEdited();
  });
}

void TInplaceEdit::resizeEvent(QResizeEvent*) {
  FLine->setGeometry(rect());
  FMemo->setGeometry(rect());
}

void TInplaceEdit::SetMultiLine(bool Value) {
  if (Value == FMultiLine) return;
  FMultiLine = Value;
  FLine->setVisible(!Value);
  FMemo->setVisible(Value);
  setFocusProxy(Editor());
}

QWidget* TInplaceEdit::Editor() const { return FMultiLine ? static_cast<QWidget*>(FMemo) : FLine; }

QString TInplaceEdit::Text() const {
  if (!FMultiLine) return FLine->text();
  QString text = FMemo->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

void TInplaceEdit::SetText(const QString& Text) {
  FSetting = true;
  if (FMultiLine) {
    QString text = Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FMemo->setPlainText(text);
  } else {
    FLine->setText(Text);
  }
  FSetting = false;
}

void TInplaceEdit::SetEditMask(const QString& QtMask) {
  FSetting = true;
  // A new mask can alter what the line holds, so the text is saved and set again under the new
  // mask.
  const QString text = FLine->text();
  FLine->setInputMask(QtMask);
  FLine->setText(text);
  FSetting = false;
}

void TInplaceEdit::SelectAll() {
  if (FMultiLine)
    FMemo->selectAll();
  else
    FLine->selectAll();
}

void TInplaceEdit::Deselect(bool CaretToEnd) {
  if (FMultiLine) {
    QTextCursor cursor = FMemo->textCursor();
    cursor.clearSelection();
    if (CaretToEnd) cursor.movePosition(QTextCursor::End);
    FMemo->setTextCursor(cursor);
  } else {
    // Read before deselecting, so that the caret can be put back in the same place.
    const int pos = FLine->cursorPosition();
    FLine->deselect();
    FLine->setCursorPosition(CaretToEnd ? int(FLine->text().size()) : pos);
  }
}

bool TInplaceEdit::HasSelection() const {
  return FMultiLine ? FMemo->textCursor().hasSelection() : FLine->hasSelectedText();
}

bool TInplaceEdit::CaretAtStart() const {
  return FMultiLine ? FMemo->textCursor().atStart() : FLine->cursorPosition() == 0;
}

bool TInplaceEdit::CaretAtEnd() const {
  return FMultiLine ? FMemo->textCursor().atEnd() : FLine->cursorPosition() == FLine->text().size();
}

// With "12.5" and "2." selected the result is "15". The grid's key filter works on this, which
// lets a point be typed over the selected point.
QString TInplaceEdit::TextOutsideSelection() const {
  if (FMultiLine) {
    const QTextCursor c = FMemo->textCursor();
    const QString text = FMemo->toPlainText();
    return text.left(c.selectionStart()) + text.mid(c.selectionEnd());
  }
  const QString text = FLine->text();
  if (!FLine->hasSelectedText()) return text;
  const int start = FLine->selectionStart();
  return text.left(start) + text.mid(start + FLine->selectedText().size());
}

void TInplaceEdit::Insert(const QString& Text) {
  if (FMultiLine)
    FMemo->insertPlainText(Text);
  else
    FLine->insert(Text);
  emit TextEdited();
}

void TInplaceEdit::SetImeEnabled(bool Value) {
  FLine->setAttribute(Qt::WA_InputMethodEnabled, Value);
  FMemo->setAttribute(Qt::WA_InputMethodEnabled, Value);
}

void TInplaceEdit::TakeFocus() { Editor()->setFocus(); }

bool TInplaceEdit::HasEditorFocus() const { return FLine->hasFocus() || FMemo->hasFocus(); }

// Sends the committed characters one by one through the grid's key handling, which may change or
// refuse them. When a handler throws, the error is shown and the characters accepted so far are
// still returned.
QString TInplaceEdit::FilterCommit(const QString& Commit) {
  QString accepted;
  try {
    for (QChar c : Commit) {
      QChar key = c;
      FGrid->DoKeyPress(key);
      if (!key.isNull()) accepted += key;
    }
  } catch (const std::exception& e) {
    FGrid->ShowError(e);
  }
  return accepted;
}

// True means the key is used up, false that the calling editor's base class shall handle it. An
// error counts as used up, so the key is not also typed.
bool TInplaceEdit::HandleKey(QKeyEvent* Event) {
  try {
    const int key = Event->key();
    const Qt::KeyboardModifiers mods = Event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const TGridCol* def = FGrid->Engine().Definition(FGrid->Col());
    // Ctrl+Left drops the selection and leaves the caret, Ctrl+Right also puts the caret at the
    // end; neither jumps by word.
    if (ctrl && key == Qt::Key_Left) {
      Deselect(false);
      return true;
    }
    if (ctrl && key == Qt::Key_Right) {
      Deselect(true);
      return true;
    }
    if (key == Qt::Key_F2 && def && def->LoadButton()) {
      FGrid->DoLoadButtonClick();
      return true;
    }
    // Delete and Ctrl+Delete stay in the editor.
    if (key == Qt::Key_Delete) return false;
    // Only Ctrl+Enter breaks the line, and only in a multi-line cell. Plain Enter goes to the grid
    // as CR.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (FMultiLine && ctrl) {
        Insert(QStringLiteral("\n"));
        return true;
      }
      SelectAll();
      QChar k = QLatin1Char('\r');
      FGrid->DoKeyPress(k);
      return true;
    }
    // Left and Right leave the cell only from the ends of the text with nothing selected; in "abc"
    // with the caret after "a", Right just moves the caret.
    const bool move = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                      key == Qt::Key_PageDown || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                      key == Qt::Key_Escape || (key == Qt::Key_Left && CaretAtStart() && !HasSelection()) ||
                      (key == Qt::Key_Right && CaretAtEnd() && !HasSelection());
    if (move) {
      FGrid->DoKeyDown(key, mods);
      return true;
    }
    const QString text = Event->text();
    if (text.size() == 1 && (text[0].isPrint() || text[0] == QLatin1Char('\b')) &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
      QChar k = text[0];
      FGrid->DoKeyPress(k);
      // A null key was refused and is dropped. A changed key is inserted by hand, as the event
      // still carries the old character. An unchanged one goes on to the base class unless the key
      // handling has left the editor hidden.
      if (k.isNull()) return true;
      if (k != text[0]) {
        Insert(QString(k));
        return true;
      }
      return !isVisible();
    }
  } catch (const std::exception& e) {
    FGrid->ShowError(e);
    return true;
  }
  return false;
}
