/*
 * Implements the grid widget. Keyboard, mouse, scroll-bar and focus events become calls on
 * FEngine, which holds the current cell, the layout and the scroll position; the engine answers
 * through the Engine... methods, which refresh bars, view and editor. One in-place editor, one
 * combo box and one date picker are shared by the cells and laid over the current one. Cell text
 * is read through GetEditText and written through SetEditText. A paint first lets BeforePaint
 * bring the layout up to date, then draws cells, surroundings, header and tail in that order.
 */
#include "zaru/controls/grid/kvbcustomgrid.h"

#include "zaru/controls/controlhooks.h"
#include "zaru/controls/grid/gridrules.h"
#include "zaru/controls/grid/inplaceedit.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/remotewait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <utility>

namespace {

// Ten characters, one for each slot of DrawLedger and in the same order as the digits of
// LedgerDigits; a change has to keep that count.
const char kLedgerCaptions[] = "仟佰拾万仟佰拾元角分";

// The three dots of the load button.
QIcon ThreeDotIcon() {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  for (int i = 0; i < 3; ++i) p.drawRect(1 + i * 4, 8, 2, 2);
  return QIcon(pixmap);
}

}  // namespace

// ---- TPopDatePicker

TPopDatePicker::TPopDatePicker(QWidget* Parent)
    : QWidget(Parent), FDate(new QDateEdit(this)), FCheck(new QCheckBox(this)) {
  FDate->setCalendarPopup(true);
  FDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  FCheck->setChecked(true);
  setFocusProxy(FDate);
}

void TPopDatePicker::SetShowCheckBox(bool Value) {
  FCheck->setVisible(Value);
  // Showing or hiding the box does not resize the picker, so the layout is redone by hand; the
  // handler ignores its argument.
  resizeEvent(nullptr);
}

// isHidden asks about the box itself, whereas isVisible would also be false while the picker
// around it is hidden. Without a box the date counts as chosen.
bool TPopDatePicker::Checked() const { return FCheck->isHidden() || FCheck->isChecked(); }

void TPopDatePicker::resizeEvent(QResizeEvent*) {
  const int box = FCheck->isHidden() ? 0 : height();
  FCheck->setGeometry(0, 0, box, height());
  FDate->setGeometry(box, 0, width() - box, height());
}

// ---- TKVBCustomGrid

TKVBCustomGrid::TKVBCustomGrid(QWidget* Parent)
    : QAbstractScrollArea(Parent),
      FEngine(this),
      FPopComboBox(new QComboBox(viewport())),
      FLoadButton(new QToolButton(viewport())),
      FScrollTimer(new QTimer(this)) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  FPopComboBox->setEditable(false);
  FPopComboBox->hide();
  FLoadButton->setIcon(ThreeDotIcon());
  FLoadButton->setFocusPolicy(Qt::NoFocus);
  FLoadButton->hide();
  connect(FLoadButton, &QToolButton::clicked, this, [this] { DoLoadButtonClick(); });
  FPopComboBox->installEventFilter(this);
  // Watched for the whole application, because the grid has to notice when the focus leaves one of
  // its inner widgets for a foreign one.
  connect(qApp, &QApplication::focusChanged, this, &TKVBCustomGrid::OnFocusChanged);
  FScrollTimer->setInterval(60);
  connect(FScrollTimer, &QTimer::timeout, this, &TKVBCustomGrid::AutoScrollTick);
  UpdateScrollBars();
}

// Cut before the children are destroyed: their end can move the focus, and OnFocusChanged must not
// run on a grid that is partly gone.
TKVBCustomGrid::~TKVBCustomGrid() { disconnect(qApp, nullptr, this, nullptr); }

// Made when a cell first asks for it: a date editor costs every grid a few tenths of a
// millisecond, and most grids never edit a date.
TPopDatePicker* TKVBCustomGrid::PopDatePicker() {
  if (!FPopDatePicker) {
    FPopDatePicker = new TPopDatePicker(viewport());
    FPopDatePicker->hide();
    FPopDatePicker->move(0, -100);
    // Keys arrive at the inner widgets, such as the line of the date edit, so the filter has to
    // sit on each of them as well as on the picker itself.
    for (QWidget* w : FPopDatePicker->findChildren<QWidget*>()) w->installEventFilter(this);
    FPopDatePicker->installEventFilter(this);
  }
  return FPopDatePicker;
}

void TKVBCustomGrid::ShowError(const std::exception& Error) {
  MessageDlg(Error.what(), TMsgDlgType::mtError, mbOK);
}

void TKVBCustomGrid::Invalidate() {
  // Requests made during BeforePaint are dropped: the paint that follows shows the result anyway,
  // and an update from there would schedule yet another paint each time.
  if (!FPreparing) viewport()->update();
}

void TKVBCustomGrid::InvalidateCell(int ACol, int ARow) {
  if (FPreparing) return;
  const QRect r = CellRect(ACol, ARow);
  // One pixel more on each side takes in the grid lines, which are drawn just outside the cell's
  // rect.
  if (!r.isEmpty()) viewport()->update(r.adjusted(-1, -1, 1, 1));
}

// ---- properties

void TKVBCustomGrid::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (Value) {
    SetOptions(Options() & ~goEditing);
    HideEditor();
  } else {
    SetOptions(Options() | goEditing);
    if (HasFocusWithin()) ShowEditor();
  }
}

// Switches goEditing without touching FReadOnly, which wins: on a read-only grid the call does
// nothing. Unlike SetReadOnly(false), it does not open the editor.
void TKVBCustomGrid::SetWritable(bool Value) {
  if (FReadOnly) return;
  if (!Value) {
    SetOptions(Options() & ~goEditing);
    HideEditor();
  } else {
    SetOptions(Options() | goEditing);
  }
}

// Defines a setter that stores a changed value and repaints. It suits only properties that affect
// drawing alone, since neither the layout nor the scroll bars are updated.
#define TARVIX_STORE_REPAINT(Setter, Field, Type) \
  void TKVBCustomGrid::Setter(Type Value) {       \
    if (Field == Value) return;                   \
    Field = Value;                                \
    Invalidate();                                 \
  }
TARVIX_STORE_REPAINT(SetDblEqual, FDblEqual, bool)
TARVIX_STORE_REPAINT(SetBKColor, FBKColor, TColor)
TARVIX_STORE_REPAINT(SetColor, FColor, TColor)
TARVIX_STORE_REPAINT(SetDefaultDrawing, FDefaultDrawing, bool)
TARVIX_STORE_REPAINT(SetFixedColor, FFixedColor, TColor)
TARVIX_STORE_REPAINT(SetHeaderColor, FHeaderColor, TColor)
TARVIX_STORE_REPAINT(SetLineColor, FLineColor, TColor)
TARVIX_STORE_REPAINT(SetLineStyle, FLineStyle, Qt::PenStyle)
TARVIX_STORE_REPAINT(SetShowLock, FShowLock, bool)
TARVIX_STORE_REPAINT(SetGridTailColor, FGridTailColor, TColor)
#undef TARVIX_STORE_REPAINT

void TKVBCustomGrid::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  setFrameShape(Value == TBorderStyle::bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TKVBCustomGrid::SetOptions(TGridOptions Value) {
  FEngine.SetOptions(Value);
  // An editor that is already open would otherwise stay usable after goEditing is gone.
  if (!(Value & goEditing) && EditorVisible()) HideEditor();
}

void TKVBCustomGrid::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  UpdateScrollBars();
}

void TKVBCustomGrid::SetHeaderHeight(int Value) {
  if (Value == FEngine.HeaderHeight()) return;
  FEngine.SetHeaderHeight(Value);
  UpdateScrollBars();
  Invalidate();
}

void TKVBCustomGrid::SetCtl3D(bool Value) {
  if (Value == FCtl3D) return;
  FCtl3D = Value;
  // Turning the 3D look off also forgets the thickness; after turning it on again the thickness
  // stays 0 until SetCtl3DThickNess is called.
  if (!Value) FCtl3DThickNess = 0;
  Invalidate();
}

void TKVBCustomGrid::SetCtl3DThickNess(int Value) {
  if (Value < 0 || Value > 3) return;
  // Without the 3D look any accepted value is stored as 0; values outside 0 to 3 are ignored
  // altogether.
  const int thickness = FCtl3D ? Value : 0;
  if (thickness == FCtl3DThickNess) return;
  FCtl3DThickNess = thickness;
  Invalidate();
}

void TKVBCustomGrid::SetGridTail(bool Value) {
  FEngine.SetGridTail(Value);
  UpdateScrollBars();
  Invalidate();
}

void TKVBCustomGrid::SetGridTailHeight(int Value) {
  FEngine.SetGridTailHeight(Value);
  UpdateScrollBars();
  Invalidate();
}

void TKVBCustomGrid::SetLeftCol(int Value) { FEngine.SetLeftCol(Value); }
void TKVBCustomGrid::SetTopRow(int Value) { FEngine.SetTopRow(Value); }

bool TKVBCustomGrid::EditorVisible() const { return FInplaceEdit && FInplaceEdit->isVisible(); }

QPoint TKVBCustomGrid::MouseCoord(int X, int Y) const {
  int c = -1, r = -1;
  FEngine.MouseToCell(X, Y, c, r);
  return {c, r};
}

QString TKVBCustomGrid::FormatFolder() {
  QString root = QString::fromStdString(sParDir);
  if (root.isEmpty()) {
    const QString bin = QCoreApplication::applicationDirPath();
    // Cuts the last four characters, meant for a program folder with a three-letter name:
    // "/opt/app/bin" becomes "/opt/app/".
    root = bin.left(bin.size() - 4) + QLatin1Char('/');
  }
  if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
  const QString folder = root + QStringLiteral("ZHFormat");
  std::error_code ignored;
  // The overload with an error code does not throw when the folder cannot be made; the path is
  // returned either way.
  std::filesystem::create_directories(folder.toStdString(), ignored);
  return folder;
}

// Program file "app", window "main" and grid "grid1" give "app.main.grid1.FMT" in the format
// folder, so the object names have to stay the same for a file to be found again.
QString TKVBCustomGrid::GetFileName() const {
  const QString folder = FormatFolder();
  const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const QWidget* owner = window();
  return folder + QLatin1Char('/') + program + QLatin1Char('.') + (owner ? owner->objectName() : QString()) +
         QLatin1Char('.') + objectName() + QStringLiteral(".FMT");
}

// ---- engine host

void TKVBCustomGrid::EngineColumnMoved(int From, int To) {
  ColumnMoved(From, To);
  // The editor's column index no longer fits the moved columns. Clearing it makes UpdateEdit load
  // the current cell afresh instead of only placing the editor again.
  if (FInplaceEdit) FInplaceEdit->EditCol = -1;
  if (EditorVisible()) UpdateEdit();
  Invalidate();
}

void TKVBCustomGrid::EngineRowMoved(int From, int To) {
  RowMoved(From, To);
  if (FInplaceEdit) FInplaceEdit->EditRow = -1;
  if (EditorVisible()) UpdateEdit();
  Invalidate();
}

void TKVBCustomGrid::EngineCurrentMoved(int, int) {
  UpdateScrollBars();
  Invalidate();
  // Also runs when the editor is wanted but not on screen, for example after its cell had no rect.
  // UpdateEdit still decides through CanEditShow whether anything appears.
  if (EditorShown() || (Options() & goAlwaysShowEditor)) UpdateEdit();
}

void TKVBCustomGrid::EngineTopLeftChanged() {
  UpdateScrollBars();
  Invalidate();
  // The edited cell is the same, so moving the editor is enough and the typed text stays.
  if (EditorVisible()) PlaceEditor();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TKVBCustomGrid::EngineLayoutChanged() {
  UpdateScrollBars();
  Invalidate();
}

void TKVBCustomGrid::ColumnMoved(int, int) {}
void TKVBCustomGrid::RowMoved(int, int) {}
void TKVBCustomGrid::ColumnDeleted(int) {}
void TKVBCustomGrid::ColumnSized(int) {}
void TKVBCustomGrid::UpdateColumns() { Invalidate(); }

void TKVBCustomGrid::UpdateScrollBars() {
  // A bar appearing resizes the viewport, which updates the bars again inside this call: the
  // flag is put back as it was, not cleared, so the values set after it are no scroll either.
  const bool syncing = std::exchange(FSyncingBars, true);
  const QSize size = viewport()->size();
  FEngine.SetClientSize(size.width(), size.height());
  const bool h = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
  const bool v = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // With locked columns the range ends at ColCount - 1 - LockedCols; 20 columns with 3 locked give
  // 16. It never ends below the current LeftCol, so setValue further down is not clamped to a
  // position the engine does not have.
  const int maxLeft = LockedCols() > 0 ? std::max(FEngine.LeftCol(), FEngine.ColCount() - 1 - LockedCols())
                                       : FEngine.MaxLeftCol();
  horizontalScrollBar()->setRange(FixedCols(), std::max(FixedCols(), maxLeft));
  horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
  horizontalScrollBar()->setValue(FEngine.LeftCol());
  verticalScrollBar()->setRange(FixedRows(), FEngine.MaxTopRow());
  verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
  verticalScrollBar()->setValue(FEngine.TopRow());
  FSyncingBars = syncing;
}

void TKVBCustomGrid::scrollContentsBy(int, int) {
  // These changes come from UpdateScrollBars itself and repeat what the engine already holds.
  // Without the test they would be sent back to the engine as scrolls by the user.
  if (FSyncingBars) return;
  try {
    FEngine.SetLeftCol(horizontalScrollBar()->value());
    FEngine.SetTopRow(verticalScrollBar()->value());
  } catch (const std::exception& e) {
    ShowError(e);
  }
  // The engine may settle on another position than the bars asked for, so the bars are set from it
  // again, after an error too.
  UpdateScrollBars();
}

void TKVBCustomGrid::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  UpdateScrollBars();
  if (EditorVisible()) PlaceEditor();
}

// ---- moves

void TKVBCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
  FEngine.MoveCurrent(ACol, ARow, MoveAnchor, Show);
}

bool TKVBCustomGrid::SelectCell(int&, int&) { return true; }

void TKVBCustomGrid::AfterMoveCurrent(int ACol) {
  // A check-box column is not edited through the in-place editor, so one still open from the cell
  // before is closed.
  if (TGridCol* def = FEngine.Definition(ACol); def && def->CheckBox()) HideEditor();
}

void TKVBCustomGrid::MoveColumn(int From, int To) { FEngine.MoveColumn(From, To); }
void TKVBCustomGrid::ExCols(int From, int To) { FEngine.ExColsDefinitions(From, To); }
void TKVBCustomGrid::DeleteCol(const QString& Name) { FEngine.DeleteCol(Name); }

// ---- editing

QString TKVBCustomGrid::GetEditText(int, int) { return QString(); }
// Does nothing in this class. It is called at each edit through the TextEdited connection, not
// just when the editor closes, and also by Escape and PopExit.
void TKVBCustomGrid::SetEditText(int, int, const QString&) {}

QString TKVBCustomGrid::GetEditMask(int ACol, int) {
  const TGridCol* def = FEngine.Definition(ACol);
  return def ? def->EditMask() : QString();
}

void TKVBCustomGrid::CreateEditor() {
  FInplaceEdit = new TInplaceEdit(this);
  FInplaceEdit->hide();
  connect(FInplaceEdit, &TInplaceEdit::TextEdited, this, [this] {
    // UpdateEdit holds EditCol at -1 while it loads a cell, so a change that comes from loading is
    // not written to any cell.
    if (FInplaceEdit->EditCol >= 0 && FInplaceEdit->EditRow >= 0)
      SetEditText(FInplaceEdit->EditCol, FInplaceEdit->EditRow, FInplaceEdit->Text());
  });
}

bool TKVBCustomGrid::HasFocusWithin() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == this || isAncestorOf(focus));
}

// goAlwaysShowEditor stands in for the focus condition only; FEditorShown still has to be set,
// goEditing on and goRowSelect off.
bool TKVBCustomGrid::CanEditShow() const {
  return (Options() & goEditing) && !(Options() & goRowSelect) && FEditorShown &&
         ((Options() & goAlwaysShowEditor) || HasFocusWithin());
}

// Opens the editor on the current cell and, for date and list columns, lays the matching pop-up
// over it. On a read-only grid or a read-only or check-box column it returns before anything
// changes, and OnEditing is not called.
void TKVBCustomGrid::ShowEditor() {
  const TGridCol* def = FEngine.Definition(Col());
  if (FReadOnly || (def && (def->ReadOnly() || def->CheckBox()))) return;
  FEditorShown = true;
  if (FixedRows() > 0) FEngine.SetRowHeight(0, HeaderHeight());
  UpdateEdit();
  // The pop-up takes its place from the in-place editor, so that one has to be visible first;
  // where UpdateEdit could not show it, no pop-up opens.
  if (def && EditorVisible()) {
    const QRect editor = FInplaceEdit->geometry();
    if (def->PopDateAllowed()) {
      TPopDatePicker* picker = PopDatePicker();
      picker->setGeometry(editor.left(), editor.top(), editor.width(), editor.height() + 2);
      PopEnter(picker);
      picker->setEnabled(true);
      picker->raise();
      picker->DateEdit()->setFocus();
      // From here on the pop-up edits the cell. With the flag cleared CanEditShow is false, so a
      // later UpdateEdit does not raise the line editor over the pop-up.
      FEditorShown = false;
    } else if (def->PopComboBoxAllowed()) {
      FPopComboBox->setGeometry(editor.left(), editor.top(), editor.width(), editor.height());
      // Limits the list to about 200 pixels: an editor 20 high gives 10 items. The inner max
      // prevents a division by zero, the outer one keeps at least one item.
      FPopComboBox->setMaxVisibleItems(std::max(1, 200 / std::max(1, editor.height())));
      FPopComboBox->clear();
      FPopComboBox->addItems(def->PopListStrings());
      PopEnter(FPopComboBox);
      FPopComboBox->setEnabled(true);
      FPopComboBox->raise();
      FPopComboBox->setFocus();
      FEditorShown = false;
    }
  }
  if (OnEditing) OnEditing(this);
}

void TKVBCustomGrid::HideEditor() {
  FEditorShown = false;
  if (FInplaceEdit && FInplaceEdit->isVisible()) {
    // Asked before hiding, because a hidden widget loses the focus. The grid then takes it over,
    // so that keys go on arriving here.
    const bool hadFocus = FInplaceEdit->HasEditorFocus();
    FInplaceEdit->hide();
    if (hadFocus) setFocus();
  }
  if (FPopDatePicker) FPopDatePicker->hide();
  FLoadButton->hide();
  // Runs at each call, also when no editor was open, so a handler cannot take it as a sign that
  // the cell changed.
  if (OnEdited) OnEdited(this);
}

void TKVBCustomGrid::UpdateEdit() {
  if (!CanEditShow()) return;
  if (!FInplaceEdit) CreateEditor();
  // The text is loaded only when the editor changes cells; on the same cell it is just placed
  // again, which keeps what was typed.
  if (FInplaceEdit->EditCol != Col() || FInplaceEdit->EditRow != Row()) {
    const TGridCol* def = FEngine.Definition(Col());
    // The order matters: EditCol is cleared so that loading writes nothing back, SetMultiLine
    // picks the editor the later calls act on, and the mask is set before the text so that the
    // text is read under it. The cell indices are filled in last.
    FInplaceEdit->EditCol = -1;
    FInplaceEdit->SetMultiLine(def && def->AutoEnter());
    FInplaceEdit->SetEditMask(QtInputMaskOf(GetEditMask(Col(), Row())));
    const QString text = GetEditText(Col(), Row());
    FInplaceEdit->SetText(text);
    FInplaceEdit->OriginalText = text;
    FInplaceEdit->SelectAll();
    FInplaceEdit->EditCol = Col();
    FInplaceEdit->EditRow = Row();
  }
  PlaceEditor();
}

void TKVBCustomGrid::InvalidateEditor() {
  if (FInplaceEdit) {
    // Indices that match no cell make UpdateEdit read the text again, for instance after a handler
    // has written the cell. Anything typed but not stored is replaced.
    FInplaceEdit->EditCol = -1;
    FInplaceEdit->EditRow = -1;
  }
  UpdateEdit();
}

void TKVBCustomGrid::ApplyImeMode() {
  const TGridCol* def = FEngine.Definition(Col());
  if (!def || !FInplaceEdit) return;
  // Other modes leave the input method in the state it already has.
  if (def->ImeMode() == TImeMode::imClose) FInplaceEdit->SetImeEnabled(false);
  if (def->ImeMode() == TImeMode::imOpen) FInplaceEdit->SetImeEnabled(true);
}

void TKVBCustomGrid::PlaceEditor() {
  if (!FInplaceEdit) return;
  QRect cell = CellRect(Col(), Row());
  // There is no place to show the editor. It is hidden without HideEditor, so FEditorShown stays
  // set, OnEdited is not called and a later UpdateEdit can bring it back.
  if (cell.isEmpty()) {
    FInplaceEdit->hide();
    FLoadButton->hide();
    return;
  }
  ApplyImeMode();
  const TGridCol* def = FEngine.Definition(Col());
  const bool autoEnter = def && def->AutoEnter();
  const int lineHeight = QFontMetrics(font()).height();
  QRect editor = cell;
  if (def && def->LoadButton()) {
    // In a wrapped cell the button is 20 by 16 in the lower right corner; otherwise it is 20 wide
    // and as high as the cell.
    if (autoEnter)
      FLoadButton->setGeometry(cell.right() - 19, cell.bottom() - 15, 20, 16);
    else
      FLoadButton->setGeometry(cell.right() - 19, cell.top(), 20, cell.height());
    FLoadButton->show();
    FLoadButton->raise();
  } else {
    FLoadButton->hide();
  }
  // A wrapped cell gives up its lowest 16 pixels when a line of text still fits above them; with a
  // line height of 14 that takes a cell at least 30 high. Failing that, a load button takes 20
  // pixels of the width.
  if (autoEnter && cell.height() >= 16 + lineHeight)
    editor.setHeight(cell.height() - 16);
  else if (def && def->LoadButton())
    editor.setWidth(cell.width() - 20);
  FInplaceEdit->setGeometry(editor);
  FInplaceEdit->show();
  FInplaceEdit->raise();
  // The editor takes the focus only when it is already in the grid and not in a pop-up, so placing
  // it steals the focus from neither another control nor an open list.
  if (HasFocusWithin() && !FInplaceEdit->HasEditorFocus() && !IsOwnPopup(QApplication::focusWidget()))
    FInplaceEdit->TakeFocus();
}

void TKVBCustomGrid::ShowEditorChar(QChar Ch) {
  ShowEditor();
  // The character that opened the editor is sent on as a key press and so passes HandleKey like
  // the ones after it. On a freshly loaded cell the text is selected and the character replaces
  // it. When a pop-up came up instead, or no editor at all, DoKeyPress gets the character
  // directly.
  if (EditorVisible() && FEditorShown) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(Ch));
    QCoreApplication::sendEvent(FInplaceEdit->Editor(), &press);
  } else {
    DoKeyPress(Ch);
  }
}

void TKVBCustomGrid::SetEditorMode(bool Value) {
  if (Value) {
    ShowEditor();
    if (FInplaceEdit) FInplaceEdit->Deselect(false);
  } else {
    HideEditor();
  }
}

void TKVBCustomGrid::GoEditEnd() {
  if (FInplaceEdit) FInplaceEdit->Deselect(true);
}

void TKVBCustomGrid::DoLoadButtonClick() {
  if (!FInplaceEdit) return;
  if (OnLoadButtonClick) OnLoadButtonClick(this);
  if (OnDBLoadButtonClick) {
    const TGridCol* def = FEngine.Definition(Col());
    OnDBLoadButtonClick(this, def ? def->ColName() : QString());
  }
  // The handler may have written the cell.
  if (EditorVisible()) InvalidateEditor();
}

void TKVBCustomGrid::TypeCheck(QChar& Key) {
  const TGridCol* def = FEngine.Definition(Col());
  if (!def) return;
  // The key is going to replace the selection, so only the text outside it counts; without an open
  // editor the text counts as empty.
  Key = TypeCheckKey(*def, Key, FInplaceEdit && EditorVisible() ? FInplaceEdit->TextOutsideSelection() : QString());
}

// Key goes in and out: null on return means it was used up or refused, and a different character
// means that this one is to be inserted instead. The steps run from opening an editor through
// Enter moving on to the application's handler and the column's filter.
void TKVBCustomGrid::DoKeyPress(QChar& Key) {
  const TGridCol* def = FEngine.Definition(Col());
  const bool popupColumn = def && (def->PopDateAllowed() || def->PopComboBoxAllowed());
  if (FInplaceEdit) {
    if (Key == QLatin1Char('\r') && !EditorVisible()) {
      ShowEditor();
      Key = QChar();
      return;
    }
    // In a date or list column a key opens the pop-up instead of being typed. The exception is
    // Enter while the in-place editor is visible under the pop-up: it goes on to the steps below,
    // which is how PopKey moves on after a choice.
    if (popupColumn && !(Key == QLatin1Char('\r') && EditorVisible())) {
      ShowEditor();
      Key = QChar();
      return;
    }
  }
  // Enter is used up here even when there is no next cell, so with FAutoNext OnKeyPress does not
  // see it.
  if (FAutoNext && Key == QLatin1Char('\r')) {
    int c = 0, r = 0;
    if (FEngine.AutoNextTarget(c, r)) MoveCurrent(c, r, true, true);
    ApplyImeMode();
    Key = QChar();
    return;
  }
  // The handler comes before the column's filter: a character it puts in is checked like a typed
  // one, and a key it sets to null is dropped without a beep.
  if (OnKeyPress) OnKeyPress(this, Key);
  if (!Key.isNull() && Key != QLatin1Char('\r') && Key != QLatin1Char('\b')) {
    TypeCheck(Key);
    if (Key.isNull()) ControlBeep();
  }
  // Enter toggles the editor here, unless goAlwaysShowEditor is set or the handler has taken the
  // key.
  if (!(Options() & goAlwaysShowEditor) && Key == QLatin1Char('\r')) {
    if (EditorVisible())
      HideEditor();
    else
      ShowEditor();
    Key = QChar();
  }
}

void TKVBCustomGrid::DoKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  const bool shift = Modifiers & Qt::ShiftModifier;
  const bool ctrl = Modifiers & Qt::ControlModifier;
  // For a range the moves pass MoveAnchor as false, so the anchor stays and the selection
  // stretches from it to the new cell. Without goRangeSelect, Shift changes nothing for the arrow
  // keys.
  const bool range = shift && (Options() & goRangeSelect);
  int c = Col(), r = Row();
  switch (Key) {
    case Qt::Key_Escape:
      if (EditorVisible()) {
        // SetText sends no TextEdited, so the original text has to be written back to the cell
        // explicitly. The editor stays open with that text selected.
        FInplaceEdit->SetText(FInplaceEdit->OriginalText);
        SetEditText(FInplaceEdit->EditCol, FInplaceEdit->EditRow, FInplaceEdit->OriginalText);
        FInplaceEdit->SelectAll();
      }
      return;
    case Qt::Key_Tab:
      if (Modifiers & Qt::AltModifier) return;
      if (shift)
        FEngine.BackTabTarget(c, r);
      else
        FEngine.TabTarget(c, r);
      MoveCurrent(c, r, true, true);
      return;
    case Qt::Key_Backtab:
      FEngine.BackTabTarget(c, r);
      MoveCurrent(c, r, true, true);
      return;
    case Qt::Key_F2: ShowEditor(); GoEditEnd(); return;
    case Qt::Key_Left:
      FEngine.MarkLeftKey();
      if (c > FixedCols()) MoveCurrent(c - 1, r, !range, true);
      return;
    case Qt::Key_Right:
      if (c < ColCount() - 1) MoveCurrent(c + 1, r, !range, true);
      return;
    case Qt::Key_Up:
      if (r > FixedRows()) MoveCurrent(c, r - 1, !range, true);
      return;
    case Qt::Key_Down:
      if (r < RowCount() - 1) MoveCurrent(c, r + 1, !range, true);
      return;
    case Qt::Key_PageUp:
      // A page is at least one row, even when no row counts as visible, and the target stays
      // within the scrolling rows: row 15 with 10 visible rows goes to 5, row 4 to the first
      // scrolling row.
      MoveCurrent(c, std::max(FixedRows(), r - std::max(1, VisibleRowCount())), !range, true);
      return;
    case Qt::Key_PageDown:
      MoveCurrent(c, std::min(RowCount() - 1, r + std::max(1, VisibleRowCount())), !range, true);
      return;
    case Qt::Key_Home:
      MoveCurrent(FixedCols(), ctrl ? FixedRows() : r, !range, true);
      return;
    case Qt::Key_End: {
      // Hidden columns at the right end are passed over, but the search stops at the first
      // scrolling column even if that one is hidden.
      int last = ColCount() - 1;
      while (last > FixedCols() && FEngine.Hidden(last)) --last;
      MoveCurrent(last, ctrl ? RowCount() - 1 : r, !range, true);
      return;
    }
    default: return;
  }
}

void TKVBCustomGrid::keyPressEvent(QKeyEvent* Event) {
  try {
    const int key = Event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      QChar k = QLatin1Char('\r');
      DoKeyPress(k);
      return;
    }
    const QString text = Event->text();
    // Only a single printable character or a backspace counts as typing. With Ctrl or Alt it is
    // treated as a command and goes to DoKeyDown, like the keys that carry no text.
    if (text.size() == 1 && (text[0].isPrint() || text[0] == QLatin1Char('\b')) &&
        !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      // On an editable grid typing opens the editor. Otherwise the character only runs through
      // DoKeyPress, and nothing is inserted.
      if ((Options() & goEditing) && !FReadOnly) {
        ShowEditorChar(text[0]);
      } else {
        QChar k = text[0];
        DoKeyPress(k);
      }
      return;
    }
    DoKeyDown(key, Event->modifiers());
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

bool TKVBCustomGrid::focusNextPrevChild(bool Next) {
  // Qt calls this for Tab before it moves the focus. Returning true keeps the focus in the grid,
  // at the last cell too; without goTabs, Tab leaves the grid.
  if (Options() & goTabs) {
    try {
      DoKeyDown(Next ? Qt::Key_Tab : Qt::Key_Backtab, Next ? Qt::NoModifier : Qt::ShiftModifier);
    } catch (const std::exception& e) {
      ShowError(e);
    }
    return true;
  }
  return QAbstractScrollArea::focusNextPrevChild(Next);
}

// ---- pop-ups

bool TKVBCustomGrid::IsOwnPopup(QWidget* Widget) const {
  // Climbs the parents, as the focus is often on an inner widget of the pop-up. A date picker not
  // made yet is null and cannot match, because the loop ends before w is null.
  for (QWidget* w = Widget; w; w = w->parentWidget())
    if (w == FPopDatePicker || w == FPopComboBox) return true;
  return false;
}

void TKVBCustomGrid::PopEnter(QWidget* Sender) {
  const QString text = GetEditText(Col(), Row());
  if (Sender == FPopComboBox) {
    // findText gives -1 for a text that is not in the list. Nothing is chosen then, and PopExit
    // leaves the cell alone unless the user picks an entry.
    FPopComboBox->setCurrentIndex(FPopComboBox->findText(text, Qt::MatchExactly));
  } else if (Sender == FPopDatePicker) {
    const TGridCol* def = FEngine.Definition(Col());
    const QDate date = text.trimmed().isEmpty() ? ControlToday()
                                                : QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    // An empty cell starts on today's date. A text that is not a yyyy-MM-dd date leaves the picker
    // on the date it showed before.
    if (date.isValid()) FPopDatePicker->DateEdit()->setDate(date);
    FPopDatePicker->CheckBox()->setChecked(true);
    FPopDatePicker->SetShowCheckBox(def && def->CalendarShowCheckBox());
  }
  // Called before the pop-up is shown, so that a handler can still adjust its content without the
  // user seeing the change.
  if (OnEditorPopup) OnEditorPopup(this, Sender, Col(), Row());
  Sender->show();
}

void TKVBCustomGrid::PopExit(QWidget* Sender) {
  // Writing the cell and hiding the pop-up can move the focus, which leads back here through
  // OnFocusChanged. The flag and the visibility test make such a second call do nothing, so a
  // choice is written once.
  if (FPopExiting || !Sender->isVisible()) return;
  FPopExiting = true;
  // A handler that raises while the choice is written must not leave the list deaf to the next.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FPopExiting};
  QString text;
  bool write = true;
  if (Sender == FPopComboBox) {
    // Leaving the list without choosing keeps the cell as it was.
    write = FPopComboBox->currentIndex() >= 0;
    text = FPopComboBox->currentText();
  } else if (Sender == FPopDatePicker) {
    // An unticked box means no date.
    text = FPopDatePicker->Checked() ? FPopDatePicker->DateEdit()->date().toString(QStringLiteral("yyyy-MM-dd"))
                                     : QString();
  }
  if (write) {
    SetEditText(Col(), Row(), text);
    // The in-place editor lies under the pop-up and does not learn of the new cell text by itself;
    // without this it would show the old one.
    if (FInplaceEdit) FInplaceEdit->SetText(text);
  }
  Sender->hide();
  Invalidate();
}

void TKVBCustomGrid::OnFocusChanged(QWidget* Old, QWidget* Now) {
  try {
    // Leaving a pop-up for anything outside the grid's pop-ups finishes the choice, and PopExit
    // writes it. Now is null when no widget of the program takes the focus; that counts as leaving
    // too.
    if (Old && IsOwnPopup(Old) && !IsOwnPopup(Now)) {
      if (FPopDatePicker && FPopDatePicker->isVisible() && !IsOwnPopup(Now)) {
        // The calendar of the date edit is a window of its own.
        bool calendar = false;
        for (QWidget* w = Now; w; w = w->parentWidget())
          if (w == FPopDatePicker->DateEdit()) calendar = true;
        if (!calendar) PopExit(FPopDatePicker);
      }
      if (FPopComboBox->isVisible()) PopExit(FPopComboBox);
    }
    const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
    // The editor closes only when the focus goes to another control of the same window. A menu,
    // another window or no focus at all leaves it open, so the user can come back and go on
    // typing.
    if (Old && inside(Old) && Now && !inside(Now) && !qobject_cast<QMenu*>(Now) && Now->window() == window())
      HideEditor();
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void TKVBCustomGrid::PopKey(QWidget* Popup, int Key) {
  // The choice is written and the pop-up closed before the key acts on the grid, so that a move
  // leaves a finished cell behind.
  PopExit(Popup);
  setFocus();
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    QChar k = QLatin1Char('\r');
    DoKeyPress(k);
  } else {
    DoKeyDown(Key, Qt::NoModifier);
  }
}

bool TKVBCustomGrid::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (widget && IsOwnPopup(widget)) {
      auto* key = static_cast<QKeyEvent*>(Event);
      const int k = key->key();
      // Unless FPopAllowUpdown is set, Up and Down finish the pop-up and move in the grid instead
      // of stepping through its values.
      const bool updown = (k == Qt::Key_Up || k == Qt::Key_Down) && !FPopAllowUpdown;
      if (k == Qt::Key_Return || k == Qt::Key_Enter || updown) {
        QWidget* popup = IsOwnPopup(widget) && (widget == FPopComboBox || FPopComboBox->isAncestorOf(widget))
                             ? static_cast<QWidget*>(FPopComboBox)
                             : FPopDatePicker;
        try {
          PopKey(popup, k);
        } catch (const std::exception& e) {
          ShowError(e);
        }
        // True keeps the key from the pop-up itself, which would otherwise act on it a second
        // time.
        return true;
      }
    }
  }
  return QAbstractScrollArea::eventFilter(Watched, Event);
}

// ---- mouse

void TKVBCustomGrid::mousePressEvent(QMouseEvent* Event) {
  try {
    MousePress(Event, false);
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

// Sorts a press by place, and the order decides: right button, sizing edges, header and fixed
// cells, then ordinary cells. It sets FMouseState, which mouseMoveEvent follows and
// mouseReleaseEvent completes. FromDoubleClick keeps the second press of a double click from
// starting a size drag.
void TKVBCustomGrid::MousePress(QMouseEvent* Event, bool FromDoubleClick) {
  const QPoint pos = Event->position().toPoint();
  FLastMouse = pos;
  if (EditorVisible()) HideEditor();
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  // The menu search below and ColumnAtDrawLeft depend on the columns' DrawLeft, so it is brought
  // up to date first.
  FEngine.ComputeDrawLefts();

  if (Event->button() == Qt::RightButton) {
    // The search starts at column 1 at the earliest, so column 0 offers no menu. It ends at the
    // column that was hit, whether that one has a menu or not.
    for (int c = std::max(1, LeftCol()); c < ColCount(); ++c) {
      const TGridCol* def = FEngine.Definition(c);
      if (!def || GetColumnWidth(c) <= 0) continue;
      if (pos.x() >= def->DrawLeft && pos.x() < def->DrawLeft + GetColumnWidth(c)) {
        if (QMenu* menu = def->PopupMenu()) {
          // One menu can be set on several columns or grids; the property tells its handlers which
          // grid it was opened on.
          menu->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
          menu->popup(viewport()->mapToGlobal(pos));
        }
        break;
      }
    }
    return;
  }
  if (Event->button() != Qt::LeftButton) return;

  const bool inHeader = FixedRows() > 0 && pos.y() < HeaderHeight();
  const int sizingCol = (Options() & goColSizing) && inHeader ? FEngine.SizingColumnAt(pos.x()) : -1;
  const bool inFixedCol = FixedCols() > 0 && pos.x() < FEngine.ColumnX(0) + GetColumnWidth(0);
  const int sizingRow = (Options() & goRowSizing) && inFixedCol ? FEngine.SizingRowAt(pos.y()) : -1;
  if (sizingCol >= 0 && !FromDoubleClick) {
    FMouseState = TMouseState::ColSizing;
    FSizingIndex = sizingCol;
    // The column's left edge. During the drag the width is the mouse position minus this: an
    // origin of 100 and the mouse at 180 give 80.
    FSizingOrigin = FEngine.ColumnX(sizingCol);
    return;
  }
  if (sizingRow >= 0 && !FromDoubleClick) {
    FMouseState = TMouseState::RowSizing;
    FSizingIndex = sizingRow;
    FSizingOrigin = FEngine.RowY(sizingRow);
    return;
  }
  int c = -1, r = -1;
  if (!FEngine.MouseToCell(pos.x(), pos.y(), c, r)) return;
  if (r < FixedRows() || c < FixedCols()) {
    if (TitleSortHook) TitleSortHook(FEngine.ColumnAtDrawLeft(pos.x()));
    // This only arms the drag. Nothing moves before the release, and releasing on the starting
    // column or row leaves the order as it is, so a plain click stays a click.
    if (r < FixedRows() && c >= FixedCols() && (Options() & goColMoving)) {
      FMouseState = TMouseState::ColMoving;
      FMoveFrom = FMoveTo = c;
    } else if (c < FixedCols() && r >= FixedRows() && (Options() & goRowMoving)) {
      FMouseState = TMouseState::RowMoving;
      FMoveFrom = FMoveTo = r;
    }
    return;
  }
  const bool range = (Event->modifiers() & Qt::ShiftModifier) && (Options() & goRangeSelect);
  // With goEditing a click opens the editor and starts no drag selection. Shift with goRangeSelect
  // takes the path below instead and stretches the selection from its anchor.
  if ((Options() & goEditing) && !range) {
    if (c != Col() || r != Row()) MoveCurrent(c, r, true, true);
    ShowEditor();
    if (OnClick) OnClick(this);
    return;
  }
  MoveCurrent(c, r, !range, true);
  if (Options() & goRangeSelect) FMouseState = TMouseState::Selecting;
  if (OnClick) OnClick(this);
}

void TKVBCustomGrid::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  FLastMouse = pos;
  try {
    switch (FMouseState) {
      // Left of the column's own edge the width stays at 0 instead of going negative; the rows do
      // the same above their top edge.
      case TMouseState::ColSizing: SetColumnWidth(FSizingIndex, std::max(0, pos.x() - FSizingOrigin)); break;
      case TMouseState::RowSizing: SetRowHeights(FSizingIndex, std::max(0, pos.y() - FSizingOrigin)); break;
      case TMouseState::ColMoving:
      case TMouseState::RowMoving:
      case TMouseState::Selecting: {
        const bool outside = !viewport()->rect().contains(pos);
        // A mouse resting outside the viewport sends no more move events, so the timer goes on
        // scrolling until it comes back inside or the button is released.
        if (outside && !FScrollTimer->isActive()) FScrollTimer->start();
        if (!outside) FScrollTimer->stop();
        int c = -1, r = -1;
        FEngine.MouseToCell(pos.x(), pos.y(), c, r);
        // Fixed columns and rows are no drop targets; over them FMoveTo keeps its last value.
        if (FMouseState == TMouseState::ColMoving && c >= FixedCols()) FMoveTo = c;
        if (FMouseState == TMouseState::RowMoving && r >= FixedRows()) FMoveTo = r;
        // The test for a different cell spares a move for each pixel the mouse travels within one
        // cell.
        if (FMouseState == TMouseState::Selecting && c >= FixedCols() && r >= FixedRows() &&
            (c != Col() || r != Row()))
          MoveCurrent(c, r, false, true);
        Invalidate();
        break;
      }
      case TMouseState::None: {
        const bool inHeader = FixedRows() > 0 && pos.y() < HeaderHeight();
        const bool sizing = (Options() & goColSizing) && inHeader && FEngine.SizingColumnAt(pos.x()) >= 0;
        viewport()->setCursor(sizing ? Qt::SplitHCursor : Qt::ArrowCursor);
        break;
      }
    }
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void TKVBCustomGrid::AutoScrollTick() {
  if (FMouseState == TMouseState::None) {
    FScrollTimer->stop();
    return;
  }
  // Moving the cursor may make a call (a data-aware grid moves its dataset); not while one waits.
  if (TRemoteWait::Waiting()) return;
  try {
    const QRect area = viewport()->rect();
    if (FLastMouse.x() >= area.right()) SetLeftCol(LeftCol() + 1);
    if (FLastMouse.x() < 0) SetLeftCol(LeftCol() - 1);
    if (FLastMouse.y() >= area.bottom()) SetTopRow(TopRow() + 1);
    if (FLastMouse.y() < 0) SetTopRow(TopRow() - 1);
    if (FMouseState == TMouseState::Selecting) {
      int c = Col(), r = Row();
      // TopRow may already have advanced above. At TopRow 5 with 10 visible rows the selection is
      // stretched to row 15, or to the last row if that comes first, and so it grows along with
      // the scrolling.
      if (FLastMouse.y() >= area.bottom()) r = std::min(RowCount() - 1, TopRow() + VisibleRowCount());
      if (FLastMouse.y() < 0) r = TopRow();
      if (r != Row()) MoveCurrent(c, r, false, true);
    }
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void TKVBCustomGrid::mouseReleaseEvent(QMouseEvent*) {
  FScrollTimer->stop();
  // Reset before the moves run: if one of them throws and the error dialog opens, the grid must
  // not still believe that a drag is going on.
  const TMouseState state = std::exchange(FMouseState, TMouseState::None);
  try {
    if (state == TMouseState::ColMoving && FMoveTo != FMoveFrom && FMoveTo >= 0) MoveColumn(FMoveFrom, FMoveTo);
    // The width already followed the mouse in mouseMoveEvent; this reports the end of the drag
    // once.
    if (state == TMouseState::ColSizing) ColumnSized(FSizingIndex);
    if (state == TMouseState::RowMoving && FMoveTo != FMoveFrom && FMoveTo >= 0) MoveRow(FMoveFrom, FMoveTo);
  } catch (const std::exception& e) {
    ShowError(e);
  }
  FMoveFrom = FMoveTo = -1;
  Invalidate();
}

void TKVBCustomGrid::mouseDoubleClickEvent(QMouseEvent* Event) {
  try {
    if (Event->button() != Qt::LeftButton) {
      MousePress(Event, true);
      return;
    }
    const QPoint pos = Event->position().toPoint();
    FEngine.ComputeDrawLefts();
    const int col = FEngine.ColumnAtDrawLeft(pos.x());
    if (col < 0) return;
    const bool inHeader = FixedRows() > 0 && pos.y() < HeaderHeight();
    const int sizingCol = (Options() & goColSizing) && inHeader ? FEngine.SizingColumnAt(pos.x()) : -1;
    if (sizingCol >= 0) {
      if (OnSizeLineDblClick) {
        // The handler may change the column's width, so the pointer is put back at the same
        // distance from the edge. Two pixels right of an edge at 180 becomes 202 when the edge
        // moves to 200.
        const int distance = pos.x() - (FEngine.ColumnX(sizingCol) + GetColumnWidth(sizingCol));
        bool canLock = false;
        OnSizeLineDblClick(sizingCol, canLock, Event->modifiers());
        const int edge = FEngine.ColumnX(sizingCol) + GetColumnWidth(sizingCol);
        ControlSetCursorPos(viewport()->mapToGlobal(QPoint(edge + distance, pos.y())));
        // Locks from the view's left column up to and including this one: LeftCol 3 and column 5
        // give 3 locked columns.
        if (canLock) LockCols(sizingCol - LeftCol() + 1);
      }
      return;
    }
    const TGridCol* first = FEngine.Definition(0);
    if (pos.y() > 0 && pos.y() < HeaderHeight() && pos.x() > (first ? first->DrawLeft : 0)) {
      if (OnHeaderDblClick) {
        // With the sort hook set, Ctrl makes the double click sort instead of fixing the column.
        // This path too needs an OnHeaderDblClick handler to be set.
        if ((Event->modifiers() & Qt::ControlModifier) && TitleSortHook) {
          TitleSortHook(col);
        } else {
          bool canLock = false;
          OnHeaderDblClick(col, canLock, Event->modifiers());
          // The handler has to allow it through canLock; the double click then frees a fixed
          // column or fixes a scrolling one.
          if (canLock) {
            if (const TGridCol* def = FEngine.Definition(col)) {
              const QString name = def->ColName();
              if (col < FixedCols())
                UnFixCol(name);
              else
                FixCol(name);
            }
          }
        }
      }
      return;
    }
    if (OnDblClick) OnDblClick(this);
    // Qt delivers the second press of a double click here and not to mousePressEvent, so it is
    // replayed; otherwise it would neither move the cursor nor open the editor.
    MousePress(Event, true);
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void TKVBCustomGrid::wheelEvent(QWheelEvent* Event) {
  try {
    // 120 units are one notch, and beyond that only the sign counts: 240 still moves one row,
    // while 60 gives 0 and moves nothing.
    const int steps = Event->angleDelta().y() / 120;
    if (steps < 0 && Row() < RowCount() - 1) MoveCurrent(Col(), Row() + 1, true, true);
    if (steps > 0 && Row() > FixedRows()) MoveCurrent(Col(), Row() - 1, true, true);
  } catch (const std::exception& e) {
    ShowError(e);
  }
  Event->accept();
}

// ---- painting

TColor TKVBCustomGrid::GetRowColor(int) { return FColor; }

void TKVBCustomGrid::BeforePaint() {
  FEngine.SetClientSize(viewport()->width(), viewport()->height());
  FEngine.PrepareForPaint();
}

bool TKVBCustomGrid::viewportEvent(QEvent* Event) {
  if (Event->type() == QEvent::Paint) {
    // The layout is prepared ahead of paintEvent, because it may change sizes or end in an error
    // dialog, and neither belongs inside an active painter.
    FPreparing = true;
    try {
      BeforePaint();
    } catch (const std::exception& e) {
      // Cleared before the dialog opens, so that repaint requests made while it is up are not
      // lost.
      FPreparing = false;
      ShowError(e);
    }
    FPreparing = false;
  }
  return QAbstractScrollArea::viewportEvent(Event);
}

void TKVBCustomGrid::paintEvent(QPaintEvent*) {
  QPainter canvas(viewport());
  canvas.setFont(font());
  PaintCells(canvas);
  const int right = FEngine.GridRight();
  const int bottom = FEngine.RowsBottom();
  const QColor bk = ToQColor(FBKColor);
  canvas.fillRect(QRect(right, 0, viewport()->width() - right, viewport()->height()), bk);
  canvas.fillRect(QRect(0, bottom, right, viewport()->height() - bottom), bk);
  // Comes after the cells and the background fill, because the header and tail bands lie over
  // both.
  DrawHeaderTail(canvas);
  if (FMouseState == TMouseState::ColMoving && FMoveTo >= 0 && FMoveTo != FMoveFrom) {
    // The drop line stands at the target's right edge when the column moves right and at its left
    // edge when it moves left.
    const int x = FEngine.ColumnX(FMoveTo) + (FMoveTo > FMoveFrom ? GetColumnWidth(FMoveTo) : 0);
    canvas.fillRect(QRect(x - 1, 0, 3, viewport()->height()), Qt::black);
  }
}

void TKVBCustomGrid::PaintCells(QPainter& Canvas) {
  const QRect selection = FEngine.Selection();
  const bool focused = HasFocusWithin();
  std::vector<int> rows, cols;
  // Rows between the fixed ones and TopRow are scrolled away and left out; one fixed row and
  // TopRow 8 give 0, 8, 9 and so on. The columns are picked in the same way.
  for (int r = 0; r < RowCount(); ++r)
    if (r < FixedRows() || r >= TopRow()) rows.push_back(r);
  for (int c = 0; c < ColCount(); ++c)
    if (c < FixedCols() || c >= LeftCol()) cols.push_back(c);
  const int rowsArea = FEngine.RowsAreaHeight();
  for (int r : rows) {
    if (FEngine.RowY(r) >= rowsArea) break;
    for (int c : cols) {
      const QRect rect = CellRect(c, r);
      if (rect.isEmpty() && GetColumnWidth(c) <= 0) continue;
      if (FEngine.ColumnX(c) >= viewport()->width()) break;
      const bool fixed = c < FixedCols() || r < FixedRows();
      TGridDrawState state = 0;
      if (fixed) state |= gdFixed;
      const bool current = c == Col() && r == Row();
      if (current && focused) state |= gdFocused;
      if (!fixed && selection.contains(c, r)) state |= gdSelected;
      Canvas.save();
      Canvas.setClipRect(rect);
      if (FDefaultDrawing) {
        // The focused cell looks selected only with goDrawFocusSelected or goRowSelect; the other
        // selected cells do so without these options.
        const bool selectedLook = (state & gdSelected) &&
                                  (!(state & gdFocused) || (Options() & (goDrawFocusSelected | goRowSelect)));
        QColor back = selectedLook ? QColor(Qt::white) : ToQColor(fixed && c < FixedCols() ? FFixedColor : FColor);
        if (!fixed) back = ToQColor(GetRowColor(r));
        Canvas.fillRect(rect, back);
        Canvas.setPen(selectedLook ? QColor(Qt::darkBlue) : QColor(Qt::black));
      }
      DrawCell(Canvas, c, r, rect, state);
      if (c == 0 && FCtl3D && FCtl3DThickNess > 0) {
        for (int k = 0; k < std::min(2, FCtl3DThickNess); ++k) {
          const QRect e = rect.adjusted(k, k, -k - 1, -k - 1);
          Canvas.setPen(Qt::white);
          Canvas.drawLine(e.topLeft(), e.topRight());
          Canvas.drawLine(e.topLeft(), e.bottomLeft());
          Canvas.setPen(Qt::gray);
          Canvas.drawLine(e.bottomLeft(), e.bottomRight());
          Canvas.drawLine(e.topRight(), e.bottomRight());
        }
      }
      if ((state & gdFocused) && !EditorVisible() && !(Options() & goRowSelect)) {
        QPen pen(Qt::black, 1, Qt::DotLine);
        Canvas.setPen(pen);
        Canvas.setBrush(Qt::NoBrush);
        Canvas.drawRect(rect.adjusted(0, 0, -1, -1));
      }
      // Ends the clip to the cell before the grid lines are drawn, because they lie just outside
      // its rect and would be cut off.
      Canvas.restore();
      const int lw = GridLineWidth();
      if (lw > 0) {
        const bool vert = fixed ? (Options() & goFixedVertLine) : (Options() & goVertLine);
        const bool horz = fixed ? (Options() & goFixedHorzLine) : (Options() & goHorzLine);
        QPen pen = fixed ? QPen(QColor(Qt::black)) : QPen(ToQColor(FLineColor), 1, FLineStyle);
        Canvas.setPen(pen);
        for (int k = 0; k < lw; ++k) {
          if (vert) Canvas.drawLine(rect.right() + 1 + k, rect.top(), rect.right() + 1 + k, rect.bottom() + lw);
          if (horz) Canvas.drawLine(rect.left(), rect.bottom() + 1 + k, rect.right() + lw, rect.bottom() + 1 + k);
        }
      }
    }
  }
}

// Reads the columns' DrawLeft, so ComputeDrawLefts has to run first, as DrawHeaderorTail does.
// Columns that start beyond the right edge of the viewport are not passed on.
THeaderLayoutInput TKVBCustomGrid::HeaderInput() {
  THeaderLayoutInput in;
  auto add = [&](int c) {
    const TGridCol* def = FEngine.Definition(c);
    THeaderColumn hc;
    hc.Index = c;
    hc.Left = def ? def->DrawLeft : FEngine.ColumnX(c);
    hc.Width = GetColumnWidth(c);
    hc.Fixed = c < FixedCols();
    if (def) {
      hc.Caption = def->Caption();
      hc.TailCaption = def->TailCaption();
      hc.TitleFont = def->TitleFont();
      hc.Currency = def->DataTypePro() == TKVBDataTypePro::dpCurrency;
      hc.CalcMode = def->CalcMode();
      hc.SortMark = def->SortMark;
    }
    in.Columns.push_back(hc);
  };
  if (ColCount() > 0) add(0);
  for (int c = std::max(1, LeftCol()); c < ColCount(); ++c) {
    const TGridCol* def = FEngine.Definition(c);
    if (def && def->DrawLeft >= viewport()->width()) break;
    add(c);
  }
  in.HeaderHeight = HeaderHeight();
  in.DblEqual = FDblEqual;
  in.Thickness = FCtl3D ? FCtl3DThickNess : 0;
  in.VertLines = Options() & goVertLine;
  in.ClientHeight = viewport()->height();
  in.TailHeight = GridTailHeight();
  in.RowsBottom = FEngine.RowsBottom();
  in.GridFont = font();
  in.HeaderColor = ToQColor(FHeaderColor);
  in.TailColor = ToQColor(FGridTailColor);
  in.Color = ToQColor(FColor);
  // LeftCol 2 with 3 locked columns puts the marker on column 4; with none locked it goes on the
  // last fixed column.
  if (FShowLock && FixedCols() + LockedCols() > 0)
    in.LockMarkerColumn = LockedCols() > 0 ? LeftCol() + LockedCols() - 1 : FixedCols() - 1;
  return in;
}

void TKVBCustomGrid::DrawHeaderTail(QPainter& Canvas) {
  DrawHeaderorTail(Canvas, true);
  if (GridTail()) {
    // DrawHeaderorTail reads TailFillerPass to tell the tail from the strip above it. With a tail
    // it therefore runs three times for each paint, and so does OnDrawHeader.
    TailDrawing = true;
    TailFillerPass = false;
    DrawHeaderorTail(Canvas, false);
    TailFillerPass = true;
    DrawHeaderorTail(Canvas, false);
    TailDrawing = false;
    TailFillerPass = false;
  }
}

void TKVBCustomGrid::DrawHeaderorTail(QPainter& Canvas, bool Header) {
  if (FixedRows() < 1) return;
  if (HeaderChangedHook) {
    // Brings the number of column definitions in line with the grid before they are read: too few
    // call the hook, too many are deleted from the end. If there were none before the hook ran,
    // this pass draws nothing.
    if (GridCols().Count() < ColCount()) {
      const bool none = GridCols().Count() == 0;
      HeaderChangedHook();
      if (none) return;
    } else {
      while (GridCols().Count() > ColCount()) GridCols().Delete(GridCols().Count() - 1);
    }
  }
  FEngine.ComputeDrawLefts();
  const THeaderPass pass = Header ? THeaderPass::Header : TailFillerPass ? THeaderPass::Filler : THeaderPass::Tail;
  const THeaderLayout layout = LayoutHeaderOrTail(HeaderInput(), pass);
  for (const THeaderButton& b : layout.Buttons) DrawButton(Canvas, b, pass);
  if (layout.LockMarker) DrawLockMarker(Canvas, *layout.LockMarker);
  if (OnDrawHeader) OnDrawHeader(this);
}

void TKVBCustomGrid::DrawButton(QPainter& Canvas, const THeaderButton& B, THeaderPass Pass) {
  Canvas.save();
  const QRect rect = B.Rect;
  // A caption of just ">" is the mark of the current row and is painted as a black triangle on
  // light grey instead of text.
  const bool currentRow = B.Lines.size() == 1 && B.Lines[0] == QLatin1String(">");
  if (B.Kind == THeaderButtonKind::Background) {
    Canvas.fillRect(rect, B.Fill);
    Canvas.restore();
    return;
  }
  if (B.Kind == THeaderButtonKind::Currency) {
    // The button is painted as two plain ones, the caption above and the ten ledger headings
    // below. The lower half takes an odd pixel: a height of 19 gives 9 and 10.
    const int half = rect.height() / 2;
    THeaderButton upper = B;
    upper.Kind = THeaderButtonKind::Plain;
    upper.Rect = QRect(rect.left(), rect.top(), rect.width(), half);
    THeaderButton lower = B;
    lower.Kind = THeaderButtonKind::Plain;
    lower.Lines = QStringList{QString()};
    lower.Rect = QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    Canvas.restore();
    DrawButton(Canvas, upper, Pass);
    DrawButton(Canvas, lower, Pass);
    DrawCurrencyCaption(Canvas, lower.Rect);
    return;
  }
  if (currentRow) {
    Canvas.fillRect(rect, QColor(Qt::lightGray));
    QPolygon tri({rect.topLeft() + QPoint(6, 6), rect.topLeft() + QPoint(10, 14), rect.topLeft() + QPoint(14, 6)});
    Canvas.setPen(Qt::white);
    Canvas.setBrush(Qt::black);
    Canvas.drawPolygon(tri);
  } else {
    Canvas.fillRect(rect, B.Fill);
  }
  Canvas.setFont(B.Font);
  Canvas.setPen(Qt::black);
  const QFontMetrics fm(B.Font);
  if (B.Lines.size() == 2) {
    const int lh = fm.height();
    // Centres two lines with a 4-pixel gap between them: top 0, bottom 39 and a line height of 14
    // give (40 - 28 - 4) / 2 = 4.
    const int y1 = (rect.top() + rect.bottom() + 1 - 2 * lh - 4) / 2;
    Canvas.drawText(QRect(rect.left(), y1, rect.width(), lh), Qt::AlignHCenter | Qt::AlignTop, B.Lines[0]);
    Canvas.drawText(QRect(rect.left(), y1 + lh + 4, rect.width(), lh), Qt::AlignHCenter | Qt::AlignTop, B.Lines[1]);
  } else if (!currentRow && !B.Lines.isEmpty()) {
    const int flags = B.RightAligned ? int(Qt::AlignRight | Qt::AlignVCenter)
                                     : int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap);
    Canvas.drawText(B.RightAligned ? rect.adjusted(0, 0, -2, 0) : rect, flags, B.Lines[0]);
  }
  if (B.Depth == 0) {
    Canvas.setPen(currentRow ? Qt::black : Qt::gray);
    Canvas.setBrush(Qt::NoBrush);
    // This outline runs one pixel outside the rect on all sides, so neighbours can share a line: a
    // group over rows 0 to 8 and lower buttons from row 10 both draw on row 9.
    Canvas.drawRect(rect.adjusted(-1, -1, 0, 0));
  } else {
    for (int k = 0; k < B.Depth; ++k) {
      const QRect e = rect.adjusted(k, k, -k, -k);
      Canvas.setPen(Qt::white);
      Canvas.drawLine(e.topLeft(), e.topRight());
      Canvas.drawLine(e.topLeft(), e.bottomLeft());
      Canvas.setPen(k == 0 ? (B.TailFrame ? ToQColor(FLineColor) : QColor(Qt::black)) : QColor(Qt::gray));
      Canvas.drawLine(e.bottomLeft(), e.bottomRight());
      Canvas.drawLine(e.topRight(), e.bottomRight());
    }
  }
  if (B.SortMark != TSortMark::smNone) {
    const QPoint at(rect.right() + 1 - 8, rect.bottom() + 1 - 7);
    const bool up = B.SortMark == TSortMark::smUp;
    // Up has its base at the bottom and the tip on top, down the reverse; both are 6 wide and 5
    // high in the button's lower right corner.
    const QPoint left = at + QPoint(0, up ? 5 : 0), right = at + QPoint(6, up ? 5 : 0), tip = at + QPoint(3, up ? 0 : 5);
    Canvas.setPen(Qt::gray);
    Canvas.drawLine(left, tip);
    Canvas.setPen(Qt::white);
    Canvas.drawLine(tip, right);
    Canvas.drawLine(left, right);
  }
  Canvas.restore();
}

void TKVBCustomGrid::DrawLedger(QPainter& Canvas, const QRect& Rect, const QString& Chars) {
  Canvas.save();
  const double slot = Rect.width() / 10.0;
  for (int i = 1; i <= 9; ++i) {
    // Each edge is cut to whole pixels from the exact slot width, so the rounding does not add up:
    // a width of 105 puts the edges at 10, 21, 31, 42.
    const int x = Rect.left() + int(i * slot);
    // The blue lines follow the millions and the thousands, the red one follows the yuan and so
    // stands for the decimal point.
    Canvas.setPen(i == 2 || i == 5 ? QColor(Qt::blue) : i == 8 ? QColor(Qt::red) : QColor(Qt::gray));
    Canvas.drawLine(x, Rect.top(), x, Rect.bottom());
  }
  Canvas.setPen(Qt::black);
  // A text shorter than ten characters leaves the last slots empty, and characters after the tenth
  // are not drawn.
  for (int i = 0; i < 10 && i < Chars.size(); ++i) {
    const QRect cell(Rect.left() + int(i * slot), Rect.top(), int((i + 1) * slot) - int(i * slot), Rect.height());
    Canvas.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString(Chars[i]));
  }
  Canvas.restore();
}

void TKVBCustomGrid::DrawCurrencyCaption(QPainter& Canvas, const QRect& Rect) {
  DrawLedger(Canvas, Rect, QString::fromUtf8(kLedgerCaptions));
}

void TKVBCustomGrid::DrawLockMarker(QPainter& Canvas, const QPoint& At) {
  Canvas.save();
  // At is the upper left corner of a tag 9 wide and 11 high. LayoutHeaderOrTail places it 4 pixels
  // before the column's right edge, so it reaches 5 pixels into the next column.
  QPolygon shape({At, At + QPoint(9, 0), At + QPoint(9, 7), At + QPoint(4, 11), At + QPoint(0, 7)});
  Canvas.setPen(Qt::black);
  Canvas.setBrush(QColor(Qt::cyan));
  Canvas.drawPolygon(shape);
  Canvas.setPen(Qt::white);
  Canvas.drawLine(At + QPoint(1, 7), At + QPoint(1, 1));
  Canvas.drawLine(At + QPoint(1, 1), At + QPoint(8, 1));
  Canvas.restore();
}
