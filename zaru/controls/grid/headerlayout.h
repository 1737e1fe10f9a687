#pragma once

// The header and tail bands as data: columns and settings in, a list of buttons and the place of
// the lock marker out. Painting draws the list; the data-aware grid feeds its own columns and
// lefts. Pure: no widget, no painter.

#include "zaru/controls/grid/gridtypes.h"
#include "zaru/core/zaru_global.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStringList>

#include <optional>
#include <vector>

enum class THeaderPass { Header, Tail, Filler };

// One column as the bands see it, in drawing order: the fixed column first, then the columns
// from the view's left column on (hidden ones included: they end a group).
struct THeaderColumn {
  int Index = 0;
  int Left = 0;
  int Width = 0;
  bool Fixed = false;
  QString Caption;
  QString TailCaption;
  QFont TitleFont;
  bool Currency = false;
  TCalcMode CalcMode = TCalcMode::ccUser;
  TSortMark SortMark = TSortMark::smNone;
};

struct THeaderLayoutInput {
  std::vector<THeaderColumn> Columns;
  int HeaderHeight = 18;
  bool DblEqual = true;
  int Thickness = 0;
  bool VertLines = true;
  int ClientHeight = 0;
  int TailHeight = 20;
  int RowsBottom = 0;
  QFont GridFont;
  QColor HeaderColor;
  QColor TailColor;
  QColor Color;
  // The last locked column (else the last fixed one) when the lock marker shows.
  std::optional<int> LockMarkerColumn;
};

enum class THeaderButtonKind { Background, Plain, Group, Lower, Currency };

struct THeaderButton {
  THeaderButtonKind Kind = THeaderButtonKind::Plain;
  int Column = -1;
  QRect Rect;
  QStringList Lines;
  QFont Font;
  QColor Fill;
  int Depth = 0;
  // Bottom and right of the outermost frame: black, or the line colour in the tail.
  bool TailFrame = false;
  bool RightAligned = false;
  TSortMark SortMark = TSortMark::smNone;
};

struct THeaderLayout {
  std::vector<THeaderButton> Buttons;
  std::optional<QPoint> LockMarker;
};

// Group band height: half the header height with DblEqual, a third without.
ZARU_EXPORT int GroupBandHeight(int HeaderHeight, bool DblEqual);
ZARU_EXPORT THeaderLayout LayoutHeaderOrTail(const THeaderLayoutInput& Input, THeaderPass Pass);
