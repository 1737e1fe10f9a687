#pragma once

// The in-place editor of the grid: a frameless line edit, or a frameless plain-text edit for
// multi-line (AutoEnter) cells. Every key and every input-method commit passes the grid first.

#include "zaru/core/zaru_global.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

class TKVBCustomGrid;
class TInplaceEdit;

class TInplaceLineEdit : public QLineEdit {
 public:
  TInplaceLineEdit(TInplaceEdit* Owner, QWidget* Parent);

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void inputMethodEvent(QInputMethodEvent* Event) override;

 private:
  TInplaceEdit* FOwner;
};

class TInplaceMemo : public QPlainTextEdit {
 public:
  TInplaceMemo(TInplaceEdit* Owner, QWidget* Parent);

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void inputMethodEvent(QInputMethodEvent* Event) override;

 private:
  TInplaceEdit* FOwner;
};

class ZARU_EXPORT TInplaceEdit : public QWidget {
  Q_OBJECT

 public:
  explicit TInplaceEdit(TKVBCustomGrid* Grid);

  TKVBCustomGrid* Grid() const { return FGrid; }
  void SetMultiLine(bool Value);
  bool MultiLine() const { return FMultiLine; }
  // The text as a cell holds it: line breaks as CR LF.
  QString Text() const;
  void SetText(const QString& Text);
  void SetEditMask(const QString& QtMask);
  void SelectAll();
  void Deselect(bool CaretToEnd);
  bool CaretAtStart() const;
  bool CaretAtEnd() const;
  bool HasSelection() const;
  // What stays of the text when the selection is replaced.
  QString TextOutsideSelection() const;
  void Insert(const QString& Text);
  void SetImeEnabled(bool Value);
  QWidget* Editor() const;
  void TakeFocus();
  bool HasEditorFocus() const;

  // The cell the editor holds; (-1, -1) for none.
  int EditCol = -1;
  int EditRow = -1;
  // The text from when the editor took the cell; Escape returns to it.
  QString OriginalText;
  QString ImeName;

  // Called by the editors: true when the grid consumed the key.
  bool HandleKey(QKeyEvent* Event);
  QString FilterCommit(const QString& Commit);

 signals:
  void TextEdited();

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  TKVBCustomGrid* FGrid;
  TInplaceLineEdit* FLine;
  TInplaceMemo* FMemo;
  bool FMultiLine = false;
  bool FSetting = false;
};
