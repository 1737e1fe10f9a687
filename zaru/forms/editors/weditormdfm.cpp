/*
 * Edits a master record together with its detail lines, which exist both as text in the string
 * grid and as rows in DetailDataset. RefreshData queries the rows, ReadData fills the grid from
 * them, and DoSave writes the grid back into the rows and posts them with the master in one call.
 * Grid columns are found by name, so the names set in the constructor and InitCols must be in
 * place before lines are read. EditState gates refreshing, printing and the detail menu, so it has
 * to change before the steps that test it.
 */
#include "zaru/forms/editors/weditormdfm.h"
#include "zaru/core/qtext.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/numbertext.h"
#include "platform/text/sqlquote.h"
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/forms/common/applinkparams.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The string grid's lines as named cells; new lines start empty, whatever the grid kept beyond
// its old row count.
class GridCells : public TDetailCells {
public:
    explicit GridCells(TKVBStringGrid* Grid)
        : FGrid(Grid)
    { }
    int RowCount() const override { return FGrid->RowCount(); }
    void SetRowCount(int Rows) override
    {
        // Row 0 stays out of the clearing loop, as in the other loops over lines. A request for 0
        // or 1 rows still leaves two: row 0 and one blank line.
        FGrid->SetRowCount(std::max(Rows, 2));
        for (int r = 1; r < FGrid->RowCount(); ++r)
            for (int c = 0; c < FGrid->ColCount(); ++c)
                FGrid->SetCells(c, r, QString());
        FGrid->SetRowsHeight(24);
    }
    int ColCount() const override { return FGrid->ColCount(); }
    std::string ColName(int Col) const override { return FGrid->GridCols()[Col]->ColName().toStdString(); }
    std::string Cell(int Col, int Row) const override { return FGrid->Cells(Col, Row).toStdString(); }
    void SetCell(int Col, int Row, const std::string& Text) override { FGrid->SetCells(Col, Row, q(Text)); }

private:
    TKVBStringGrid* FGrid;
};

} // namespace

TWEditorMDFm::TWEditorMDFm(QWidget* Parent)
    : TWEditorFlowFm(Parent)
{
    // This cast and the one for the button bar are unchecked: the base editor must use a
    // QVBoxLayout for itself and a QHBoxLayout for PanelButtons.
    auto* main = static_cast<QVBoxLayout*>(layout());
    PanelMaster->setFixedHeight(257);
    main->setStretchFactor(PanelMaster, 0);
    KVBStringGridDetail = new TKVBStringGrid(this);
    KVBStringGridDetail->setObjectName("KVBStringGridDetail");
    // Only missing columns are added, so that indexes 0 and 1 exist for the two names below.
    while (KVBStringGridDetail->GridCols().Count() < 2)
        KVBStringGridDetail->GridCols().Add();
    KVBStringGridDetail->GridCols()[0]->SetColName("A0");
    KVBStringGridDetail->GridCols()[1]->SetColName("A1");
    KVBStringGridDetail->SetRowCount(2);
    KVBStringGridDetail->SetRowsHeight(24);
    KVBStringGridDetail->installEventFilter(this);
    // The grid goes in just above the status bar with stretch 1, while the master panel has a
    // fixed height, so extra window height goes to the lines.
    main->insertWidget(main->indexOf(StatusBar1), KVBStringGridDetail, 1);
    // The adapter only borrows the grid, which the window owns as its child.
    FCells = std::make_unique<GridCells>(KVBStringGridDetail);

    BtnFlow = new QToolButton(PanelButtons);
    BtnFlow->setObjectName("BtnFlow");
    BtnFlow->setText("流程");
    BtnFlow->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BtnFlow->setAutoRaise(true);
    SetHint(BtnFlow, "Flow");
    PopupMenuFlow = new QMenu(this);
    PopupMenuFlow->setObjectName("PopupMenuFlow");
    BtnFlow->setMenu(PopupMenuFlow);
    // The arrow opens the menu, while a click on the button itself runs the menu's first entry
    // through the handler below.
    BtnFlow->setPopupMode(QToolButton::MenuButtonPopup);
    auto* bar = static_cast<QHBoxLayout*>(PanelButtons->layout());
    bar->insertWidget(bar->indexOf(BtnPrint) + 1, BtnFlow);
    BtnFlow->hide();
    connect(BtnFlow, &QToolButton::clicked, this, [this] {
        if (!PopupMenuFlow->actions().isEmpty())
            PopupMenuFlow->actions().front()->trigger();
    });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    NAddDetail = PopupMenu->addAction("增加");
    NDelDetail = PopupMenu->addAction("删除");
    NInsertDetail = PopupMenu->addAction("插入");
    PopupMenu->addSeparator();
    NLoad = PopupMenu->addAction("加载明细项目...");
    NSave = PopupMenu->addAction("保存明细项目...");
    PopupMenu->addSeparator();
    NCut = PopupMenu->addAction("剪切");
    NCopy = PopupMenu->addAction("复制");
    NPaste = PopupMenu->addAction("粘贴");
    connect(NAddDetail, &QAction::triggered, this, &TWEditorMDFm::NAddDetailClick);
    connect(NDelDetail, &QAction::triggered, this, &TWEditorMDFm::NDelDetailClick);
    connect(NInsertDetail, &QAction::triggered, this, &TWEditorMDFm::NInsertDetailClick);
    connect(NLoad, &QAction::triggered, this, &TWEditorMDFm::NLoadClick);
    connect(NSave, &QAction::triggered, this, &TWEditorMDFm::NSaveClick);
    // Cut, copy and paste go to the focused control's own slots.
    const auto toFocus = [](const char* slot) {
        // The slot is looked up by name at run time, so one handler serves every kind of input; a
        // control without that slot stays as it is.
        return [slot] {
            if (QWidget* focus = QApplication::focusWidget())
                QMetaObject::invokeMethod(focus, slot);
        };
    };
    connect(NCut, &QAction::triggered, this, toFocus("cut"));
    connect(NCopy, &QAction::triggered, this, toFocus("copy"));
    connect(NPaste, &QAction::triggered, this, toFocus("paste"));
    KVBStringGridDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(KVBStringGridDetail, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (EditState != esBrowse)
            PopupMenu->popup(KVBStringGridDetail->mapToGlobal(at));
    });
}

TWEditorMDFm::~TWEditorMDFm() = default;

TDetailCells& TWEditorMDFm::Cells()
{
    return *FCells;
}

// Built anew on each call, because derived editors set these names only after this constructor has
// run.
TDetailLines::TKeys TWEditorMDFm::Keys() const
{
    return {DetailKeyField, DetailLinkField, DetailRequiredColumn};
}

bool TWEditorMDFm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Read-only columns take no keys.
    if (Watched == KVBStringGridDetail && Event->type() == QEvent::KeyPress) {
        const int col = KVBStringGridDetail->Col();
        // Keys without text, such as the arrows, still pass, so the user can move out of a
        // read-only column.
        if (col >= 0 && col < KVBStringGridDetail->GridCols().Count()
            && KVBStringGridDetail->GridCols()[col]->ReadOnly() && !static_cast<QKeyEvent*>(Event)->text().isEmpty())
            return true;
    }
    return TWEditorFlowFm::eventFilter(Watched, Event);
}

// ---- building

void TWEditorMDFm::InitPageData()
{
    TWEditorFlowFm::InitPageData();
    InitCols();
}

void TWEditorMDFm::InitCols()
{
    TKVBStringGrid* grid = KVBStringGridDetail;
    // The key column is hidden by width 0 and not removed, because NDelDetailClick reads the key
    // from its cells.
    if (const int key = grid->ColByName(q(DetailKeyField)); !DetailKeyField.empty() && key >= 0)
        grid->SetColumnWidth(key, 0);
    std::unique_ptr<TClientDataSet> rows(GetFormConnection()->NewClientDataSet(nullptr));
    GetFormConnection()->RefreshQuery(rows.get(),
        " SELECT vReceiptType, vKeyField, vCaption, iWidth, bReadOnly, bShow FROM Sys_initCols  WHERE vReceiptType = "
            + tarvix::text::quoted(ReceiptType));
    if (!rows->active())
        return;
    for (rows->first(); !rows->eof(); rows->next()) {
        const QString name = q(rows->fieldByName("vKeyField").asString());
        const bool show = rows->fieldByName("bShow").asBoolean();
        int col = grid->ColByName(name);
        // A column that already exists keeps its caption, width and read-only flag; its row here
        // can only hide it. For example, iWidth 80 has no effect on such a column, but bShow false
        // sets its width to 0.
        if (col < 0) {
            TGridCol* added = grid->GridCols().Add();
            added->SetColName(name);
            added->SetCaption(q(rows->fieldByName("vCaption").asString()));
            added->SetReadOnly(rows->fieldByName("bReadOnly").asBoolean());
            added->SetShowZero(true);
            // The new column was appended, so its index is the last one.
            col = grid->GridCols().Count() - 1;
            grid->SetColumnWidth(col, rows->fieldByName("iWidth").asInteger());
        }
        if (!show)
            grid->SetColumnWidth(col, 0);
    }
}

// ---- states

void TWEditorMDFm::ControlEditState(bool Browse)
{
    TWEditorFlowFm::ControlEditState(Browse);
    // The flow link carries KeyNo, so the button needs a stored record that is not being edited.
    BtnFlow->setEnabled(Browse && KeyNo > 0);
    KVBStringGridDetail->SetReadOnly(Browse);
}

// ---- reading

void TWEditorMDFm::EnsureDetailDataset()
{
    if (!DetailDataset)
        DetailDataset.reset(GetFormConnection()->NewClientDataSet(nullptr));
}

// Table and field names enter the text unquoted and must be plain identifiers. The detail table
// must have an iRowNo column, which gives the lines their order. With KeyNo 12 the condition
// compares the link field with 12.
void TWEditorMDFm::GetDataSetDetailSQL(std::string& SQL)
{
    SQL = " Select * from " + DetailTable + " where " + DetailLinkField + "=" + std::to_string(KeyNo)
        + " Order by iRowNo ";
}

void TWEditorMDFm::RefreshData()
{
    // A refresh while editing would clear lines that are not saved yet.
    if (EditState != esBrowse)
        return;
    ClearDetailData();
    if (!DetailTable.empty()) {
        EnsureDetailDataset();
        std::string sql;
        GetDataSetDetailSQL(sql);
        // The rows are queried again before the inherited refresh, so whatever that reads finds
        // the lines of the current KeyNo.
        DetailDataset->close();
        GetFormConnection()->RefreshQuery(DetailDataset.get(), sql);
    }
    TWEditorFlowFm::RefreshData();
    RefreshFlowData();
}

void TWEditorMDFm::ReadData()
{
    TWEditorFlowFm::ReadData();
    ClearDetailData();
    ReadDetailData();
}

void TWEditorMDFm::ReadDetailData()
{
    if (DetailTable.empty() || !DetailDataset || !DetailDataset->active())
        return;
    TDetailLines::Read(*DetailDataset, Cells(), [this](int Row) { ReadDetailDataOther(Row); });
}

void TWEditorMDFm::ReadDetailDataOther(int) { }

void TWEditorMDFm::ClearDetailData()
{
    // Runs from the last line upwards, so a deletion does not shift the lines still to be visited.
    for (int r = KVBStringGridDetail->RowCount() - 1; r >= 1; --r)
        KVBStringGridDetail->DeleteRow(r);
    // On insert the rows are dropped along with the grid lines, so a new document does not start
    // with rows left in the dataset. While editing or browsing they stay, because the grid is
    // filled from them.
    if (EditState == esInsert && DetailDataset && DetailDataset->active())
        while (!DetailDataset->isEmpty()) {
            DetailDataset->first();
            DetailDataset->deleteRecord();
        }
}

void TWEditorMDFm::ClearData()
{
    TWEditorFlowFm::ClearData();
    ClearDetailData();
}

// ---- saving

void TWEditorMDFm::SaveMasterBefore() { }

void TWEditorMDFm::SaveDetailData()
{
    // Only a null dataset is caught here; DoSave makes sure beforehand that it is open.
    if (DetailTable.empty() || !DetailDataset)
        return;
    TDetailLines::Save(*DetailDataset, Cells(), Keys(), KeyNo, [this](int Row) { SaveDetailDataOther(Row); });
}

void TWEditorMDFm::SaveDetailDataOther(int)
{
    // Tables without a bDeleted column are left alone. An override that still wants the flag
    // written has to call this method.
    if (tarvix::dataset::Field* deleted = DetailDataset->findField("bDeleted"))
        deleted->setAsBoolean(false);
}

void TWEditorMDFm::SaveDetailAfter() { }

// Fills the master and detail rows locally, posts both in one call and then settles the master
// under its key. The failure exits all return before EditState changes, so the window stays in
// edit or insert and the user can save again.
void TWEditorMDFm::DoSave()
{
    IConnection* connection = GetFormConnection();
    std::unique_ptr<TClientDataSet> detailBefore;
    // Cancels the pending append or edit and restores the detail rows. Until the snapshot exists
    // detailBefore is null, so an earlier failure leaves the details untouched.
    const auto putBack = [&] {
        MasterDataset->cancel();
        if (detailBefore)
            connection->CopyClientData(detailBefore.get(), DetailDataset.get());
    };
    try {
        if (!MasterDataset->active()) {
            std::string sql;
            GetDataSetMasterSQL(sql);
            connection->RefreshQuery(MasterDataset, sql);
        }
        if (!DetailDataset || !DetailDataset->active()) {
            EnsureDetailDataset();
            std::string sql;
            GetDataSetDetailSQL(sql);
            connection->RefreshQuery(DetailDataset.get(), sql);
        }
        // The snapshot has to be taken before SaveDetailData changes the rows, or putBack would
        // restore the half-saved state.
        detailBefore.reset(connection->NewClientDataSet(nullptr));
        connection->CopyClientData(DetailDataset.get(), detailBefore.get());
        if (EditState == esInsert) {
            MasterDataset->append();
        } else {
            // This hook runs for existing records only, before the master enters edit state.
            SaveMasterBefore();
            MasterDataset->edit();
        }
        // A false result stops the save before anything is posted; the record opened above must
        // then be cancelled.
        if (!SaveMasterData()) {
            putBack();
            return;
        }
        SaveDetailData();
        // The key goes in and comes back through the same variable. An insert passes 0 and takes
        // the result, say 57, as the new KeyNo; an edit passes its own KeyNo.
        std::int32_t key = EditState == esInsert ? 0 : KeyNo;
        if (!connection->DoPostMasterDetail(MasterDataset, DetailDataset.get(), TableName.c_str(), DetailTable.c_str(),
                KeyField.c_str(), DetailKeyField.c_str(), DetailLinkField.c_str(), key)) {
            putBack();
            return;
        }
        if (EditState == esInsert) {
            KeyNo = key;
            // The local record needs the new key before post, so that it agrees with KeyNo.
            MasterDataset->fieldByName(KeyField).setAsInteger(KeyNo);
        }
        MasterDataset->post();
        SaveDetailAfter();
    } catch (const std::exception&) {
        putBack();
        ShowMessage("保存时出现异常！");
        return;
    }
    // Browse state has to come first, since RefreshData returns at once in any other state.
    EditState = esBrowse;
    ControlEditState(true);
    RefreshData();
    ShowStatus();
}

// A result of 0 counts as failure and becomes an exception, which the caller has to handle.
void TWEditorMDFm::DoDeleteData()
{
    if (GetFormConnection()->DoDeleteEx(
            TableName.c_str(), DetailTable.c_str(), KeyField.c_str(), DetailLinkField.c_str(), KeyNo)
        == 0)
        throw std::runtime_error("删除时出现异常！");
}

// ---- the detail menu

void TWEditorMDFm::NAddDetailClick()
{
    // A handler set on the grid replaces the plain new row, for example to let the user pick
    // items.
    if (KVBStringGridDetail->OnLoadButtonClick)
        KVBStringGridDetail->OnLoadButtonClick(this);
    else
        KVBStringGridDetail->AddRow(0);
    KVBStringGridDetail->RefreshColor();
}

void TWEditorMDFm::NInsertDetailClick()
{
    // With no current line, or with row 0 current, the new line goes to row 1, so row 0 keeps its
    // place.
    KVBStringGridDetail->AddRow(std::max(1, KVBStringGridDetail->Row()));
    KVBStringGridDetail->RefreshColor();
}

void TWEditorMDFm::NDelDetailClick()
{
    const int row = KVBStringGridDetail->Row();
    if (row < 1 || !CheckCanDeleteDetail(row))
        return;
    const int keyColumn = KVBStringGridDetail->ColByName(q(DetailKeyField));
    // A line with key 31 also loses its row in DetailDataset, which the next save then posts
    // without it. A line without a positive key has no stored row, so only its grid line goes.
    const std::int32_t key = keyColumn >= 0 ? ExtStrToInt(KVBStringGridDetail->Cells(keyColumn, row).toStdString()) : 0;
    if (key > 0 && DetailDataset && DetailDataset->active()
        && DetailDataset->locate(DetailKeyField, tarvix::dataset::Variant(std::int64_t(key))))
        DetailDataset->deleteRecord();
    KVBStringGridDetail->DeleteRow(row);
    KVBStringGridDetail->RefreshColor();
}

// Lets every line go; an override returns false to keep one.
bool TWEditorMDFm::CheckCanDeleteDetail(int)
{
    return true;
}

void TWEditorMDFm::NSaveClick()
{
    std::string file;
    if (!PromptForFileName(file, kDetailFilter, ".dtl", "", "", true))
        return;
    // Caught here because Qt does not support exceptions that leave a slot.
    try {
        TDetailLines::SaveToFile(Cells(), file);
    } catch (const std::exception& error) {
        ShowMessage(error.what());
    }
}

void TWEditorMDFm::NLoadClick()
{
    std::string file;
    if (!PromptForFileName(file, kDetailFilter, "*.dtl", "", "", false))
        return;
    try {
        TDetailLines::LoadFromFile(Cells(), file);
    } catch (const std::exception& error) {
        ShowMessage(error.what());
    }
    // Runs after a failed load too, since some cells may have changed by then.
    KVBStringGridDetail->RefreshColor();
}

// ---- helpers

double TWEditorMDFm::ComputeTotal(const std::string& ColName) const
{
    // An unknown column gives 0. Cells "12.5", "" and "3" add up to 15.5.
    const int col = KVBStringGridDetail->ColByName(q(ColName));
    if (col < 0)
        return 0;
    double total = 0;
    for (int r = 1; r < KVBStringGridDetail->RowCount(); ++r)
        total += tarvix::text::tryParseFloat(KVBStringGridDetail->Cells(col, r).toStdString()).value_or(0.0);
    return total;
}

bool TWEditorMDFm::CheckInputDetailData(const std::string& ColName)
{
    const int col = KVBStringGridDetail->ColByName(q(ColName));
    // One filled cell is enough, and blanks alone do not count. An unknown column skips the loop
    // and is reported like empty lines.
    for (int r = 1; col >= 0 && r < KVBStringGridDetail->RowCount(); ++r)
        if (!KVBStringGridDetail->Cells(col, r).trimmed().isEmpty())
            return true;
    ShowMessage("明细还没有输入！");
    KVBStringGridDetail->setFocus();
    return false;
}

// ---- links

void TWEditorMDFm::NPrintMenuClick(QAction* Sender)
{
    // The link passes only table names and the key, not the values on screen, so printing waits
    // until the record is stored and no longer edited.
    if (EditState != esBrowse || KeyNo == 0 || !Sender)
        return;
    GetFormServices()->WGC_Navigate(nullptr,
        "app://FastReport?FReceiptType=" + ReceiptType + "&FrNo=" + std::to_string(Sender->property("Tag").toInt())
            + "&Action=" + HintOf(Sender) + "&FTBMain=" + TableName + "&FTBDetail=" + DetailTable
            + "&KeyField=" + KeyField + "&FieldDRNo=" + DetailLinkField + "&ID=" + std::to_string(KeyNo));
}

void TWEditorMDFm::RefreshFlowData()
{
    // Clearing also deletes the menu's own actions, and with them the connections that captured
    // the old items.
    PopupMenuFlow->clear();
    const std::string caption = FieldText(FunctionRow, "vTransName");
    if (KeyNo == 0 || caption.empty())
        return;
    // The master dataset is registered once, and its name is reused for later links until
    // FormClose takes it back.
    if (FlowDatasetName.isEmpty()) {
        bool registered = false;
        GuardedCheck(GetFormServices()->RegisterDataset(MasterDataset, FlowDatasetName, registered));
    }
    QAction* item = PopupMenuFlow->addAction(q(caption));
    // ApplinkDoAdd in the receiving editor reads these origin values; the key is fixed in the
    // text, so the menu must be rebuilt for each record.
    SetHint(item,
        "app://" + FieldText(FunctionRow, "vTransApplink") + "?Action=INSERT" + "&OriginType=" + ReceiptType
            + "&OriginKeyNo=" + std::to_string(KeyNo) + "&OriginDataset=" + FlowDatasetName.toStdString());
    connect(item, &QAction::triggered, this, [this, item] { GetFormServices()->WGC_Navigate(nullptr, HintOf(item)); });
    BtnFlow->show();
    if (PopupMenuFlow->actions().size() == 1)
        BtnFlow->setText(item->text());
}

void TWEditorMDFm::ApplinkDoAdd(const std::string& Params)
{
    std::string link = Params;
    // The parameters may arrive one per line: "OriginType=A" and "OriginKeyNo=5" on two lines
    // become "OriginType=A&OriginKeyNo=5".
    std::replace(link.begin(), link.end(), '\n', '&');
    const TAppLinkParams params(link);
    // Must be set before LoadOriginMain, which does nothing without an origin type.
    OriginType = params.Value("OriginType");
    CountControl = ExtStrToInt(params.Value("CountControl"));
    LoadOriginMain(params.Value("OriginDataset"));
    LoadOriginDetail(params.Value("OriginKeyNo"));
    BtnCopyClick();
}

void TWEditorMDFm::LoadOriginMain(const std::string& OriginDataset)
{
    if (OriginType.empty() || OriginDataset.empty())
        return;
    TDataSet* origin = nullptr;
    // The dataset is only borrowed from the origin's window. That window unregisters it on
    // closing, so the lookup may find nothing and the master page is then left as it is.
    if (GetFormServices()->GetDataset(q(OriginDataset), origin) == S_OK && origin && origin->active()
        && !origin->isEmpty())
        TClientUtils::ReadPanelData(TabSheetBase, origin, KeyField);
}

// Takes over no lines by default; an editor that can follow another document overrides this and
// finds them by the origin's key.
void TWEditorMDFm::LoadOriginDetail(const std::string&) { }

void TWEditorMDFm::FormClose()
{
    // The services are fetched before the inherited close, so that unregistering afterwards does
    // not have to ask for them.
    IServicesInterface* services = FlowDatasetName.isEmpty() ? nullptr : GetFormServices();
    TWEditorFlowFm::FormClose();
    DetailDataset.reset();
    if (services) {
        bool done = false;
        services->UnRegisterDataset(FlowDatasetName, done);
        FlowDatasetName.clear();
    }
}
