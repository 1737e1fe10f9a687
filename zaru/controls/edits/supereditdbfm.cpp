/*
 * Shows the rows of a lookup statement as one painted image in a scroll area and turns clicks,
 * arrow steps and filter texts into moves and refills of a single client dataset. The dataset's
 * cursor is the selection: RedrawImage highlights the current row, and SelectData passes it to the
 * edit. ShowMe places the window and loads the rows, RefreshFilter replaces them with a narrowed
 * set, and HideMe closes them, so showing the list again means a new query. Settings, handlers and
 * the connection are read from the edit when they are needed.
 */
#include "zaru/controls/edits/supereditdbfm.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/edits/kvbsuperedit.h"
#include "zaru/controls/edits/lookupsql.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/expr/exprtext.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Height in pixels of both the bar and its buttons; with zero margins the buttons fill the bar
// exactly.
constexpr int kBarHeight = 24;

}  // namespace

TLookupRowsImage::TLookupRowsImage(TSuperEditDBFm* List) : FList(List) {
  setToolTip(QStringLiteral("按F12可以进行查找"));
}

void TLookupRowsImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // Drawn unscaled from the top left corner, so a y in the widget is the same y in the image, as
  // ClickRow assumes.
  painter.drawImage(0, 0, Image);
}

void TLookupRowsImage::mousePressEvent(QMouseEvent* Event) {
  // Other buttons do nothing in the list.
  if (Event->button() == Qt::LeftButton) FList->ClickRow(Event->position().toPoint().y());
}

// The window has no Qt parent and keeps the edit as a plain pointer that is used without a null
// check, so the edit must exist for as long as the list is used.
TSuperEditDBFm::TSuperEditDBFm(TKVBSuperEdit* Edit)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      FEdit(Edit),
      FScroll(new QScrollArea(this)),
      FImage(new TLookupRowsImage(this)),
      FBar(new QWidget(this)),
      FAdd(new QPushButton(QStringLiteral("添加"), FBar)),
      FClear(new QPushButton(QStringLiteral("置空"), FBar)),
      FRefresh(new QPushButton(QStringLiteral("刷新"), FBar)),
      FSearch(new QPushButton(QStringLiteral("查找"), FBar)) {
  // Typing stays in the edit: the list is shown without being activated.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  FScroll->setFocusPolicy(Qt::NoFocus);
  FScroll->setWidget(FImage);
  // RedrawImage sizes the image widget itself; a resizable one would be stretched by the scroll
  // area.
  FScroll->setWidgetResizable(false);
  FScroll->setToolTip(FImage->toolTip());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(FScroll, 1);
  layout->addWidget(FBar);
  FBar->setFixedHeight(kBarHeight);
  auto* buttons = new QHBoxLayout(FBar);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  for (QPushButton* button : {FAdd, FClear, FRefresh, FSearch}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedHeight(kBarHeight);
    // Equal stretch shares the width among the visible buttons: with two shown, each gets half the
    // bar.
    buttons->addWidget(button, 1);
  }
  // The edit's own handler, else the one every lookup edit shares.
  const auto handOver = [this](const TKVBSuperEdit::TNotifyEvent& own, const TKVBSuperEdit::TNotifyEvent& shared) {
    // Hiding comes first and closes the rows, so the handler cannot read the list's current row.
    HideMe();
    if (own)
      own(FEdit);
    else if (shared)
      shared(FEdit);
  };
  connect(FAdd, &QPushButton::clicked, this, [this, handOver] {
    // Both handlers are looked up at the click, so one installed after the list was made still
    // counts.
    handOver(FEdit->OnAddButtonClick, TKVBSuperEdit::DefaultOnAddButtonClick());
  });
  connect(FClear, &QPushButton::clicked, this, [this] { ClearClicked(); });
  // This runs the edit's plain SQLs, so a narrowed list gets its full rows back while the filter
  // text stays as it was.
  connect(FRefresh, &QPushButton::clicked, this, [this] { RefreshData(); });
  connect(FSearch, &QPushButton::clicked, this, [this, handOver] {
    handOver(FEdit->OnSearchButtonClick, TKVBSuperEdit::DefaultOnSearchButtonClick());
  });
  RedrawImage();
}

TSuperEditDBFm::~TSuperEditDBFm() = default;

// An installed handler replaces the built-in emptying altogether. Unlike adding and searching,
// this does not hide the list first.
void TSuperEditDBFm::ClearClicked() {
  if (FEdit->OnClearButtonClick) {
    FEdit->OnClearButtonClick(FEdit);
  } else if (TKVBSuperEdit::DefaultOnClearButtonClick()) {
    TKVBSuperEdit::DefaultOnClearButtonClick()(FEdit);
  } else {
    FEdit->DropChoice();
    RedrawImage();
  }
}

// ShowMe calls this, so changed button flags take effect the next time the list is shown. With no
// button left the bar is hidden too and the rows get its height.
void TSuperEditDBFm::ReArrange() {
  FAdd->setVisible(FEdit->HasAddButton);
  FClear->setVisible(FEdit->HasClearButton);
  FRefresh->setVisible(FEdit->HasRefreshButton);
  FSearch->setVisible(FEdit->HasSearchButton);
  FBar->setVisible(FEdit->HasAddButton || FEdit->HasClearButton || FEdit->HasRefreshButton || FEdit->HasSearchButton);
}

void TSuperEditDBFm::ShowMe(const QPoint& Point) {
  const QSize size(FEdit->DropDownWidth, FEdit->DropDownHeight);
  // Point is the lower left corner of the edit, so its top is one edit height higher: y 124 with a
  // height of 24 gives 100.
  const QRect editRect(QPoint(Point.x(), Point.y() - FEdit->height()), FEdit->size());
  const QScreen* screen = FEdit->screen();
  const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1 << 20, 1 << 20));
  setGeometry(QRect(LookupListPlacement(editRect, size, available), size));
  ReArrange();
  show();
  raise();
  // Comes after show, because RedrawImage measures the viewport and needs the laid-out width.
  RefreshData();
}

void TSuperEditDBFm::HideMe() {
  hide();
  if (FDataSet) FDataSet->close();
}

// Gives null when there is no connection, which the callers check. The dataset is made once and
// reused after each close.
TDataSet* TSuperEditDBFm::EnsureDataSet() {
  if (!FDataSet && FEdit->ConnectionEx) FDataSet = FEdit->ConnectionEx->NewClientDataSet(this);
  return FDataSet;
}

bool TSuperEditDBFm::AddsRightsCondition() const {
  // The field name is compared with its case, so "icustomerno" gets no condition. Of the authority
  // function only its presence counts here.
  return FEdit->AutoCheckAuthority && FEdit->NoField == "iCustomerNo" && TKVBSuperEdit::CheckAuthorityInstalled();
}

std::string TSuperEditDBFm::BuildSQL(const std::string& SQL) const {
  if (!AddsRightsCondition()) return SQL;
  // With the condition C, "select * from T order by vName" becomes "select * from T where C order
  // by vName".
  return AddLookupCondition(SQL, TClientUtils::GetAuthorityString(FEdit->ConnectionEx), " where ", " And ");
}

void TSuperEditDBFm::Requery(const std::string& Statement) {
  // A statement that fails leaves no rows: the one without the rights condition would show
  // records the user may not see.
  FDataSet->close();
  FEdit->ConnectionEx->RefreshQuery(FDataSet, BuildSQL(Statement));
}

void TSuperEditDBFm::OpenData() {
  // Rows already open are kept, narrowed or not; a caller that wants fresh ones must close the
  // dataset first.
  if (FEdit->SQLs.empty() || (FDataSet && FDataSet->active())) return;
  try {
    // Caught just below, so a missing connection reaches the caller as the same ELookupOpenError
    // as a failed statement.
    if (!EnsureDataSet()) throw std::runtime_error("no connection");
    Requery(FEdit->SQLs);
  } catch (const std::exception&) {
    if (FDataSet) FDataSet->close();
    throw ELookupOpenError("无法打开数据集" + BuildSQL(FEdit->SQLs));
  }
}

void TSuperEditDBFm::RefreshData() {
  if (FEdit->ConnectionEx && !FEdit->SQLs.empty()) {
    try {
      // Without this close OpenData would return at once and leave the old rows.
      if (FDataSet) FDataSet->close();
      OpenData();
      const std::size_t columns = std::min<std::size_t>(TKVBSuperEdit::ListColumns, FDataSet->fieldCount());
      for (std::size_t i = 0; i < columns; ++i) {
        int& width = FEdit->ColumnWidths[i];
        // Zero means no width was set. A default stays in the edit once given, and a hidden column
        // keeps its zero.
        if (width != 0 || !FEdit->ColumnVisibles[i]) continue;
        const std::string name = exprtext::UpperCase(FDataSet->field(i).fieldName());
        width = name == exprtext::UpperCase(FEdit->NoField) ? 40 : name == exprtext::UpperCase(FEdit->ValueField) ? 180 : 50;
      }
    } catch (const std::exception&) {
      // The list shows what it has.
    }
  }
  // Outside the try, so after a failure the image changes to the no-content text instead of
  // keeping the old rows.
  RedrawImage();
}

void TSuperEditDBFm::RefreshFilter(const QString& Text) {
  // Stored before any check, so a text that leads to no query is still remembered as the latest.
  FFilterText = Text;
  const std::string statement =
      LookupFilterSQL(FEdit->SQLs, {FEdit->NoField, FEdit->CodeField, FEdit->ValueField}, Text.toStdString());
  // A text of symbols such as "#-" gives an empty statement and leaves the rows as they are.
  if (statement.empty() || !EnsureDataSet()) return;
  try {
    Requery(statement);
  } catch (const std::exception&) {
    FDataSet->close();
  }
  RedrawImage();
  if (FDataSet->active() && FDataSet->recordCount() == 1) FEdit->FirstItem();
}

// Empties the three arguments, which in ClickRow are the edit's own fields, before the edit takes
// the current row. With no current row the value stays empty and the list stays open.
bool TSuperEditDBFm::SelectData(std::string& No, std::string& Code, std::string& Value) {
  No.clear();
  Code.clear();
  Value.clear();
  if (FDataSet && FDataSet->active() && !FDataSet->isEmpty()) FEdit->TakeCurrentRow(*FDataSet);
  const bool fired = FEdit->ShowValue();
  if (!FEdit->FValue.empty()) {
    FEdit->selectAll();
    HideMe();
  }
  return fired;
}

void TSuperEditDBFm::CancelSelect() {
  HideMe();
  FEdit->DropChoice();
}

void TSuperEditDBFm::NextData() {
  if (!FDataSet || !FDataSet->active()) return;
  FDataSet->next();
  RedrawImage();
}

void TSuperEditDBFm::PriorData() {
  if (!FDataSet || !FDataSet->active()) return;
  FDataSet->prior();
  RedrawImage();
}

void TSuperEditDBFm::ClickRow(int Y) {
  if (!FDataSet || !FDataSet->active() || Y < 0) return;
  // With 16 pixels a row, y 35 is row 2; y 67 is row 4, which is outside a list of four rows.
  const int row = Y / RowHeight;
  // Below the last painted row there is no row to choose.
  if (row >= FRowsDrawn) return;
  FDataSet->first();
  FDataSet->moveBy(row);
  RedrawImage();
  if (FEdit->ValueField.empty() || !FDataSet->findField(FEdit->ValueField)) return;
  // ItemChanged is called just when SelectData reports that nothing fired, so one click does not
  // notify twice.
  if (!SelectData(FEdit->FNo, FEdit->FCode, FEdit->FValue)) FEdit->ItemChanged();
}

void TSuperEditDBFm::RedrawImage() {
  const int viewWidth = std::max(1, FScroll->viewport()->width());
  // Reset first, so clicks on the no-content image find no row.
  FRowsDrawn = 0;
  if (!FDataSet || !FDataSet->active()) {
    QImage image(viewWidth, RowHeight + 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(2, 2, viewWidth - 2, RowHeight), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("无内容显示"));
    painter.end();
    FImage->Image = image;
    FImage->resize(image.size());
    FImage->update();
    return;
  }
  TDataSet& data = *FDataSet;
  const tarvix::dataset::Field* key = nullptr;
  // The first of number, code and value that is named and present in the rows identifies the
  // chosen row.
  for (const std::string* name : {&FEdit->NoField, &FEdit->CodeField, &FEdit->ValueField})
    if (!key && !name->empty()) key = data.findField(*name);
  const std::string keyValue = key && !data.isEmpty() ? key->asString() : std::string();

  struct Column {
    std::size_t field;
    int left, width;
  };
  std::vector<Column> columns;
  int right = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(TKVBSuperEdit::ListColumns, data.fieldCount()); ++i) {
    const int width = FEdit->ColumnWidths[i];
    if (!FEdit->ColumnVisibles[i] || width == 0) continue;
    // Widths 40, 50 and 180 give left edges 0, 40 and 90 and a total of 270.
    columns.push_back({i, right, width});
    right += width;
  }
  const int rows = std::min(MaxRows, data.recordCount());
  // At least one pixel high, since an empty result would otherwise give a null image that cannot
  // be painted on.
  QImage image(std::max(right, viewWidth), std::max(rows * RowHeight, 1), QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  QPainter painter(&image);
  painter.setFont(font());
  // The loop below moves the cursor, which is the selection, so its place is kept here and
  // restored afterwards.
  const tarvix::dataset::Bookmark current = data.bookmark();
  int chosen = -1;
  int row = 0;
  for (data.first(); !data.eof() && row < MaxRows; data.next(), ++row) {
    // Where several rows share the key value, the first one is highlighted.
    const bool isChosen = key && chosen < 0 && key->asString() == keyValue;
    if (isChosen) chosen = row;
    const QRect line(0, row * RowHeight, image.width(), RowHeight);
    painter.fillRect(line, isChosen ? QColor(Qt::blue) : palette().color(QPalette::Window));
    painter.setPen(isChosen ? Qt::white : Qt::black);
    for (const Column& column : columns) {
      const QRect cell(column.left, row * RowHeight, column.width, RowHeight);
      painter.save();
      // Cuts a long text at its column's edge; save and restore keep the clip from reaching the
      // next cell.
      painter.setClipRect(cell);
      painter.drawText(cell.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                       QString::fromStdString(data.field(column.field).displayText()));
      painter.restore();
    }
  }
  painter.end();
  if (data.bookmarkValid(current)) data.gotoBookmark(current);
  FRowsDrawn = row;
  FImage->Image = image;
  FImage->resize(image.size());
  FImage->update();
  // Scrolls the chosen row to the top where the range allows: row 10 goes to 160. A current row
  // past the painted ones leaves the scroll position alone.
  if (chosen >= 0) FScroll->verticalScrollBar()->setValue(chosen * RowHeight);
}

// ---- TRefreshDataThread

TRefreshDataThread::TRefreshDataThread(TSuperEditDBFm* List, const QString& Text) : FList(List), FText(Text) {
  // The object must come from new. The refilter is queued before the thread finishes, so it runs
  // ahead of this deletion.
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TRefreshDataThread::Execute() { start(QThread::IdlePriority); }

void TRefreshDataThread::run() {
  // The list and its dataset belong to the user-interface thread; the work is queued there, to
  // this object, which lives there until that work has run.
  QMetaObject::invokeMethod(this, &TRefreshDataThread::Refilter, Qt::QueuedConnection);
}

void TRefreshDataThread::Refilter() {
  // FList turns null when the list is destroyed first, and the waiting work then does nothing.
  if (FList && FList->FilterText() == FText) FList->RefreshFilter(FText);
}
