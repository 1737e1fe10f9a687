/*
 * Computes the buttons of one horizontal band of the grid, either the header, the tail or the
 * strip between the rows and the tail, from plain column data. A background is pushed first and
 * the columns' buttons follow in column order, so painting the list in sequence puts captions on
 * top. In the header, neighbouring columns whose captions share the text before the first dot are
 * gathered and emitted together once the last of them is reached.
 */
#include "zaru/controls/grid/headerlayout.h"

#include <QFontMetrics>

int GroupBandHeight(int HeaderHeight, bool DblEqual) { return DblEqual ? HeaderHeight / 2 : HeaderHeight / 3; }

namespace {

QStringList LinesOf(const QString& Text) {
  // Only the first semicolon splits: "A;B;C" gives "A" and "B;C", so there are never more than two
  // lines.
  const int semi = Text.indexOf(QLatin1Char(';'));
  if (semi < 0) return {Text};
  return {Text.left(semi), Text.mid(semi + 1)};
}

}  // namespace

THeaderLayout LayoutHeaderOrTail(const THeaderLayoutInput& In, THeaderPass Pass) {
  THeaderLayout out;
  // The button font keeps the column's size unless the grid's own font is large.
  const bool gridFontLarge = QFontMetrics(In.GridFont).boundingRect(QStringLiteral("Wg")).height() >= 15;
  auto fontOf = [&](const THeaderColumn& c) {
    QFont f = c.TitleFont;
    if (gridFontLarge) f.setPointSizeF(In.GridFont.pointSizeF());
    return f;
  };

  int top = 0, bottom = In.HeaderHeight;
  if (Pass == THeaderPass::Tail) {
    top = In.ClientHeight - In.TailHeight;
    bottom = In.ClientHeight - 1;
  } else if (Pass == THeaderPass::Filler) {
    top = In.RowsBottom;
    bottom = In.ClientHeight - In.TailHeight - 1;
  }
  // A QRect built from two corners includes both, so the - 1 makes right and bottom exclusive:
  // band(0, 100) with top 0 and bottom 18 covers x 0 to 99 and y 0 to 17.
  auto band = [&](int left, int right) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); };

  auto makeButton = [&](const THeaderColumn& c, THeaderButtonKind kind, const QRect& rect, const QStringList& lines) {
    THeaderButton b;
    b.Kind = kind;
    b.Column = c.Index;
    b.Rect = rect;
    b.Lines = lines;
    b.Font = fontOf(c);
    if (Pass != THeaderPass::Header && !c.Fixed) {
      b.Fill = Pass == THeaderPass::Tail ? In.TailColor : In.Color;
      b.Depth = 1;
      b.TailFrame = true;
    } else {
      b.Fill = In.HeaderColor;
      b.Depth = In.Thickness;
    }
    b.RightAligned = Pass == THeaderPass::Tail && (c.CalcMode == TCalcMode::ccSum || c.CalcMode == TCalcMode::ccCount);
    return b;
  };

  int right = 0;
  for (const auto& c : In.Columns)
    if (c.Width > 0) right = std::max(right, c.Left + c.Width);
  THeaderButton background;
  background.Kind = THeaderButtonKind::Background;
  background.Rect = band(0, right);
  background.Fill = In.HeaderColor;
  out.Buttons.push_back(background);

  const int group = GroupBandHeight(In.HeaderHeight, In.DblEqual);
  std::vector<const THeaderColumn*> members;
  QString groupText;

  auto groupOf = [](const THeaderColumn& c, QString* rest) -> std::optional<QString> {
    const int dot = c.Caption.indexOf(QLatin1Char('.'));
    if (c.Width <= 0 || dot < 0) return std::nullopt;
    if (rest) *rest = c.Caption.mid(dot + 1);
    return c.Caption.left(dot);
  };

  for (std::size_t i = 0; i < In.Columns.size(); ++i) {
    const THeaderColumn& c = In.Columns[i];
    if (c.Width <= 0) continue;
    const QRect full(QPoint(c.Left, top), QPoint(c.Left + c.Width - 1, bottom - 1));
    if (Pass == THeaderPass::Header) {
      QString rest;
      if (const auto g = groupOf(c, &rest)) {
        members.push_back(&c);
        groupText = *g;
        const THeaderColumn* next = i + 1 < In.Columns.size() ? &In.Columns[i + 1] : nullptr;
        const std::optional<QString> nextGroup = next ? groupOf(*next, nullptr) : std::nullopt;
        // Nothing is emitted while the next column continues the group. "A.x", "A.y", "B.z" give a
        // group button over the first two with their lower buttons, then one plain two-line button
        // for the third.
        if (nextGroup && *nextGroup == groupText) continue;
        if (members.size() == 1) {
          THeaderButton b = makeButton(c, THeaderButtonKind::Plain, full, {groupText, rest});
          b.SortMark = c.SortMark;
          out.Buttons.push_back(b);
        } else {
          const THeaderColumn& first = *members.front();
          const THeaderColumn& last = *members.back();
          const int width = last.Left + last.Width - first.Left;
          // The group takes `group` pixels from y 0 and the lower buttons start at group + 1. With
          // a header of 18 and DblEqual these are rows 0 to 8 and 10 to 17; row 9 belongs to
          // neither.
          out.Buttons.push_back(makeButton(first, THeaderButtonKind::Group,
                                           QRect(first.Left, 0, width, group), {groupText}));
          for (const THeaderColumn* m : members) {
            const QString lower = m->Caption.mid(m->Caption.indexOf(QLatin1Char('.')) + 1);
            THeaderButton b = makeButton(*m, THeaderButtonKind::Lower,
                                         QRect(QPoint(m->Left, group + 1), QPoint(m->Left + m->Width - 1, bottom - 1)),
                                         LinesOf(lower));
            b.SortMark = m->SortMark;
            out.Buttons.push_back(b);
          }
        }
        members.clear();
        continue;
      }
    }
    const QString text = Pass == THeaderPass::Header ? c.Caption
                         : Pass == THeaderPass::Tail ? c.TailCaption
                                                     : QString();
    if (c.Currency && Pass != THeaderPass::Filler) {
      out.Buttons.push_back(makeButton(c, THeaderButtonKind::Currency, full, {text}));
      continue;
    }
    THeaderButton b = makeButton(c, THeaderButtonKind::Plain, full, LinesOf(text));
    if (Pass == THeaderPass::Header) b.SortMark = c.SortMark;
    out.Buttons.push_back(b);
  }

  // No marker comes out when that column is not in the list. For a column at 100 that is 80 wide
  // the marker lies at x 176.
  if (Pass == THeaderPass::Header && In.LockMarkerColumn) {
    for (const auto& c : In.Columns)
      if (c.Index == *In.LockMarkerColumn) out.LockMarker = QPoint(c.Left + c.Width - 4, 0);
  }
  return out;
}
