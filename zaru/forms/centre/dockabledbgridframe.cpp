/*
 * Shows a main grid and an optional detail grid that follows its current row, under a toolbar. The
 * constructor builds the widgets on empty data sources; PrepareDataset then supplies the main
 * dataset and the connection, which PrepareDatasetDetail needs, so that order matters. Each scroll
 * of the main dataset runs UpdateDetail with the parameters last given, which puts the current key
 * into the detail statement and queries again.
 */
#include "zaru/forms/centre/dockabledbgridframe.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/images/formimages.h"
#include "zaru/controls/images/imageindex.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/centre/contactitemaction.h"
#include "zaru/forms/centre/placeholders.h"
#include "zaru/forms/common/applinkparams.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TKVBDBGrid* frameGrid(QWidget* Parent, const char* Name, tarvix::dataset::DataSource* Source)
{
    auto* grid = new TKVBDBGrid(Parent);
    grid->setObjectName(Name);
    grid->SetReadOnly(true);
    grid->SetCtl3D(false);
    grid->SetDBOptions(grid->DBOptions() & ~dgEditing);
    grid->SetControlOptions(coTitleSort | coAutoFormat | coMenuSort | coMenuCopy | coMenuSetup);
    grid->SetDataSource(Source);
    return grid;
}

} // namespace

QIcon FrameImage(int Index)
{
    // The frame's own picture numbers: new, edit, delete, list, report, …, refresh.
    static const int kShared[] = {iiDocumentOpen, iiDocumentNew, iiDocumentProperties, iiEditDelete,
        iiXOfficeSpreadsheet, iiDocumentPrintPreview, iiEditFind, iiViewRefresh};
    // Numbers 0 to 7 go through the table, so 1 gives iiDocumentNew and 7 iiViewRefresh; any other
    // number, such as 8, is used directly as an index of the shared images.
    const int shared = Index >= 0 && Index < static_cast<int>(std::size(kShared)) ? kShared[Index] : Index;
    return GetImages24()->GetIcon(shared);
}

TDockableDBGridFrame::TDockableDBGridFrame(QWidget* Parent)
    : QWidget(Parent)
{
    resize(524, 258);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->setIconSize(QSize(24, 24));
    ToolButton1 = ToolBar->addSeparator();
    ToolButtonRefresh = ToolBar->addAction(FrameImage(7), "刷新");
    ToolButtonRefresh->setObjectName("ToolButtonRefresh");

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    DBGrid = frameGrid(Splitter1, "DBGrid", &DataSource);
    GridDetail = frameGrid(Splitter1, "GridDetail", &DataSourceDetail);
    // Stays hidden until PrepareDatasetDetail, so an item without a detail statement shows one
    // grid.
    GridDetail->hide();
    Splitter1->setStretchFactor(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Splitter1, 1);
    DBGrid->formLoaded();
    GridDetail->formLoaded();
}

TDockableDBGridFrame::~TDockableDBGridFrame()
{
    // The handler captures this frame, so a scroll after the frame is gone would call into freed
    // memory.
    if (FMainDataset)
        FMainDataset->afterScroll = nullptr;
    // The grids are child widgets and are destroyed after the frame's members, so they must let go
    // of the data sources first.
    DBGrid->SetDataSource(nullptr);
    GridDetail->SetDataSource(nullptr);
}

void TDockableDBGridFrame::PrepareDataset(IServicesInterface*, IConnection* Connection)
{
    FConnection = Connection;
    // A second call changes only the connection and keeps the dataset and its handler.
    if (!FMainDataset) {
        FMainDataset = Connection->NewClientDataSet(this);
        DataSource.setDataSet(FMainDataset);
        FMainDataset->afterScroll = [this](TDataSet&) { UpdateDetail(FParams); };
    }
}

void TDockableDBGridFrame::PrepareDatasetDetail()
{
    GridDetail->show();
    if (!FDetailDataset) {
        FDetailDataset = FConnection->NewClientDataSet(this);
        DataSourceDetail.setDataSet(FDetailDataset);
    }
}

QToolButton* TDockableDBGridFrame::CreateButton(
    const TContactItemAction& Action, std::function<void(QToolButton*)> Click)
{
    auto* button = new QToolButton(ToolBar);
    // TContactItem::EditProc finds the action by this name, so the prefix must stay the same in
    // both places.
    button->setObjectName(QString::fromStdString("BUTTON_" + Action.Name));
    button->setText(QString::fromStdString(Action.Caption));
    button->setIcon(FrameImage(Action.ImageIndex));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(button, &QToolButton::clicked, this, [button, Click = std::move(Click)] { Click(button); });
    // The buttons stand before the separator and "刷新", in the order they are made.
    ToolBar->insertWidget(ToolButton1, button);
    return button;
}

void TDockableDBGridFrame::UpdateDetail(const std::string& Params)
{
    // Kept even when there is no detail yet, because the scroll handler passes them on.
    FParams = Params;
    if (!FDetailDataset || !FConnection)
        return;
    FConnection->RefreshQuery(FDetailDataset, ReplaceParams(DetailCommand, Params, GetKeyFieldValue()));
}

std::string TDockableDBGridFrame::GetKeyFieldValue() const
{
    std::string value;
    if (FMainDataset && FMainDataset->active() && !FMainDataset->isEmpty())
        if (const tarvix::dataset::Field* key = FMainDataset->findField(KeyField))
            value = key->asString();
    // A missing row, column or value becomes "0", so a condition like "id=" plus the key stays
    // complete as "id=0".
    return value.empty() ? "0" : value;
}

std::string TDockableDBGridFrame::ReplaceParams(
    const std::string& DetailCommand, const std::string& Params, const std::string& KeyValue)
{
    // The key goes in before the parameters, so a parameter also called KeyField does not replace
    // it. Values are inserted without quotes, so the statement has to carry those a text column
    // needs.
    std::string sql = ReplacePlaceholderNoCase(DetailCommand, "KeyField", KeyValue);
    const TAppLinkParams params(Params, ';');
    for (const auto& [name, value] : params.Items())
        sql = ReplacePlaceholder(sql, name, value);
    return sql;
}
