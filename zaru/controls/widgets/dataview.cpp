/*
 * Lays out one record's caption and value pairs and paints them inside a scroll area. Relayout
 * measures the texts in FPage, LayoutDataView turns the widths into FRects, and the paint box
 * calls back into PaintPairs, which reads FRects and FPage by the same index. The two must stay in
 * step, so a change made straight through Page() needs a Refresh afterwards.
 */
#include "zaru/controls/widgets/dataview.h"

#include "zaru/controls/recordview/fieldcaptions.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

class TDataViewPaintBox : public QWidget {
 public:
  explicit TDataViewPaintBox(TDataView* View) : FView(View) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    FView->PaintPairs(painter);
  }

 private:
  TDataView* FView;
};

std::vector<QRect> LayoutDataView(const std::vector<int>& TextWidths, int Width, int ColumnCount, int CellHeight) {
  const int columns = ColumnCount < 1 ? 1 : ColumnCount;
  // At least 1, so that a width of 0, or one smaller than the column count, does not lead to a
  // division by zero below.
  const int cell = std::max(1, Width / columns);
  std::vector<QRect> rects;
  int at = 0;  // cells used, row by row
  for (const int textWidth : TextWidths) {
    // A text exactly as wide as its cells gets one more: with cells of 100, a width of 50 needs 1,
    // 100 needs 2 and 350 needs 4.
    const int needed = textWidth / cell + 1;
    const int left = columns - at % columns;
    // Without the second test a pair wider than a row would leave an empty row: at cell 6 of 3
    // columns, needing 4, it would skip to 9 although row 2 is still free.
    if (left < needed && at % columns != 0) at += left;
    const int row = at / columns;
    if (needed < columns) {
      rects.emplace_back((at % columns) * cell, row * CellHeight, needed * cell, CellHeight);
      at += needed;
    } else {
      // A pair needing exactly a full row lands here too and gets 3 / 3 + 1 = 2 rows.
      const int rows = needed / columns + 1;
      rects.emplace_back(0, row * CellHeight, Width, rows * CellHeight);
      at += rows * columns;
    }
  }
  return rects;
}

TDataView::TDataView(QWidget* Parent) : QScrollArea(Parent), FPaintBox(new TDataViewPaintBox(this)) {
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidget(FPaintBox);
  setBackgroundRole(QPalette::Base);
  Relayout();
}

void TDataView::SetColumnCount(int Value) {
  FPage.SetColumnCount(Value);
  Relayout();
}

void TDataView::ShowDataset(TDataSet* DataSet) {
  if (!DataSet || !FPage.FillFromDataset(*DataSet, true)) FPage.ClearItems();
  Relayout();
}

void TDataView::ShowGrid(TKVBCustomDBGrid* Grid) {
  if (!Grid || !FillFromGrid(FPage, *Grid)) FPage.ClearItems();
  Relayout();
}

void TDataView::InitFieldsCaptions(TKVBCustomDBGrid* Grid) {
  if (Grid)
    CaptionsFromGrid(*Grid, FPage.FieldsCaption());
  else
    FPage.FieldsCaption().clear();
}

void TDataView::AddItem(const std::string& Caption, const std::string& Value) {
  FPage.AddItem(Caption, Value);
  Relayout();
}

void TDataView::Clear() {
  FPage.ClearItems();
  Relayout();
}

void TDataView::Refresh() { Relayout(); }

QString TDataView::PairText(int Index) const {
  return QString::fromStdString(FPage.CaptionAt(Index)) + QLatin1Char(':') + QString::fromStdString(FPage.ValueAt(Index));
}

void TDataView::Relayout() {
  const int width = viewport()->width();
  const QFontMetrics metrics(FPaintBox->font());
  std::vector<int> widths;
  for (int i = 0; i < FPage.ItemCount(); ++i) widths.push_back(metrics.horizontalAdvance(PairText(i)));
  FRects = LayoutDataView(widths, width, FPage.ColumnCount(), CellHeight);
  // QRect::bottom() is the last pixel line inside the rectangle, hence + 1.
  const int bottom = FRects.empty() ? 0 : FRects.back().bottom() + 1;
  FPaintBox->resize(width, bottom + 50);
  FPaintBox->update();
}

void TDataView::PaintPairs(QPainter& Painter) {
  const QFontMetrics metrics(FPaintBox->font());
  for (std::size_t i = 0; i < FRects.size(); ++i) {
    const QRect& r = FRects[i];
    const QString caption = QString::fromStdString(FPage.CaptionAt(static_cast<int>(i))) + QLatin1Char(':');
    const QString value = QString::fromStdString(FPage.ValueAt(static_cast<int>(i)));
    const QRect inner = r.adjusted(3, 3, -3, 0);
    // The height tells the two layouts apart: a pair within one row is exactly CellHeight high, a
    // wide one at least twice that.
    if (r.height() > CellHeight) {
      // Wider than a row: the whole text wrapped, line breaks kept, the caption again on top.
      Painter.fillRect(r, Qt::white);
      Painter.setPen(Qt::blue);
      QString text = caption + value;
      text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      Painter.drawText(QRect(inner.left(), inner.top(), r.width() - 6, r.height()), Qt::TextWordWrap, text);
      Painter.setPen(Qt::black);
      // Drawn over the blue text at the same spot, so the caption ends up black. drawText with a
      // point takes the baseline, hence the ascent.
      Painter.drawText(inner.topLeft() + QPoint(0, metrics.ascent()), caption);
      continue;
    }
    Painter.setPen(Qt::black);
    Painter.drawText(inner.topLeft() + QPoint(0, metrics.ascent()), caption);
    Painter.setPen(Qt::blue);
    Painter.drawText(inner.topLeft() + QPoint(metrics.horizontalAdvance(caption), metrics.ascent()), value);
  }
}

void TDataView::resizeEvent(QResizeEvent* Event) {
  QScrollArea::resizeEvent(Event);
  // The cell width follows the viewport, so pairs may move to other rows.
  Relayout();
}
