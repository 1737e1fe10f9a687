#pragma once

// Qt's raster painting hands every fill taller than about a hundred lines to the global thread
// pool in parts of 64 lines and waits for them. A window's paint is mostly such small fills, and
// waking a thread on another core for each part costs more than the part: a list window painted
// in 3.6 to 3.9 ms with six helper threads and in 2.3 to 2.8 ms with one, its horizontal scroll
// bar alone in 0.8 ms against 0.24 ms. With one helper a fill wakes one thread, which takes the
// parts in turn. Nothing of ours runs work on that pool.

#include "zaru/core/zaru_global.h"

ZARU_EXPORT void KeepPaintFillsOnOneHelperThread();
