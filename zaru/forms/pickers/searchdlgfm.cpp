/*
 * Shows a query one page at a time and lets the user filter it, mark rows and confirm. FPager
 * holds the query text and the paging state, which the paging bar works on too. A new filter runs
 * the whole chain of query, count, bar and page, while a page change only reloads the page. The
 * master dataset is created on the first refresh, so FormActivate has to run before the rows or
 * fields are used. The detail dataset is created on the first detail request.
 */
#include "zaru/forms/pickers/searchdlgfm.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/common/pagingbar.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using tarvix::dataset::Bookmark;

TPLAT_SearchDlgFm::TPLAT_SearchDlgFm(
    IConnection* Connection, const std::string& SQL, const std::string& KeyField, QWidget* Parent)
    : QDialog(Parent)
    , FConnection(Connection)
    , FPager(SQL, KeyField)
{
    setObjectName("PLAT_SearchDlgFm");
    setWindowTitle("查询");
    resize(1000, 620);

    GroupBox1 = new QGroupBox("条件", this);
    ComboBoxFields = new QComboBox(GroupBox1);
    ComboBoxFields->setObjectName("ComboBoxFields");
    EditValue = new QLineEdit(GroupBox1);
    EditValue->setObjectName("EditValue");
    auto* filter = new QHBoxLayout(GroupBox1);
    filter->addWidget(ComboBoxFields);
    filter->addWidget(EditValue, 1);

    PagingBar = new TPagingBar(FPager.Paging(), {false, true}, this);

    DBGrid = new TKVBDBGrid(this);
    DBGrid->setObjectName("DBGrid");
    // Multi-selection is what lets SelectedRows hold several marks for ChosenRows; editing is
    // removed because the rows are only there to be picked.
    DBGrid->SetDBOptions((DBGrid->DBOptions() & ~dgEditing) | dgMultiSelect);
    DBGrid->SetReadOnly(true);
    DBGrid->SetBKColor(clWhite);
    DBGrid->SetControlOptions(coTitleSort | coMenuFilter | coMenuSort | coMenuCopy);
    DBGrid->SetDataSource(&FMasterSource);
    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    GridDetail = new TKVBDBGrid(Panel2);
    GridDetail->setObjectName("GridDetail");
    GridDetail->SetReadOnly(true);
    GridDetail->SetBKColor(clWhite);
    GridDetail->setEnabled(false);
    GridDetail->SetDataSource(&FDetailSource);
    (new QVBoxLayout(Panel2))->addWidget(GridDetail);
    Panel2->setFixedWidth(320);
    // Being hidden also switches the detail logic off: RefreshDetail returns early until
    // ShowStPanels shows the panel.
    Panel2->hide();
    auto* grids = new QHBoxLayout;
    grids->addWidget(DBGrid, 1);
    grids->addWidget(Panel2);

    SpeedButtonOK = new QPushButton("确 定", this);
    SpeedButtonOK->setObjectName("SpeedButtonOK");
    SpeedButtonCancel = new QPushButton("取 消", this);
    SpeedButtonCancel->setObjectName("SpeedButtonCancel");
    BitBtnIgnore = new QPushButton("忽 略", this);
    BitBtnIgnore->setObjectName("BitBtnIgnore");
    BitBtnIgnore->hide();
    BitBtnAll = new QPushButton("全选", this);
    BitBtnAll->setObjectName("BitBtnAll");
    BitBtnAll->hide();
    BitBtnUnAll = new QPushButton("反选", this);
    BitBtnUnAll->setObjectName("BitBtnUnAll");
    BitBtnUnAll->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnAll);
    buttons->addWidget(BitBtnUnAll);
    buttons->addStretch();
    buttons->addWidget(BitBtnIgnore);
    buttons->addWidget(SpeedButtonOK);
    buttons->addWidget(SpeedButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(PagingBar);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);

    FColIni = TGlobal::GetInstance()->GetMemini("Col.ini");
    // Push buttons in a QDialog are auto-default unless told otherwise and would take Enter for
    // themselves; turning this off leaves the key to keyPressEvent.
    for (QPushButton* button : {SpeedButtonOK, SpeedButtonCancel, BitBtnIgnore, BitBtnAll, BitBtnUnAll})
        button->setAutoDefault(false);
    // The count is not queried again here, since changing the page leaves the filter as it was.
    connect(PagingBar, &TPagingBar::pageRequested, this, [this] {
        PagingBar->UpdateActions();
        RefreshPage();
    });
    connect(EditValue, &QLineEdit::returnPressed, this, &TPLAT_SearchDlgFm::RefreshData);
    connect(SpeedButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Closes with a result distinct from accept and reject, which runLookup passes on as 5.
    connect(BitBtnIgnore, &QPushButton::clicked, this, [this] { done(mrIgnoreResult); });
    connect(BitBtnAll, &QPushButton::clicked, this, &TPLAT_SearchDlgFm::BitBtnAllClick);
    connect(BitBtnUnAll, &QPushButton::clicked, this, &TPLAT_SearchDlgFm::BitBtnUnAllClick);
    DBGrid->OnDblClick = [this](QObject*) { accept(); };
    DBGrid->OnCellClick = [this](TColumn*) { RefreshDetail(); };
}

// The order matters. The data sources are members and die before the QDialog base deletes the
// child grids, so the grids must let go of them first. The sources in turn drop the datasets
// before these are deleted. FDetail may still be null, which delete accepts.
TPLAT_SearchDlgFm::~TPLAT_SearchDlgFm()
{
    DBGrid->SetDataSource(nullptr);
    GridDetail->SetDataSource(nullptr);
    FMasterSource.setDataSet(nullptr);
    FDetailSource.setDataSet(nullptr);
    delete FMaster;
    delete FDetail;
}

void TPLAT_SearchDlgFm::ShowStPanels(const std::string& DetailSQL, const std::string& DetailLinkField)
{
    FDetailSQL = DetailSQL;
    FDetailLinkField = DetailLinkField;
    Panel2->show();
}

void TPLAT_SearchDlgFm::ShowIgnore()
{
    BitBtnIgnore->show();
}

void TPLAT_SearchDlgFm::FormActivate()
{
    // Comes first because the field list below is read from the opened dataset. On the first call
    // the combo box is still empty, which does no harm: with a blank value SetFilter ignores the
    // field name.
    RefreshData();
    ComboBoxFields->clear();
    for (std::size_t i = 0; i < FMaster->fieldCount(); ++i)
        ComboBoxFields->addItem(QString::fromStdString(FMaster->field(i).fieldName()));
    ComboBoxFields->setCurrentIndex(0);
}

// Runs on activation and on Enter in the filter edit. SetFilter must come first, because both the
// count and the page use the query it builds and it sends paging back to the start. The count
// precedes UpdateActions so that the bar works from the new total.
void TPLAT_SearchDlgFm::RefreshData()
{
    if (!FMaster) {
        FMaster = FConnection->NewClientDataSet(nullptr);
        FMasterSource.setDataSet(FMaster);
    }
    FPager.SetFilter(ComboBoxFields->currentText().toStdString(), EditValue->text().toStdString());
    FMaster->close();
    RefreshCount();
    PagingBar->UpdateActions();
    RefreshPage();
}

void TPLAT_SearchDlgFm::RefreshCount()
{
    // A dataset of its own, freed on return, keeps the count result out of the master dataset and
    // its grid.
    std::unique_ptr<TClientDataSet> count(FConnection->NewClientDataSet(nullptr));
    FConnection->RefreshQuery(count.get(), FPager.CountSQL());
    count->first();
    // The count column has no alias, so it is read by position. The total has to be stored before
    // TakeCount and ShowCount use it.
    FPager.Paging().RecordTotalRef() = count->isEmpty() ? 0 : count->field(0).asInteger();
    FPager.Paging().TakeCount();
    PagingBar->ShowCount();
}

void TPLAT_SearchDlgFm::RefreshPage()
{
    // The marks are bookmarks into the page being replaced, so they are dropped before the new one
    // loads. A choice therefore never spans two pages.
    DBGrid->SelectedRows().Clear();
    if (FConnection->OpenPageQuery(
            FMaster, FPager.Query(), FPager.KeyField(), "", FPager.Paging().StartID(), TLookupPager::kPageSize))
        ApplyColumnWidths();
}

void TPLAT_SearchDlgFm::ApplyColumnWidths()
{
    const int count = static_cast<int>(FMaster->fieldCount());
    const int width = TLookupPager::DefaultWidth(DBGrid->viewport()->width(), count);
    for (int i = 0; i < count; ++i) {
        tarvix::dataset::Field& field = FMaster->field(static_cast<std::size_t>(i));
        // Col.ini may override the shared default for each field. A width of 0 hides the field,
        // and any other value shows it again, so the method can be repeated after each page and on
        // show.
        const int wanted = TLookupPager::ColumnWidth(FColIni, field.fieldName(), width);
        field.setVisible(wanted != 0);
        // The grid may have no column for the field, hence the null test.
        if (TColumn* column = DBGrid->Columns().LastOfField(QString::fromStdString(field.fieldName())))
            column->SetWidth(wanted);
    }
}

void TPLAT_SearchDlgFm::RefreshDetail()
{
    // isHidden reports the panel's own hidden flag, not whether the dialog is on screen, so the
    // test means "detail variant or not".
    if (Panel2->isHidden() || !FMaster || FMaster->isEmpty())
        return;
    if (!FDetail) {
        FDetail = FConnection->NewClientDataSet(nullptr);
        FDetailSource.setDataSet(FDetail);
    }
    // The caller's detail SQL becomes a derived table, so the link field must be among its result
    // columns. The master's key value is compared as quoted text, and KeyField must be a column of
    // the master query too.
    FConnection->RefreshQuery(FDetail,
        "Select * From (" + FDetailSQL + ") d Where " + FDetailLinkField + "="
            + tarvix::text::quoted(FMaster->fieldByName(FPager.KeyField()).asString()));
    // The first detail column is not shown, so the detail SQL should not put there what the user
    // needs to see.
    if (FDetail->fieldCount() > 0)
        FDetail->field(0).setVisible(false);
}

std::vector<Bookmark> TPLAT_SearchDlgFm::ChosenRows()
{
    TBookmarkList& marked = DBGrid->SelectedRows();
    // Marking the current row gives callers one path for both cases, but it changes the grid's
    // selection as a side effect. With an empty dataset and no marks the result is empty.
    if (marked.Count() == 0 && FMaster && !FMaster->isEmpty())
        marked.SetCurrentRowSelected(true);
    std::vector<Bookmark> rows;
    for (int i = 0; i < marked.Count(); ++i)
        rows.push_back(marked.Items(i));
    return rows;
}

void TPLAT_SearchDlgFm::BitBtnAllClick()
{
    if (!FMaster || FMaster->isEmpty())
        return;
    const Bookmark current = FMaster->bookmark();
    // The dataset holds just the loaded page, so at most twenty rows are marked. Walking it moves
    // the current row, which is why the bookmark is taken before and restored after.
    for (FMaster->first(); !FMaster->eof(); FMaster->next())
        DBGrid->SelectedRows().Select(FMaster->bookmark(), true);
    FMaster->gotoBookmark(current);
}

void TPLAT_SearchDlgFm::BitBtnUnAllClick()
{
    if (!FMaster || FMaster->isEmpty())
        return;
    const Bookmark current = FMaster->bookmark();
    TBookmarkList& marked = DBGrid->SelectedRows();
    // Each row is visited once and its old mark read just before it is flipped: with rows 1 and 3
    // of four marked, rows 2 and 4 end up marked.
    for (FMaster->first(); !FMaster->eof(); FMaster->next())
        marked.Select(FMaster->bookmark(), !marked.Contains(FMaster->bookmark()));
    FMaster->gotoBookmark(current);
}

void TPLAT_SearchDlgFm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The page came before the dialog had its size: the default widths follow the grid as shown.
    if (FMaster && FMaster->active())
        ApplyColumnWidths();
}

void TPLAT_SearchDlgFm::keyPressEvent(QKeyEvent* Event)
{
    // Enter in the filter or the page edit is theirs; anywhere else it confirms.
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        if (!EditValue->hasFocus() && !PagingBar->EditPage->hasFocus())
            accept();
        // Enter stops here even when an edit has the focus, so the QDialog handler never sees it
        // and cannot press a default button.
        return;
    }
    // Other keys keep their usual meaning; Escape rejects the dialog, which runLookup reports as
    // 2.
    QDialog::keyPressEvent(Event);
}
