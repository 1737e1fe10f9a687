/*
 * Routes four desktop services through replaceable functions held in one shared set. Each Control
 * function looks up its hook at the moment of the call and falls back to Qt when the hook is
 * empty, so a replacement takes effect at once.
 */
#include "zaru/controls/controlhooks.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace {

struct Hooks {
  TBeepHook Beep;
  TTodayHook Today;
  TCursorPosHook CursorPos;
  TOpenAddressHook OpenAddress;
};

// Built on first use, so a setter called during static initialisation still finds it constructed.
Hooks& hooks() {
  static Hooks h;
  return h;
}

}  // namespace

// Handing back the old hook lets a caller restore it afterwards.
TBeepHook SetBeepHook(TBeepHook Hook) { return std::exchange(hooks().Beep, std::move(Hook)); }
TTodayHook SetTodayHook(TTodayHook Hook) { return std::exchange(hooks().Today, std::move(Hook)); }
TCursorPosHook SetCursorPosHook(TCursorPosHook Hook) { return std::exchange(hooks().CursorPos, std::move(Hook)); }
TOpenAddressHook SetOpenAddressHook(TOpenAddressHook Hook) {
  return std::exchange(hooks().OpenAddress, std::move(Hook));
}

void ControlBeep() {
  if (hooks().Beep)
    hooks().Beep();
  else
    QApplication::beep();
}

QDate ControlToday() { return hooks().Today ? hooks().Today() : QDate::currentDate(); }

void ControlSetCursorPos(const QPoint& Global) {
  if (hooks().CursorPos)
    hooks().CursorPos(Global);
  else
    QCursor::setPos(Global);
}

bool ControlOpenAddress(const QString& Address) {
  if (hooks().OpenAddress) return hooks().OpenAddress(Address);
  return QDesktopServices::openUrl(QUrl::fromUserInput(Address));
}
