/*
 * Builds the page on which one dictionary table is browsed and edited. OpenTable has to run before
 * the record actions: it selects the rows into FData, sorts the columns by role and creates an
 * editor on Canvas for each pair column. After that FMode governs the page. While browsing, a
 * scroll of the dataset copies the current row into the pairs; while adding or editing, the pairs
 * hold what is typed and the grid is disabled. Saving copies the pairs into the dataset, posts
 * through FConnection and returns to browsing, which fills the pairs from the current row again.
 */
#include "plugins/dictionary/dicteditorframe.h"

#include "plugins/dictionary/dictlinkparams.h"
#include "plugins/dictionary/fieldlayout.h"
#include "plugins/dictionary/fmcontrolposition.h"
#include "plugins/dictionary/pairchecks.h"
#include "plugins/dictionary/pairplacing.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/common/standardicons.h"
#include "zaru/forms/fieldeditors/editorfactory.h"
#include "zaru/forms/list/listpage.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The item starts disabled; OpenTable enables NAssign when it meets a rights column.
QAction* menuItem(QMenu* menu, const char* name, const char* caption)
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(name));
    action->setEnabled(false);
    return action;
}

} // namespace

TDictEditorFrame::TDictEditorFrame(IConnection* Connection, QWidget* Parent)
    : QWidget(Parent)
    , FConnection(Connection)
{
    setObjectName("DictEditorFrame");
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnNew = TListPage::ToolAction(ToolBar, "BtnNew", "新增", QStyle::SP_FileIcon);
    BtnEdit = TListPage::ToolAction(ToolBar, "BtnEdit", "修改", QStyle::SP_FileDialogDetailedView);
    BtnDelete = TListPage::ToolAction(ToolBar, "BtnDelete", "删除", QStyle::SP_TrashIcon);
    BtnCopy = TListPage::ToolAction(ToolBar, "BtnCopy", "复制", QStyle::SP_FileDialogNewFolder);
    BtnSave = TListPage::ToolAction(ToolBar, "BtnSave", "保存", QStyle::SP_DialogSaveButton);
    BtnCancel = TListPage::ToolAction(ToolBar, "BtnCancel", "取消", QStyle::SP_DialogCancelButton);
    ToolBar->addSeparator();
    RightsMenu = new QMenu(this);
    NAssign = menuItem(RightsMenu, "NAssign", "分配");
    NShare = menuItem(RightsMenu, "NShare", "改变共享属性");
    NTrans = menuItem(RightsMenu, "NTrans", "转移");
    NPosition = menuItem(RightsMenu, "NPosition", "位置");
    BtnRights = new QToolButton(ToolBar);
    BtnRights->setObjectName("BtnRights");
    BtnRights->setText("权限");
    BtnRights->setIcon(StandardIcon(QStyle::SP_FileDialogInfoView));
    BtnRights->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnRights->setMenu(RightsMenu);
    BtnRights->setPopupMode(QToolButton::InstantPopup);
    // A widget placed in a toolbar is shown and hidden through the action addWidget returns, not
    // through the widget itself, so that action is kept. LabelNoKeyAction exists for the same
    // reason.
    BtnRightsAction = ToolBar->addWidget(BtnRights);
    BtnRightsAction->setVisible(false);
    LabelNoKey = new QLabel("此表没有关键字段（自增列或整数首列），不能保存或删除", ToolBar);
    LabelNoKey->setObjectName("LabelNoKey");
    LabelNoKey->setStyleSheet("color: #b00000; padding-left: 12px;");
    LabelNoKeyAction = ToolBar->addWidget(LabelNoKey);
    LabelNoKeyAction->setVisible(false);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName("Splitter");
    ScrollBox = new QScrollArea(Splitter);
    ScrollBox->setObjectName("ScrollBox");
    // The canvas keeps the size FitCanvasToPairs gives it, and the area scrolls when that is
    // larger than the view. A resizable widget would be stretched to the view instead.
    ScrollBox->setWidgetResizable(false);
    Canvas = new QWidget;
    Canvas->setObjectName("Canvas");
    // Canvas is created without a parent because setWidget takes ownership of it.
    ScrollBox->setWidget(Canvas);
    DBGrid = new TKVBDBGrid(Splitter);
    DBGrid->setObjectName("DBGrid");
    DBGrid->SetDBOptions(DBGrid->DBOptions() & ~dgEditing);
    DBGrid->SetReadOnly(true);
    DBGrid->SetBKColor(clWhite);
    DBGrid->SetControlOptions({});
    DBGrid->SetDataSource(&FSource);
    DBGrid->formLoaded();
    Splitter->addWidget(ScrollBox);
    Splitter->addWidget(DBGrid);
    // Index 1 is the grid, so extra height goes to the rows when the page grows.
    Splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Splitter, 1);

    connect(BtnNew, &QAction::triggered, this, [this] { BtnNewClick(); });
    connect(BtnEdit, &QAction::triggered, this, [this] { BtnEditClick(); });
    connect(BtnCopy, &QAction::triggered, this, [this] { BtnCopyClick(); });
    connect(BtnSave, &QAction::triggered, this, [this] { BtnSaveClick(); });
    connect(BtnCancel, &QAction::triggered, this, [this] { BtnCancelClick(); });
    connect(BtnDelete, &QAction::triggered, this, [this] { BtnDeleteClick(); });
    connect(NAssign, &QAction::triggered, this, [this] { NAssignClick(); });
    UpdateButtons();
}

// The grid is a child widget and is deleted by the QWidget base, after the members FSource and
// FData are gone. It is unlinked here so that it never refers to a destroyed source.
TDictEditorFrame::~TDictEditorFrame()
{
    DBGrid->SetDataSource(nullptr);
    FSource.setDataSet(nullptr);
}

TEditInterface* TDictEditorFrame::PairOf(const std::string& ColumnName) const
{
    return FindPair(FPairs, ColumnName);
}

void TDictEditorFrame::OpenTable(const std::string& TableName)
{
    // The name is pasted unquoted into the select below, so it is tested first. A refused name
    // raises before any member changes, leaving the table opened earlier as it was.
    if (!IsLinkTableName(TableName))
        throw std::runtime_error(CheckTableName(TableName));
    // The dataset is made once and kept for later calls, so the grid stays linked through FSource
    // while the rows are replaced.
    if (!FData) {
        FData.reset(FConnection->NewClientDataSet(nullptr));
        FSource.setDataSet(FData.get());
        FData->afterScroll = [this](TClientDataSet&) { ShowRecord(); };
    }
    FTableName = TableName;
    FPairs.clear();
    FKeyField.clear();
    FConnection->RefreshQuery(FData.get(), "select * from " + TableName);

    const std::vector<TColumnInfo> columns = ColumnsOf(*FData);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string& name = columns[i].Name;
        // Inside the switch, continue moves on to the next column; only a pair column breaks out
        // and reaches the editor code below. Rights, layout and system columns reveal the rights
        // button, but only a rights column enables NAssign.
        switch (PageColumnRole(columns, i)) {
        case TColumnRole::Key:
            FKeyField = name;
            continue;
        case TColumnRole::Rights:
            BtnRightsAction->setVisible(true);
            NAssign->setEnabled(true);
            continue;
        case TColumnRole::Layout:
        case TColumnRole::System:
            BtnRightsAction->setVisible(true);
            continue;
        case TColumnRole::Pair:
            break;
        }
        std::unique_ptr<TEditInterface> pair
            = TEditorFactory::CreateEditorByType(name, PageEditorWord(columns[i].Type), true, Canvas, "", "");
        // Counts the pairs made, not the columns, so skipped columns leave no gap: with a key
        // followed by two pair columns, the editors become Com1 and Com2 and PlacePair gets 1 and
        // 2.
        const int n = static_cast<int>(FPairs.size()) + 1;
        pair->SetEditorName("Com" + std::to_string(n));
        // A stored place is the one an administrator gave the pair here; the rest default.
        TPairPlace stored;
        if (TDataEnvironment::FieldExists(TableName, name)) {
            pair->SetRefName(TDataEnvironment::FieldByName("vFieldName").asString());
            // Only labels of columns known to TDataEnvironment get the filter, so a double click
            // on another label does not open the position dialog.
            pair->GetLabel()->installEventFilter(this);
            pair->GetLabel()->setToolTip("双击调整位置");
            pair->SetValue("");
            stored = StoredPlace(TableName, name);
        } else {
            pair->SetRefName(name);
        }
        pair->GetLabel()->setText(QString::fromStdString(ShownTitle(name)));
        ApplyPlace(*pair, PlacePair(n, stored, 240));
        pair->SetEditorEnabled(false);
        // Qt keeps a child hidden when it is added to a parent that is already visible, so label
        // and editor are shown explicitly.
        pair->GetLabel()->show();
        pair->GetControl()->show();
        FPairs.emplace_back(name, std::move(pair));
    }
    RequireWhatTheRowRequires(FPairs, TableName, *FData);
    FitCanvasToPairs(Canvas, FPairs);
    LabelNoKeyAction->setVisible(FKeyField.empty());
    const int box = PairsBoxHeight(height(), ToolBar->sizeHint().height(), static_cast<int>(FPairs.size()));
    // The grid gets what the toolbar and the pairs leave, but asks for at least 200: with a height
    // of 700, a toolbar of 30 and a box of 600, 70 would remain and 200 is requested.
    Splitter->setSizes({box, std::max(height() - ToolBar->sizeHint().height() - box, 200)});
    SizeGrid();
    // Comes last because it fills the pairs: while the query ran there were none yet for
    // ShowRecord to fill.
    SetMode(TFrameMode::Browse);
}

// The title NotVisible is a marker, not a caption: such a column keeps its caption and gets width
// 0, as the key column does. For a key, a NotVisible field and an ordinary field the widths are 0,
// 0 and 150.
void TDictEditorFrame::SizeGrid()
{
    for (int i = 0; i < DBGrid->Columns().Count(); ++i) {
        TColumn* column = DBGrid->Columns().Items(i);
        const std::string field = column->FieldName().toStdString();
        const std::string title = TDataEnvironment::GetInstance()->GetTitleCaption(field);
        if (title != "NotVisible")
            column->Title().SetCaption(QString::fromStdString(title));
        column->SetWidth(field == FKeyField || title == "NotVisible" ? 0 : 150);
    }
}

void TDictEditorFrame::ShowRecord()
{
    // Saving appends to or edits the dataset, which may scroll it; this test keeps such a scroll
    // from overwriting the typed values.
    if (FMode != TFrameMode::Browse || !FData)
        return;
    const bool empty = FData->isEmpty();
    for (const auto& [name, pair] : FPairs) {
        const tarvix::dataset::Field* field = FData->findField(name);
        // On an empty table the pairs are blanked instead of keeping the values of the row shown
        // last.
        pair->SetValue(field && !empty ? field->asString() : std::string());
    }
    UpdateButtons();
}

void TDictEditorFrame::SetMode(TFrameMode Mode)
{
    // Set before the calls below, since UpdateButtons and ShowRecord both read FMode.
    FMode = Mode;
    const TFrameButtons buttons = FrameButtons(Mode, FData && !FData->isEmpty(), !FKeyField.empty());
    for (const auto& [name, pair] : FPairs)
        pair->SetEditorEnabled(buttons.Pairs);
    DBGrid->setEnabled(buttons.Grid);
    UpdateButtons();
    ShowRecord();
}

void TDictEditorFrame::UpdateButtons()
{
    const TFrameButtons buttons = FrameButtons(FMode, FData && !FData->isEmpty(), !FKeyField.empty());
    // The constructor calls this before a table is open; New stays disabled until there is a
    // dataset to append to.
    BtnNew->setEnabled(buttons.New && FData);
    BtnEdit->setEnabled(buttons.Edit);
    BtnDelete->setEnabled(buttons.Delete);
    BtnCopy->setEnabled(buttons.Copy);
    BtnSave->setEnabled(buttons.Save);
    BtnCancel->setEnabled(buttons.Cancel);
    BtnSave->setToolTip(FKeyField.empty() ? "此表没有关键字段，不能保存" : "");
}

void TDictEditorFrame::BtnNewClick()
{
    // The mode changes first: in browse mode a scroll could refill the pairs after they are
    // cleared.
    SetMode(TFrameMode::Add);
    for (const auto& [name, pair] : FPairs)
        pair->SetValue("");
    if (!FPairs.empty())
        FPairs.front().second->SetFocus();
}

void TDictEditorFrame::BtnEditClick()
{
    ShowRecord();
    SetMode(TFrameMode::Edit);
    if (!FPairs.empty())
        FPairs.front().second->SetFocus();
}

// The key column has no pair, so the copied values do not include the key of the source row.
void TDictEditorFrame::BtnCopyClick()
{
    // The pairs keep what they show, the current record's values: saving adds them as a new row.
    SetMode(TFrameMode::Add);
    if (!FPairs.empty())
        FPairs.front().second->SetFocus();
}

void TDictEditorFrame::BtnCancelClick()
{
    // Returning to browse mode discards the typed values, because SetMode reloads the pairs from
    // the current row, which typing has not touched.
    SetMode(TFrameMode::Browse);
}

void TDictEditorFrame::BtnSaveClick()
{
    if (FMode == TFrameMode::Browse || FKeyField.empty() || !CheckPairsBeforeSaving(FPairs))
        return;
    const bool adding = FMode == TFrameMode::Add;
    try {
        if (adding)
            FData->append();
        else
            FData->edit();
        for (const auto& [name, pair] : FPairs)
            FData->fieldByName(name).setAsString(pair->GetValue());
        if (tarvix::dataset::Field* owner = FData->findField("vOwner"))
            owner->setAsString(TGlobal::GetInstance()->UserName);
        FConnection->DoPost(FData.get(), FTableName.c_str(), FKeyField.c_str(), false);
        // The new row gets its key from the database: it is read back with the others.
        if (adding)
            FData->cancel();
        else
            FData->post();
    } catch (const std::exception& e) {
        // What was typed stays in the pairs and the page stays in its mode.
        FData->cancel();
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        return;
    }
    // FMode is still Add here, so the refresh leaves the pairs alone; SetMode then fills them. The
    // cancel above matters too, as RefreshData does nothing unless the dataset is back in its
    // browse state.
    if (adding)
        RefreshData();
    SetMode(TFrameMode::Browse);
}

void TDictEditorFrame::BtnDeleteClick()
{
    if (FMode != TFrameMode::Browse || FKeyField.empty() || FData->isEmpty() || CurrentKeyValue().empty())
        return;
    if (MessageBoxDlg("确定要删除本记录吗？", "提示", TMsgDlgType::mtInformation, mbOK | mbCancel) != mrOk)
        return;
    try {
        FConnection->DeleteWithLog(FData.get(), FTableName.c_str(), FKeyField.c_str());
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
    // Runs after a failed delete as well, so the grid shows what the table really holds.
    RefreshData();
}

void TDictEditorFrame::NAssignClick()
{
    if (FKeyField.empty() || FData->isEmpty())
        return;
    FConnection->ShowAssignDataTo(FTableName.c_str(), FKeyField.c_str(), CurrentKeyValue().c_str());
    if (FMode == TFrameMode::Browse)
        RefreshData();
}

std::string TDictEditorFrame::CurrentKeyValue() const
{
    if (FKeyField.empty() || !FData || FData->isEmpty())
        return {};
    return FData->fieldByName(FKeyField).asString();
}

void TDictEditorFrame::RefreshData()
{
    if (!FData || FData->state() != tarvix::dataset::DataSetState::Browse)
        return;
    // Read before the query replaces the rows, since it identifies the row to return to.
    const std::string key = CurrentKeyValue();
    try {
        FConnection->RefreshQuery(FData.get(), "select * from " + FTableName);
        if (!FKeyField.empty() && !FData->isEmpty())
            FData->locate(FKeyField, key.empty() ? std::string("0") : key);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
    SizeGrid();
    ShowRecord();
}

bool TDictEditorFrame::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseButtonDblClick)
        for (const auto& [name, pair] : FPairs)
            if (pair->GetLabel() == Watched) {
                if (EditControlPosition(*pair, FTableName, FConnection))
                    FitCanvasToPairs(Canvas, FPairs);
                // The double click is consumed whether or not the position was changed; the canvas
                // is refitted only when EditControlPosition returns true.
                return true;
            }
    return QWidget::eventFilter(Watched, Event);
}
