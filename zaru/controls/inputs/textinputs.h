#pragma once

// The text-like input controls of the record editors: the plain edit, the numeric edit (an edit
// too, so bindings test it first), the money edit, the button edit and the memo. Each names its
// column in TextHint or Hint (controlhints.h).

#include "zaru/core/zaru_global.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

class QToolButton;

class ZARU_EXPORT TFieldEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TFieldEdit(QWidget* Parent = nullptr);
};

// Holds a number; anything but digits, one point and a leading minus is refused as typed. An
// empty text is the value 0.
class ZARU_EXPORT TNumberEdit : public TFieldEdit {
    Q_OBJECT

public:
    explicit TNumberEdit(QWidget* Parent = nullptr);
    double Value() const;
    void SetValue(double Value);
};

// A currency amount: shown with two decimals once set; typing is limited as in TNumberEdit.
class ZARU_EXPORT TMoneyEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TMoneyEdit(QWidget* Parent = nullptr);
    double Value() const;
    void SetValue(double Value);
};

// An edit (bound as one) with a button at its right end. Typing and cutting or pasting may each be refused, so
// the value comes only from the button (a picker) or from code; copying stays possible, by key and
// from the context menu.
class ZARU_EXPORT TButtonEdit : public TFieldEdit {
    Q_OBJECT

public:
    explicit TButtonEdit(QWidget* Parent = nullptr);

    bool AllowKeys = true;
    bool AllowCutPaste = true;
    std::function<void(TButtonEdit*)> OnButtonClick;

    QToolButton* Button() const { return FButton; }

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    QToolButton* FButton;
};

class ZARU_EXPORT TFieldMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TFieldMemo(QWidget* Parent = nullptr);
};
