#pragma once

// The style's standard pictures of the forms' buttons, made once: making one costs about a third
// of a millisecond, and a window shows a dozen.

#include "zaru/core/zaru_global.h"

#include <QIcon>
#include <QStyle>

ZARU_EXPORT QIcon StandardIcon(QStyle::StandardPixmap Pixmap);
