#pragma once

// The typed edit: refuses characters that do not fit its data type (with a beep), writes numbers
// in their field width on Enter, and shows a small button while it has the focus.

#include "zaru/controls/edits/masktyping.h"
#include "zaru/core/zaru_global.h"

#include <QLineEdit>

#include <functional>
#include <string>

class QToolButton;

class ZARU_EXPORT TKVBMaskEdit : public QLineEdit {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject* Sender)>;

  explicit TKVBMaskEdit(QWidget* Parent = nullptr);

  TKVBDataTypePro DataTypePro = TKVBDataTypePro::dpString;
  int DataWidth = 0;
  int DataDec = 0;
  // The button and F4 also work on a read-only edit.
  bool LBCanUse = false;
  // Paste and cut allowed (when not read-only).
  bool EditorEnabled = true;
  // Entering with the keyboard selects the text.
  bool AutoSelect = true;
  TNotifyEvent OnButtonClick;

  bool LoadButton() const { return FLoadButton; }
  void SetLoadButton(bool Value);
  // 18 pixels while the edit has the focus and LoadButton is on, else hidden.
  QToolButton* Button() const { return FButton; }

  // Of a bracketed code text "[01]北京": the code and the value; GetNo is the code.
  virtual std::string GetNo() const { return GetCode(); }
  virtual std::string GetCode() const;
  virtual std::string GetValue() const;

  virtual bool IsValidChar(QChar Key) {
    (void)Key;
    return true;
  }
  // What the button does: nothing on a read-only edit without LBCanUse; OnButtonClick, or a beep
  // on a read-only edit without one.
  virtual void ButtonClick();

 protected:
  virtual void LoadButtonGlyph();
  // Enter: a number is written in its width and the text from 1 to DataWidth selected.
  void NormalizeText();

  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

  QToolButton* FButton;

 private:
  void PlaceButton();
  bool CanPasteOrCut() const { return EditorEnabled && !isReadOnly(); }

  bool FLoadButton = true;
};
