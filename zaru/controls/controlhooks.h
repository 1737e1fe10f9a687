#pragma once

// What the controls ask of the desktop, behind hooks a test replaces: the beep of a refused key,
// today's date, moving the mouse pointer, opening an address with the desktop's program.
// Each setter returns the previous hook; an empty hook restores the desktop's own behaviour.

#include "zaru/core/zaru_global.h"

#include <QDate>
#include <QPoint>
#include <QString>

#include <functional>

using TBeepHook = std::function<void()>;
using TTodayHook = std::function<QDate()>;
using TCursorPosHook = std::function<void(const QPoint& Global)>;
using TOpenAddressHook = std::function<bool(const QString& Address)>;

ZARU_EXPORT TBeepHook SetBeepHook(TBeepHook Hook);
ZARU_EXPORT TTodayHook SetTodayHook(TTodayHook Hook);
ZARU_EXPORT TCursorPosHook SetCursorPosHook(TCursorPosHook Hook);
ZARU_EXPORT TOpenAddressHook SetOpenAddressHook(TOpenAddressHook Hook);

ZARU_EXPORT void ControlBeep();
ZARU_EXPORT QDate ControlToday();
ZARU_EXPORT void ControlSetCursorPos(const QPoint& Global);
ZARU_EXPORT bool ControlOpenAddress(const QString& Address);
