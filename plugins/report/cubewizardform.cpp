/*
 * Shows the five wizard pages in a dialog and carries values between their widgets and a
 * WizardModel, which holds the rules and the cube. NextClick has CommitPage write the current page
 * into the model and moves on only if nothing was refused; PriorClick goes back without writing.
 * Arriving at page 1 refills that page and the later ones from the cube, so the view must be
 * committed first. ApplinkInit starts a new report or loads a stored one, and Finish saves it and
 * accepts the dialog, which DoShowModal reports as mrOk.
 */
#include "plugins/report/cubewizardform.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/streamstrings.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"
#include "plugins/report/cube/reportstore.h"
#include "plugins/report/reportmanclient.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Used both to fill the list and to refresh its dictionary entry after a script has run, so the
// two must stay the same query.
constexpr const char* kViewsSQL = " select Name from sysobjects where xtype='V' and name like 'View_SQLCube_%' ";
// Each row arrives as one text, "name=link|key". That text is what the combo shows, what the saved
// relation is matched against and what Finish passes to RelationText, so a change of format here
// reaches stored descriptions.
constexpr const char* kRelationsSQL = " Select vRelationName+'='+vApplink + '|' + vKeyField  From Sys_ReportRelation ";
const char* const kPageCaptions[] = {"选择视图", "字段属性", "界面样式", "表格样式", "保存报表"};

// Name is the key by which the cells are read and written elsewhere in the form, so renaming a
// column means changing those calls too; Caption is only the heading.
struct TFieldColumn {
    const char* Name;
    const char* Caption;
    int Width;
};
const TFieldColumn kFieldColumns[] = {
    {"A0", "", 12},
    {"FieldName", "字段名称", 110},
    {"Caption", "字段标题", 110},
    {"LinkedRS", "关联记录集", 80},
    {"ShowInStatistics", "在统计结果中显示", 110},
    {"ShowInDetail", "在明细列表中显示", 110},
    {"AppLink", "AppLink", 150},
};

// The list starts empty; the check boxes belong to the items that Fill puts in.
QListWidget* CheckList(const QString& Name, QWidget* Parent)
{
    auto* list = new QListWidget(Parent);
    list->setObjectName(Name);
    return list;
}

void Fill(QListWidget* List, const std::vector<WizardModel::TOffer>& Offers)
{
    List->clear();
    for (const WizardModel::TOffer& offer : Offers) {
        // Passing the list as parent appends the item and makes the list its owner, so clear()
        // deletes it on the next fill.
        auto* item = new QListWidgetItem(QString::fromStdString(offer.Text), List);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(offer.Ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// Answers the texts of the ticked items in list order. The text is all that goes back to the
// model, so it has to be exactly the text that was offered.
std::vector<std::string> Ticked(const QListWidget* List)
{
    std::vector<std::string> ticked;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->checkState() == Qt::Checked)
            ticked.push_back(List->item(i)->text().toStdString());
    return ticked;
}

// Adding Content to the layout makes the box its parent, whatever parent it was created with.
QGroupBox* Titled(const QString& Title, QWidget* Content, QWidget* Parent)
{
    auto* box = new QGroupBox(Title, Parent);
    (new QVBoxLayout(box))->addWidget(Content);
    return box;
}

// Selects an exact match only; if the text is not in the list, the combo keeps its present choice.
// Callers that want no choice in that case must set index -1 beforehand.
void Choose(QComboBox* Combo, const std::string& Text)
{
    const int at = Combo->findText(QString::fromStdString(Text));
    if (at >= 0)
        Combo->setCurrentIndex(at);
}

} // namespace

TCubeWizardForm::TCubeWizardForm(QWidget* Parent)
    : QDialog(Parent)
    , FConnection(PlugInClient<TReportManClient>().GetClientConnection())
{
    resize(720, 500);
    // The source works on the bare connection pointer and the model on the bare source pointer, so
    // they are created in this order and each must outlive the one built on it.
    FSource = std::make_unique<ConnectionCubeSource>(FConnection.get(), LoggedInCubeUser());
    FModel = std::make_unique<WizardModel>(FSource.get());

    auto* layout = new QVBoxLayout(this);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName("PageControl");
    // The order of these calls sets the page numbers that ShowPage, CommitPage and kPageCaptions
    // count on.
    PageControl->addWidget(BuildViewPage());
    PageControl->addWidget(BuildFieldPage());
    PageControl->addWidget(BuildStylePage());
    PageControl->addWidget(BuildTablePage());
    PageControl->addWidget(BuildSavePage());
    layout->addWidget(PageControl, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtnPrior = new QPushButton("上一步", this);
    BitBtnPrior->setObjectName("BitBtnPrior");
    BitBtnNext = new QPushButton("下一步", this);
    BitBtnNext->setObjectName("BitBtnNext");
    BitBtnNext->setDefault(true);
    BitBtnCancel = new QPushButton("取消", this);
    BitBtnCancel->setObjectName("BitBtnCancel");
    buttons->addWidget(BitBtnPrior);
    buttons->addWidget(BitBtnNext);
    buttons->addWidget(BitBtnCancel);
    layout->addLayout(buttons);
    connect(BitBtnPrior, &QPushButton::clicked, this, &TCubeWizardForm::PriorClick);
    connect(BitBtnNext, &QPushButton::clicked, this, &TCubeWizardForm::NextClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FillViews();
    TStringList relations;
    TClientUtils::SetItemsBySQL("Report", "ComboRelation", kRelationsSQL, relations, false);
    for (std::size_t i = 0; i < relations.count(); ++i)
        ComboRelation->addItem(QString::fromStdString(relations[i]));
    // A combo selects its first item by itself when filled. Without this a report would be given a
    // relation nobody chose.
    ComboRelation->setCurrentIndex(-1);
    ShowPage(0);
}

// The grid is a child widget and is deleted only by the base class destructor, after the members,
// including the data source, are gone. It is detached here so that it does not hold a pointer to a
// destroyed source.
TCubeWizardForm::~TCubeWizardForm()
{
    if (ScriptGrid)
        ScriptGrid->SetDataSource(nullptr);
}

QWidget* TCubeWizardForm::BuildViewPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("视图", page));
    ComboBoxExistViews = new QComboBox(page);
    ComboBoxExistViews->setObjectName("ComboBoxExistViews");
    ComboBoxExistViews->setMaxVisibleItems(20);
    row->addWidget(ComboBoxExistViews, 1);
    SpeedButtonExec = new QPushButton("执行脚本！", page);
    SpeedButtonExec->setObjectName("SpeedButtonExec");
    row->addWidget(SpeedButtonExec);
    layout->addLayout(row);
    ScriptPages = new QTabWidget(page);
    ScriptPages->setObjectName("ScriptPages");
    MemoSQL = new QPlainTextEdit;
    MemoSQL->setObjectName("MemoSQL");
    ScriptPages->addTab(MemoSQL, "SQL脚本");
    ScriptGrid = new TKVBDBGrid;
    ScriptGrid->setObjectName("ScriptGrid");
    // The data tab only displays the result of a query, so editing is taken out of the grid's
    // options and the others are left as they are.
    ScriptGrid->SetDBOptions(ScriptGrid->DBOptions() & ~dgEditing);
    ScriptPages->addTab(ScriptGrid, "数据");
    layout->addWidget(ScriptPages, 1);
    connect(SpeedButtonExec, &QPushButton::clicked, this, &TCubeWizardForm::ExecuteScript);
    return page;
}

QWidget* TCubeWizardForm::BuildFieldPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    KVBStringGrid = new TKVBStringGrid(page);
    KVBStringGrid->setObjectName("KVBStringGrid");
    const int count = static_cast<int>(std::size(kFieldColumns));
    // Adds only the columns the grid lacks, because it may come with some of its own.
    while (KVBStringGrid->GridCols().Count() < count)
        KVBStringGrid->GridCols().Add();
    for (int i = 0; i < count; ++i) {
        TGridCol* column = KVBStringGrid->GridCols()[i];
        column->SetColName(kFieldColumns[i].Name);
        column->SetCaption(kFieldColumns[i].Caption);
        column->SetAlignment(TAlignment::taLeftJustify);
        KVBStringGrid->SetColumnWidth(i, kFieldColumns[i].Width);
    }
    // The flags change by a click on them; the name is the view's.
    for (const char* name : {"FieldName", "ShowInStatistics", "ShowInDetail"})
        KVBStringGrid->GridCols()[KVBStringGrid->ColByName(name)]->SetReadOnly(true);
    KVBStringGrid->SetPassReadonly(false);
    // Row 0 holds the headings and row 1 is an empty data row until FillFieldPage sets the real
    // number.
    KVBStringGrid->SetRowCount(2);
    KVBStringGrid->OnClick = [this](QObject*) { FieldGridClick(); };
    layout->addWidget(KVBStringGrid);
    return page;
}

QWidget* TCubeWizardForm::BuildStylePage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    CheckListBoxFilter = CheckList("CheckListBoxFilter", page);
    CheckListBoxControl = CheckList("CheckListBoxControl", page);
    CheckListBoxGroup = CheckList("CheckListBoxGroup", page);
    layout->addWidget(Titled("过滤条件", CheckListBoxFilter, page));
    layout->addWidget(Titled("控制", CheckListBoxControl, page));
    layout->addWidget(Titled("分解视图", CheckListBoxGroup, page));
    return page;
}

QWidget* TCubeWizardForm::BuildTablePage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    CheckListBoxMainDemension = CheckList("CheckListBoxMainDemension", page);
    layout->addWidget(Titled("主维", CheckListBoxMainDemension, page), 1);

    auto* cross = new QWidget(page);
    auto* grid = new QGridLayout(cross);
    ListBoxCrossField = new QListWidget(cross);
    ListBoxCrossField->setObjectName("ListBoxCrossField");
    // Several entries can be selected at once, and DeleteCrossColumns removes them together.
    ListBoxCrossField->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BitBtnDel = new QPushButton("删除", cross);
    BitBtnDel->setObjectName("BitBtnDel");
    grid->addWidget(new QLabel("已创建列", cross), 0, 0);
    grid->addWidget(ListBoxCrossField, 1, 0, 1, 4);
    grid->addWidget(BitBtnDel, 2, 3);
    ComboBoxMeasureMents = new QComboBox(cross);
    ComboBoxMeasureMents->setObjectName("ComboBoxMeasureMents");
    ComboBoxDimension = new QComboBox(cross);
    ComboBoxDimension->setObjectName("ComboBoxDimension");
    ComboBoxDateType = new QComboBox(cross);
    ComboBoxDateType->setObjectName("ComboBoxDateType");
    // The chosen text itself is passed to CrossEntry, so these words are data as well as labels.
    ComboBoxDateType->addItems({"按日", "按周", "按月", "按年月", "按季", "按年"});
    ComboBoxDateType->setCurrentText("按日");
    ComboBoxDateType->setEnabled(false);
    BitBtnAdd = new QPushButton("添加", cross);
    BitBtnAdd->setObjectName("BitBtnAdd");
    grid->addWidget(new QLabel("度量值", cross), 3, 0);
    grid->addWidget(ComboBoxMeasureMents, 3, 1, 1, 3);
    grid->addWidget(new QLabel("维度", cross), 4, 0);
    grid->addWidget(ComboBoxDimension, 4, 1, 1, 3);
    grid->addWidget(new QLabel("分组", cross), 5, 0);
    grid->addWidget(ComboBoxDateType, 5, 1, 1, 2);
    grid->addWidget(BitBtnAdd, 5, 3);
    layout->addWidget(cross, 1);

    // Each dimension item carries its IsDate flag as user data. The period combo is enabled only
    // for a date, and AddCrossColumn later reads that enabled state as the flag. With no dimension
    // selected the data is invalid and counts as false.
    connect(ComboBoxDimension, &QComboBox::currentIndexChanged, this,
        [this] { ComboBoxDateType->setEnabled(ComboBoxDimension->currentData().toBool()); });
    connect(BitBtnAdd, &QPushButton::clicked, this, &TCubeWizardForm::AddCrossColumn);
    connect(BitBtnDel, &QPushButton::clicked, this, &TCubeWizardForm::DeleteCrossColumns);
    return page;
}

QWidget* TCubeWizardForm::BuildSavePage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    EditCubeName = new QLineEdit(page);
    EditCubeName->setObjectName("EditCubeName");
    ComboKeyField = new QComboBox(page);
    ComboKeyField->setObjectName("ComboKeyField");
    ComboRelation = new QComboBox(page);
    ComboRelation->setObjectName("ComboRelation");
    btnClear = new QPushButton("清 除", page);
    btnClear->setObjectName("btnClear");
    grid->addWidget(new QLabel("名称", page), 0, 0);
    grid->addWidget(EditCubeName, 0, 1, 1, 2);
    grid->addWidget(new QLabel("关键字", page), 1, 0);
    grid->addWidget(ComboKeyField, 1, 1, 1, 2);
    grid->addWidget(new QLabel("关联", page), 2, 0);
    grid->addWidget(ComboRelation, 2, 1);
    grid->addWidget(btnClear, 2, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    connect(btnClear, &QPushButton::clicked, this, &TCubeWizardForm::ClearRelation);
    return page;
}

HRESULT TCubeWizardForm::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<IWGCFormInterface>(this, iid, obj);
}

// Throws instead of answering null. The calls in this form stand inside try blocks that show the
// message, and new ones should do the same.
IConnection* TCubeWizardForm::Connection()
{
    if (!FConnection)
        throw std::runtime_error("报表向导没有数据库连接");
    return FConnection.get();
}

void TCubeWizardForm::FillViews()
{
    // The choice is kept by text, since positions can shift when views are added. If the view is
    // gone, findText answers -1 and nothing is selected.
    const QString chosen = ComboBoxExistViews->currentText();
    TStringList views;
    TClientUtils::SetItemsBySQL("Report", "ComboboxExistViews", kViewsSQL, views, false);
    ComboBoxExistViews->clear();
    for (std::size_t i = 0; i < views.count(); ++i)
        ComboBoxExistViews->addItem(QString::fromStdString(views[i]));
    ComboBoxExistViews->setCurrentIndex(ComboBoxExistViews->findText(chosen));
}

// Prepares the form for a new or a stored report. Handled is set to false for parameters that
// cannot be understood and for a report that cannot be loaded; otherwise it keeps the caller's
// value.
void TCubeWizardForm::ApplinkInit(TObject*, const char* Params, bool& Handled)
{
    const std::optional<TWizardStart> start = WizardModel::ParseParams(Params ? Params : "");
    if (!start) {
        // Neither a new nor a stored report: there is nothing to show.
        Handled = false;
        return;
    }
    // A fresh model drops whatever an earlier start left behind; the source is kept, as it depends
    // only on the connection.
    FModel = std::make_unique<WizardModel>(FSource.get());
    if (start->Action != TWizardStart::TAction::Edit)
        return;
    try {
        std::string owner;
        TStream stream;
        Connection()->LoadFromFileBase(owner, start->CubeName, stream);
        // A missing report and an empty one look the same here, so both end in the message below.
        if (stream.size() == 0)
            throw std::runtime_error("报表“" + start->CubeName + "”不存在或没有内容");
        std::string allowed, description;
        bool share = false;
        Connection()->GetDataRight(
            "Sys_FileBase", "vFileName+vExt", start->CubeName, owner, share, allowed, description);
        // The cube must be read from the beginning, wherever loading left the stream's position.
        stream.seek(0);
        FModel->Cube().LoadFromStream(stream);
        // Set only once the cube has loaded, so a stream that fails to load does not leave the
        // model in editing mode.
        FModel->Editing = true;
        FModel->CubeName = ReportStore::WithoutExt(start->CubeName);
        FModel->TakeDescription(description);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        Handled = false;
        return;
    }
    EditCubeName->setText(QString::fromStdString(FModel->CubeName));
    // An edit is saved under the name it was opened with, so the field shows that name but cannot
    // be changed.
    EditCubeName->setEnabled(false);
    if (!FModel->Cube().ViewName.empty())
        Choose(ComboBoxExistViews, FModel->Cube().ViewName);
}

// Only accept() gives mrOk, and Finish calls it after a successful save. Cancel and Do_Close both
// leave the result as rejected and give mrCancel.
std::int32_t TCubeWizardForm::DoShowModal()
{
    ShowModal(this);
    return result() == QDialog::Accepted ? mrOk : mrCancel;
}

void TCubeWizardForm::Do_Close()
{
    done(0);
}

int TCubeWizardForm::PageIndex() const
{
    return PageControl->currentIndex();
}

// Index is not checked here: NextClick and PriorClick keep it between 0 and 4. The later pages are
// not filled when they are shown, because FillFieldPage has already done it on arrival at page 1.
// Going back from page 2 to page 1 therefore also resets ticks that were not yet committed.
void TCubeWizardForm::ShowPage(int Index)
{
    PageControl->setCurrentIndex(Index);
    setWindowTitle(QString("报表创建向导 _  ") + kPageCaptions[Index]);
    BitBtnPrior->setVisible(Index >= 1);
    BitBtnNext->setText(Index == WizardModel::kPageCount - 1 ? "完成" : "下一步");
    if (Index == 1)
        FillFieldPage();
}

void TCubeWizardForm::NextClick()
{
    const int page = PageIndex();
    if (page == WizardModel::kPageCount - 1) {
        Finish();
        return;
    }
    if (CommitPage(page))
        ShowPage(page + 1);
}

void TCubeWizardForm::PriorClick()
{
    if (PageIndex() > 0)
        ShowPage(PageIndex() - 1);
}

// Writes one page into the model and answers whether the wizard may leave it. A refusal or an
// exception is shown to the user and the page stays, so the input can be corrected.
bool TCubeWizardForm::CommitPage(int Index)
{
    switch (Index) {
    case 0: {
        const std::string view = ComboBoxExistViews->currentText().toStdString();
        if (const std::string refusal = WizardModel::CheckView(view); !refusal.empty()) {
            ShowMessage(refusal);
            return false;
        }
        try {
            FModel->CommitView(view);
        } catch (const std::exception& e) {
            MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
            return false;
        }
        return true;
    }
    case 1: {
        std::vector<WizardModel::TFieldRow> rows;
        // Row 0 is the heading. A view without fields still has its one blank row, which is passed
        // on with empty texts.
        for (int r = 1; r < KVBStringGrid->RowCount(); ++r) {
            const auto cell = [&](const char* name) {
                QString text;
                KVBStringGrid->GetCellValS(r, name, text);
                return text.toStdString();
            };
            // The values are assigned by position, so their order must follow the members of
            // TFieldRow.
            rows.push_back({cell("FieldName"), cell("Caption"), cell("LinkedRS"), cell("ShowInStatistics"),
                cell("ShowInDetail"), cell("AppLink")});
        }
        FModel->CommitFieldRows(rows);
        return true;
    }
    case 2:
        FModel->CommitStyle(Ticked(CheckListBoxFilter), Ticked(CheckListBoxControl), Ticked(CheckListBoxGroup));
        return true;
    case 3: {
        std::vector<std::string> cross;
        for (int i = 0; i < ListBoxCrossField->count(); ++i)
            cross.push_back(ListBoxCrossField->item(i)->text().toStdString());
        if (const std::string refusal = FModel->CommitTable(Ticked(CheckListBoxMainDemension), cross);
            !refusal.empty()) {
            ShowMessage(refusal);
            return false;
        }
        return true;
    }
    }
    return true;
}

// Loads page 1 and everything offered on pages 2 to 4 from the committed cube. Without a view
// there is nothing to offer, and the widgets stay as they are.
void TCubeWizardForm::FillFieldPage()
{
    const TDataCube& cube = FModel->Cube();
    if (cube.ViewName.empty())
        return;
    try {
        ComboKeyField->clear();
        for (const TDataCubeField& f : cube.Fields)
            ComboKeyField->addItem(QString::fromStdString(f.FieldName));
        ComboKeyField->setCurrentIndex(-1);
        const std::vector<WizardModel::TFieldRow> rows = FModel->FieldRows();
        // Five fields need six rows, one of them for the headings; with no fields the grid still
        // keeps two.
        KVBStringGrid->SetRowCount(std::max(2, static_cast<int>(rows.size()) + 1));
        // Cells are blanked first, since the grid may still hold values from the view chosen
        // before.
        for (int r = 1; r < KVBStringGrid->RowCount(); ++r)
            for (const TFieldColumn& column : kFieldColumns)
                KVBStringGrid->SetCellValS(r, column.Name, "");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            const WizardModel::TFieldRow& row = rows[i];
            KVBStringGrid->SetCellValS(r, "FieldName", QString::fromStdString(row.FieldName));
            KVBStringGrid->SetCellValS(r, "Caption", QString::fromStdString(row.Caption));
            KVBStringGrid->SetCellValS(r, "LinkedRS", QString::fromStdString(row.LinkedRS));
            KVBStringGrid->SetCellValS(r, "ShowInStatistics", QString::fromStdString(row.ShowInStatistics));
            KVBStringGrid->SetCellValS(r, "ShowInDetail", QString::fromStdString(row.ShowInDetail));
            KVBStringGrid->SetCellValS(r, "AppLink", QString::fromStdString(row.AppLink));
        }
        Fill(CheckListBoxFilter, FModel->FilterOffers());
        Fill(CheckListBoxControl, FModel->ControlOffers());
        Fill(CheckListBoxGroup, FModel->GroupOffers());
        Fill(CheckListBoxMainDemension, FModel->MainDimensionOffers());
        ListBoxCrossField->clear();
        for (const std::string& entry : cube.CrossColumns)
            ListBoxCrossField->addItem(QString::fromStdString(entry));
        ComboBoxMeasureMents->clear();
        for (const std::string& m : FModel->MeasureOffers())
            ComboBoxMeasureMents->addItem(QString::fromStdString(m));
        ComboBoxDimension->clear();
        for (const WizardModel::TDimensionOffer& d : FModel->DimensionOffers())
            ComboBoxDimension->addItem(QString::fromStdString(d.Name), d.IsDate);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
    // ComboKeyField was cleared above, so without a saved key it stays unselected. ComboRelation
    // is not refilled here: for a report without a saved relation the user's choice survives,
    // while a saved one that is still listed is selected again.
    Choose(ComboKeyField, FModel->SavedKeyField);
    Choose(ComboRelation, FModel->SavedRelation);
}

// Flips a flag in the grid only; the model learns of it when CommitPage reads the rows. Clicks on
// the headings or on other columns do nothing, and a flag that is not kOn, even an empty one,
// becomes kOn.
void TCubeWizardForm::FieldGridClick()
{
    const int row = KVBStringGrid->Row();
    const int col = KVBStringGrid->Col();
    if (row < 1 || col < 0 || col >= KVBStringGrid->GridCols().Count())
        return;
    const QString name = KVBStringGrid->GridCols()[col]->ColName();
    if (name != "ShowInStatistics" && name != "ShowInDetail")
        return;
    QString flag;
    KVBStringGrid->GetCellValS(row, name, flag);
    KVBStringGrid->SetCellValS(row, name, QString::fromStdString(WizardModel::Toggled(flag.toStdString())));
}

void TCubeWizardForm::AddCrossColumn()
{
    const std::string measure = ComboBoxMeasureMents->currentText().toStdString();
    const std::string dimension = ComboBoxDimension->currentText().toStdString();
    const bool date = ComboBoxDateType->isEnabled();
    const std::string period = ComboBoxDateType->currentText().toStdString();
    // An incomplete choice is ignored without a message. The period matters only for a date
    // dimension, so it may be empty otherwise.
    if (measure.empty() || dimension.empty() || (date && period.empty()))
        return;
    std::vector<std::string> entries;
    for (int i = 0; i < ListBoxCrossField->count(); ++i)
        entries.push_back(ListBoxCrossField->item(i)->text().toStdString());
    if (const std::string refusal = WizardModel::CheckCrossEntry(entries, measure); !refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    // The entry exists only in the list for now; leaving page 3 passes the whole list to
    // CommitTable.
    ListBoxCrossField->addItem(QString::fromStdString(WizardModel::CrossEntry(measure, dimension, date, period)));
}

void TCubeWizardForm::DeleteCrossColumns()
{
    // Deleting an item also takes it out of its list. selectedItems() answers a separate list of
    // pointers, so the deletions do not disturb the loop.
    qDeleteAll(ListBoxCrossField->selectedItems());
}

// Both are cleared because the relation text needs both; index -1 makes their current text empty,
// and the report is then saved without a relation.
void TCubeWizardForm::ClearRelation()
{
    ComboKeyField->setCurrentIndex(-1);
    ComboRelation->setCurrentIndex(-1);
}

void TCubeWizardForm::ExecuteScript()
{
    const QString script = MemoSQL->toPlainText();
    // Only the first word decides: "  select * from T" is shown in the grid, while a script that
    // opens with anything else, such as WITH or a comment, is executed without showing rows.
    const bool select = script.trimmed().left(6).compare("SELECT", Qt::CaseInsensitive) == 0;
    try {
        if (!select) {
            Connection()->ExecSQL(script.toStdString());
            // A view the script made belongs in the list of views.
            TGlobal::GetInstance()->RefreshDictDataset("Dic.Report.ComboboxExistViews", kViewsSQL);
            FillViews();
            ShowMessage("执行成功！");
            return;
        }
        // The dataset and its source are created on the first SELECT and reused afterwards, so the
        // grid is bound only once.
        if (!FScriptData) {
            FScriptData.reset(Connection()->NewClientDataSet(nullptr));
            FScriptSource = std::make_unique<tarvix::dataset::DataSource>(FScriptData.get());
            ScriptGrid->SetDataSource(FScriptSource.get());
        }
        Connection()->RefreshQuery(FScriptData.get(), script.toStdString());
        // Reached only when the query succeeded; after an error the script stays in front.
        ScriptPages->setCurrentIndex(1);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
}

void TCubeWizardForm::Finish()
{
    const std::string name(tarvix::text::trimmed(EditCubeName->text().toStdString()));
    if (name.empty()) {
        ShowMessage("报表名称不能为空");
        return;
    }
    try {
        ReportStore store(Connection());
        // Only a new report can clash with a stored one; an edited report is expected to exist
        // under its own name.
        if (!FModel->Editing && store.Exists(name)) {
            ShowMessage("报表名称重复，请重新输入");
            EditCubeName->setFocus();
            return;
        }
        FModel->Save(store, name, TGlobal::GetInstance()->UserName,
            WizardModel::RelationText(
                ComboRelation->currentText().toStdString(), ComboKeyField->currentText().toStdString()));
    } catch (const EReportNameError& e) {
        // A refused name is the user's to correct, so it gets a plain message and the focus goes
        // back to the name. Other failures fall to the general handler below, and in both cases
        // the dialog stays open with its input.
        ShowMessage(e.what());
        EditCubeName->setFocus();
        return;
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        return;
    }
    accept();
}
