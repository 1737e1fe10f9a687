#pragma once

// Enter and the arrow keys move the focus through a form as Tab does; in a grid Enter goes to
// the next cell. It sees the form's keys before the focused control, and there is at most one on
// a form.

#include "zaru/core/zaru_global.h"

#include <QFlags>
#include <QObject>

#include <stdexcept>

class QWidget;

class ZARU_EXPORT EDosMoveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZARU_EXPORT TKVBDosMove : public QObject {
  Q_OBJECT

 public:
  enum TDosMoveOption { moEnter = 1, moUpDn = 2 };
  Q_DECLARE_FLAGS(TDosMoveOptions, TDosMoveOption)

  // Raises EDosMoveError "TKVBDosMove can have only one instance per form" for a second one.
  explicit TKVBDosMove(QWidget* Form);
  ~TKVBDosMove() override;

  bool Active = true;
  TDosMoveOptions Options = TDosMoveOptions(moEnter | moUpDn);
  // Enter that moved the focus does not reach the edit it left.
  bool EditNoBeep = true;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QWidget* FForm;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TKVBDosMove::TDosMoveOptions)
