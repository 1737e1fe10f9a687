/*
 * Loads a cube definition, runs its summary query into a grid and lets the user narrow, break down
 * and chart the result. LoadDefinition fills FCube, whose callbacks create the filter lists,
 * decomposition grids and tool bar controls; a changed tick or control goes through
 * FCube.OnRefresh to RefreshSummary. GetWhereClause joins the fragments of the filter and control
 * frames. A click on a summary cell fills the decompositions and the chart, and a double click
 * opens the rows behind it on the detail page. Clicks and changes run inside Guarded, which shows
 * an error as a message.
 */
#include "plugins/report/sqlcubebasefm.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/pathresolver.h"
#include "plugins/report/controlframe.h"
#include "plugins/report/cube/wherefragments.h"
#include "plugins/report/cubechart.h"
#include "plugins/report/dbgridframe.h"
#include "plugins/report/listframe.h"
#include "plugins/report/reportmanclient.h"
#include "plugins/report/sizepanel.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/recordview/kvbdatawebbrowser.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kToolBarHeight = 44;
constexpr int kToolTop = 10;

std::string DictionaryCaption(const std::string& FieldName)
{
    // The try covers GetInstance as well as the lookup, so a failure in either does not stop a
    // definition from loading.
    try {
        return TDataEnvironment::GetInstance()->GetTitleCaption(FieldName);
    } catch (const std::exception&) {
        return FieldName; // without a dictionary a column keeps its name
    }
}

void RemoveDataEditing(TKVBDBGrid* Grid)
{
    // Takes away the one option bit and leaves the grid's other options as they are.
    Grid->SetDBOptions(Grid->DBOptions() & ~dgEditing);
}

} // namespace

TSQLCube_BaseFm::TSQLCube_BaseFm(QWidget* Parent)
    : QWidget(Parent)
{
    setWindowTitle("多维统计");
    resize(1000, 680);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    MainSplitter = new TSizeSplitter(Qt::Horizontal, this);
    outer->addWidget(MainSplitter);
    Body = new QWidget(MainSplitter);
    MainSplitter->addWidget(Body);
    // Body takes the room a wider window gives, while a TSizePanel joins with a stretch of 0 and
    // keeps its size.
    MainSplitter->setStretchFactor(0, 1);
    auto* body = new QVBoxLayout(Body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    // The title strip: the picture and the report's name.
    auto* strip = new QWidget(Body);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 2, 4, 2);
    ImgSmart = new QLabel(strip);
    ImgSmart->setObjectName("ImgSmart");
    // The picture is optional: a missing file or a path that cannot be resolved leaves the label
    // empty, and the window still opens.
    try {
        const auto picture = tarvix::text::PathResolver(sParDir).resolve("images/VovedEdorov.png");
        if (std::filesystem::exists(picture))
            ImgSmart->setPixmap(QPixmap(QString::fromStdString(picture.string())));
    } catch (const std::exception&) { }
    LblNodename = new QLabel(strip);
    LblNodename->setObjectName("LblNodename");
    QFont titleFont = LblNodename->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    LblNodename->setFont(titleFont);
    LblNodename->hide();
    stripLayout->addWidget(ImgSmart);
    stripLayout->addWidget(LblNodename, 1);
    body->addWidget(strip);

    ToolBar = new QWidget(Body);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setFixedHeight(kToolBarHeight);
    auto* tools = new QHBoxLayout(ToolBar);
    tools->setContentsMargins(0, 0, 4, 0);
    // ToolArea has no layout. Its children are placed by hand in ArrangeToolBar, which has to run
    // again after a child is added, removed, shown or hidden.
    ToolArea = new QWidget(ToolBar);
    tools->addWidget(ToolArea, 1);
    Panel1 = new QLabel("控制区：", ToolArea);
    Panel1->setObjectName("Panel1");
    Panel1->hide();
    btnRelation = new QPushButton(ToolArea);
    btnRelation->setObjectName("btnRelation");
    btnRelation->hide();
    body->addWidget(ToolBar);

    PageControl = new QTabWidget(Body);
    PageControl->setObjectName("PageControl");
    PageControl->setTabPosition(QTabWidget::South);
    body->addWidget(PageControl, 1);
    BuildSummaryPage();
    BuildDetailPage();
    BuildChartPage();

    // These callbacks use the panels and the tool bar, so they are set once the pages are built.
    // FCube.Source and FCube.OnRefresh are still unset here; Source and LoadDefinition set them.
    FCube.Captions = DictionaryCaption;
    FCube.OwnerWhereClause = [this](const std::string& Extra) { return GetWhereClause(Extra); };
    FCube.OnAddFilter = [this](const std::string& f, const std::string& c) { AddFilterFrame(f, c); };
    FCube.OnAddGroup = [this](const std::string& f, const std::string& c) { AddGroupFrame(f, c); };
    FCube.OnAddControl = [this](const std::string& f, bool date, const std::string& c) { AddControlFrame(f, date, c); };
    ArrangeToolBar();
}

TSQLCube_BaseFm::~TSQLCube_BaseFm()
{
    // The grids go after the data sources these members hold.
    DBGridMain->SetDataSource(nullptr);
    DBGridDetail->SetDataSource(nullptr);
    // The handler captures this form, so it is taken off before the members it reads are
    // destroyed.
    if (FDetail)
        FDetail->afterScroll = nullptr;
}

void TSQLCube_BaseFm::BuildSummaryPage()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    PageControl->addTab(TabSheet1, "汇总");
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    // Two nested splitters: the horizontal one holds the grid and the decompositions to its right,
    // and the vertical one puts the filters below both. The two panels start folded and are opened
    // by the first frame added to them.
    auto* vertical = new TSizeSplitter(Qt::Vertical, TabSheet1);
    layout->addWidget(vertical);
    auto* horizontal = new TSizeSplitter(Qt::Horizontal, vertical);
    vertical->addWidget(horizontal);
    vertical->setStretchFactor(0, 1);
    DBGridMain = new TKVBDBGrid(horizontal);
    DBGridMain->setObjectName("DBGridMain");
    DBGridMain->SetHeaderHeight(50);
    RemoveDataEditing(DBGridMain);
    horizontal->addWidget(DBGridMain);
    horizontal->setStretchFactor(0, 1);
    RzSizePanelGroup = new TSizePanel(horizontal, -1);
    RzSizePanelGroup->setObjectName("RzSizePanelGroup");
    auto* groups = new QVBoxLayout(RzSizePanelGroup->Body());
    groups->setContentsMargins(0, 0, 0, 0);
    RzSizePanelFilter = new TSizePanel(vertical, -1);
    RzSizePanelFilter->setObjectName("RzSizePanelFilter");
    // Filter lists stand side by side and decompositions one below the other. The Add methods
    // reach these layouts through Body()->layout(), so both must exist before a definition loads.
    auto* filters = new QHBoxLayout(RzSizePanelFilter->Body());
    filters->setContentsMargins(0, 0, 0, 0);

    DBGridMain->SetControlOptions(
        coTitleSort | coMenuFilter | coMenuSort | coMenuPrintSetup | coMenuPrintOut | coMenuCopy);
    DBGridMain->OnCellClick = [this](TColumn*) { Guarded([this] { SummaryCellClick(); }); };
    DBGridMain->OnDblClick = [this](QObject*) { Guarded([this] { SummaryCellDblClick(); }); };
}

void TSQLCube_BaseFm::BuildDetailPage()
{
    tabSheetDetail = new QWidget;
    tabSheetDetail->setObjectName("tabSheetDetail");
    PageControl->addTab(tabSheetDetail, "明细");
    auto* layout = new QVBoxLayout(tabSheetDetail);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new TSizeSplitter(Qt::Vertical, tabSheetDetail);
    layout->addWidget(split);
    DBGridDetail = new TKVBDBGrid(split);
    DBGridDetail->setObjectName("DBGridDetail");
    RemoveDataEditing(DBGridDetail);
    DBGridDetail->SetControlOptions(coTitleSort | coMenuFilter | coMenuSort | coMenuCopy | coMenuSetup);
    split->addWidget(DBGridDetail);
    // The current detail row, two captions and values to a line.
    RecordView = new TKVBDataWebBrowser(split);
    RecordView->setObjectName("RecordView");
    RecordView->SetColumnCount(2);
    split->addWidget(RecordView);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
}

void TSQLCube_BaseFm::BuildChartPage()
{
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    PageControl->addTab(TabSheet3, "图形");
    auto* layout = new QHBoxLayout(TabSheet3);
    layout->setContentsMargins(0, 0, 0, 0);
    DBChart = new TCubeChart(TabSheet3);
    DBChart->setObjectName("DBChart");
    layout->addWidget(DBChart, 1);
    auto* side = new QWidget(TabSheet3);
    side->setFixedWidth(170);
    auto* options = new QVBoxLayout(side);
    CheckBox3D = new QCheckBox("3D", side);
    CheckBox3D->setObjectName("CheckBox3D");
    CheckBox3D->setChecked(true);
    CheckBoxMarks = new QCheckBox("显示数据", side);
    CheckBoxMarks->setObjectName("CheckBoxMarks");
    RadioButtonBar = new QRadioButton("柱状图", side);
    RadioButtonBar->setObjectName("RadioButtonBar");
    RadioButtonBar->setChecked(true);
    RadioButtonLine = new QRadioButton("折线图", side);
    RadioButtonLine->setObjectName("RadioButtonLine");
    RadioButtonArea = new QRadioButton("区域图", side);
    RadioButtonArea->setObjectName("RadioButtonArea");
    RadioButtonPie = new QRadioButton("饼形图", side);
    RadioButtonPie->setObjectName("RadioButtonPie");
    CheckListBoxMeasure = new QListWidget(side);
    CheckListBoxMeasure->setObjectName("CheckListBoxMeasure");
    for (QWidget* w : std::initializer_list<QWidget*> {
             CheckBox3D, CheckBoxMarks, RadioButtonBar, RadioButtonLine, RadioButtonArea, RadioButtonPie})
        options->addWidget(w);
    options->addWidget(CheckListBoxMeasure, 1);
    layout->addWidget(side);

    // Connected after the first setChecked calls, so that building the page does not draw a chart.
    const auto redraw = [this] { Guarded([this] { DrawCharts(); }); };
    connect(CheckBox3D, &QCheckBox::toggled, this, redraw);
    connect(CheckBoxMarks, &QCheckBox::toggled, this, redraw);
    // Choosing another kind toggles two buttons, one off and one on; reacting to the one switched
    // on draws the chart once.
    for (QRadioButton* r : {RadioButtonBar, RadioButtonLine, RadioButtonArea, RadioButtonPie})
        connect(r, &QRadioButton::toggled, this, [redraw](bool on) {
            if (on)
                redraw();
        });
    connect(CheckListBoxMeasure, &QListWidget::itemChanged, this, redraw);
}

void TSQLCube_BaseFm::Guarded(const std::function<void()>& Step)
{
    // An exception must not leave a handler called by Qt's event loop. What the step did before it
    // failed is not undone, and an exception not derived from std::exception still passes through.
    try {
        Step();
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
}

CubeSource& TSQLCube_BaseFm::Source()
{
    // Made at first use and then kept, so the connection and the user are those of the first call.
    // FCube gets a plain pointer; FSource owns the object.
    if (!FSource) {
        FSource = std::make_unique<ConnectionCubeSource>(GetFormConnection(), LoggedInCubeUser());
        FCube.Source = FSource.get();
    }
    return *FSource;
}

QString TSQLCube_BaseFm::FrameName(const char* Kind, std::size_t Count) const
{
    // The count tells apart frames of one kind made within the same millisecond: the first two
    // filters of a load end in 0 and 1.
    return QString(Kind) + Clock().toString("yyMMddhhmmsszzz") + QString::number(Count);
}

// ---- loading and the summary

void TSQLCube_BaseFm::LoadDefinition(TStream* Stream)
{
    // Without OnRefresh, neither FCube nor a frame can start a summary while the definition is
    // half loaded. It is set again near the end, and the summary then runs once. If loading
    // throws, it stays unset and ticks refresh nothing until a later load succeeds.
    FCube.OnRefresh = nullptr;
    RemoveAllFrames();
    if (FSummary)
        FSummary->close();
    // Both panels are folded again, because the Add methods open a panel only when they find it
    // collapsed; a definition without filters or decompositions leaves its panel as a strip.
    RzSizePanelFilter->SetExtent(TSizePanel::kCollapsed);
    RzSizePanelGroup->SetExtent(TSizePanel::kCollapsed);
    // Called for its side effect: FCube.Source must be set before the definition is read.
    Source();
    // Without a stream FCube is used with what it already holds.
    if (Stream)
        FCube.LoadFromStream(*Stream);
    // The datasets have to exist by now, since RefreshSummary returns at once without FSummary.
    CreateDataSets();
    FCube.OnRefresh = [this] { RefreshSummary(); };
    FLoaded = true;
    RefreshSummary();
}

void TSQLCube_BaseFm::CreateDataSets()
{
    IConnection* connection = GetFormConnection();
    // Each dataset is made once and reused by later queries, so this may be called repeatedly;
    // LoadDefinition and OpenDetail both do.
    if (!FSummary) {
        FSummary = connection->NewClientDataSet(this);
        FSummarySource.setDataSet(FSummary);
        DBGridMain->SetDataSource(&FSummarySource);
    }
    if (!FDetail) {
        FDetail = connection->NewClientDataSet(this);
        FDetailSource.setDataSet(FDetail);
        DBGridDetail->SetDataSource(&FDetailSource);
        // Moving to another detail row brings the record view along.
        FDetail->afterScroll = [this](TClientDataSet&) { ShowDetailRow(); };
    }
}

void TSQLCube_BaseFm::RefreshSummary()
{
    if (!FSummary || !FLoaded)
        return;
    // Filters and sorting set in the grid belong to the old result, whose columns the new one may
    // not have.
    DBGridMain->ClearAllFilters();
    DBGridMain->ClearAllIndexes();
    // The column the user chose stays chosen over the new rows, and with it the charted measure.
    const std::string chosen = SelectedColumn();
    GetFormConnection()->RefreshQuery(FSummary, FCube.BuildSummarySQL());

    QStringList names;
    for (std::size_t i = 0; i < FSummary->fieldCount(); ++i)
        names << QString::fromStdString(FSummary->field(i).fieldName());
    // The columns are rebuilt from the fields of the result, since another definition brings other
    // fields.
    DBGridMain->Columns().RebuildColumns(names);
    for (int i = 0; i < DBGridMain->Columns().Count(); ++i) {
        TColumn* column = DBGridMain->Columns()[i];
        column->Title().SetCaption(
            QString::fromStdString(CubeViewModel::ColumnTitle(column->FieldName().toStdString())));
        column->Title().Alignment = TAlignment::taCenter;
    }
    DBGridMain->LayoutChanged();
    // The choice was kept as a name and is looked up anew among the new fields. A column that is
    // gone is not found, and the selection is then left to the grid.
    if (tarvix::dataset::Field* field = chosen.empty() ? nullptr : FSummary->findField(chosen))
        DBGridMain->SetSelectedField(field);
    FitColumns(DBGridMain);
    // A decomposition spoke of a cell of the summary as it was.
    for (const auto& frame : FGroupFrames)
        if (frame)
            frame->Clear();
    const std::string selected = SelectedColumn();
    // Adding and ticking items would emit itemChanged and draw a chart for each; blocked, the list
    // is filled quietly and the chart is drawn once at the end.
    const QSignalBlocker quiet(CheckListBoxMeasure);
    CheckListBoxMeasure->clear();
    for (const QString& name : names) {
        const std::string field = name.toStdString();
        // Dimension columns hold no figures to chart, so they get no entry. The text of the other
        // entries matters, because DrawCharts passes it to ChartData to find the series.
        if (FModel.IsDimensionColumn(field))
            continue;
        auto* item
            = new QListWidgetItem(QString::fromStdString(CubeViewModel::ColumnTitle(field)), CheckListBoxMeasure);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(field == selected ? Qt::Checked : Qt::Unchecked);
    }
    DrawCharts();
}

std::string TSQLCube_BaseFm::GetWhereClause(const std::string& Extra)
{
    // Fragments are gathered in the order the frames were added, filters and controls mixed. A
    // frame already destroyed leaves a null QPointer, fails both casts and adds nothing.
    std::vector<std::string> fragments;
    for (const QPointer<QWidget>& frame : FWhereFrames) {
        if (auto* list = qobject_cast<TListFrame*>(frame.data()))
            fragments.push_back(list->Fragment());
        else if (auto* control = qobject_cast<TControlFrame*>(frame.data()))
            fragments.push_back(control->Fragment());
    }
    return AssembleWhereClause(fragments, Extra);
}

// ---- frames

void TSQLCube_BaseFm::AddFilterFrame(const std::string& FieldName, const std::string& Caption)
{
    const QString title = " " + QString::fromStdString(Caption);
    // Duplicates are told by title, not by field: a second field with the same caption gets no
    // list of its own.
    for (const auto& frame : FFilterFrames)
        if (frame && frame->Title() == title)
            return;
    // Only a folded panel is resized, so the second and later filters keep the height it has.
    if (RzSizePanelFilter->Collapsed())
        RzSizePanelFilter->SetExtent(GetFilterPanelHeight());
    auto* frame = new TListFrame(RzSizePanelFilter->Body());
    frame->setObjectName(FrameName("lf", FFilterFrames.size()));
    frame->Key = FieldName;
    frame->TextField = FModel.IsTextField(FieldName);
    frame->SetTitle(title);
    // The values come from the whole view without the current where clause, so the list stays
    // complete whatever else is ticked. Key and TextField are set by now because Fragment needs
    // them as soon as a refresh runs.
    frame->Fill(Source().AllColumnValues("select distinct " + FieldName + " from " + FCube.GetViewSQL()));
    // OnRefresh is looked up at the time of the change, not captured here, so the same frame is
    // quiet during a load and active after it.
    frame->OnChange = [this] {
        Guarded([this] {
            if (FCube.OnRefresh)
                FCube.OnRefresh();
        });
    };
    RzSizePanelFilter->Body()->layout()->addWidget(frame);
    FFilterFrames.emplace_back(frame);
    FWhereFrames.emplace_back(frame);
}

void TSQLCube_BaseFm::AddGroupFrame(const std::string& FieldName, const std::string&)
{
    if (RzSizePanelGroup->Collapsed())
        RzSizePanelGroup->SetExtent(GetGroupPanelWidth());
    // The frame stays empty until SummaryCellClick gives it a query; Key tells that query which
    // field to break the cell down by.
    auto* frame = new TDBGridFrame(GetFormConnection(), RzSizePanelGroup->Body());
    frame->setObjectName(FrameName("ld", FGroupFrames.size()));
    frame->Key = FieldName;
    frame->OnDblClick = [this](TDBGridFrame* f, const std::string&) { Guarded([this, f] { GroupFrameDblClick(f); }); };
    RzSizePanelGroup->Body()->layout()->addWidget(frame);
    FGroupFrames.emplace_back(frame);
}

void TSQLCube_BaseFm::AddControlFrame(const std::string& FieldName, bool IsDate, const std::string& Caption)
{
    Panel1->show();
    // What follows a colon is cut off: "SaleDate:x" gives "SaleDate", and a name without a colon
    // stays whole. The duplicate check and the query both use the cut name.
    const std::string key = FieldName.substr(0, FieldName.find(':'));
    for (const auto& frame : FControlFrames)
        if (frame && frame->Key == key)
            return;
    auto* frame = new TControlFrame(ToolArea);
    frame->setObjectName(FrameName("ctrl", FControlFrames.size()));
    frame->Key = key;
    // Dates are chosen by year when the view's name contains "Year", with that exact case, and
    // otherwise by month. Other fields offer the distinct values of the view.
    if (IsDate)
        frame->BuildDate(
            QString::fromStdString(Caption), QString::fromStdString(FCube.ViewName).contains("Year") ? "按年" : "按月");
    else
        frame->BuildValues(Source().ColumnValues("select distinct " + key + " from " + FCube.GetViewSQL()));
    frame->OnRefresh = [this] {
        Guarded([this] {
            if (FCube.OnRefresh)
                FCube.OnRefresh();
        });
    };
    // A child added to a window already on screen stays hidden until it is shown.
    frame->show();
    FControlFrames.emplace_back(frame);
    FWhereFrames.emplace_back(frame);
    ArrangeToolBar();
}

void TSQLCube_BaseFm::RemoveAllFrames()
{
    // Removed at once: no frame's own handler is running while a definition loads.
    for (auto& frame : FFilterFrames)
        delete frame.data();
    // Deleting a frame turns its QPointer to null and takes the widget out of its layout; deleting
    // a null one does nothing.
    for (auto& frame : FGroupFrames)
        delete frame.data();
    for (auto& frame : FControlFrames)
        delete frame.data();
    FFilterFrames.clear();
    FGroupFrames.clear();
    FControlFrames.clear();
    // This list refers to the same filter and control frames deleted above, so it is emptied
    // without deleting anything.
    FWhereFrames.clear();
    Panel1->hide();
    ArrangeToolBar();
}

void TSQLCube_BaseFm::ArrangeToolBar()
{
    int x = ToolBarStart();
    // Asks isHidden and not isVisible, because no child is visible before the window itself is
    // shown.
    if (!Panel1->isHidden()) {
        Panel1->adjustSize();
        Panel1->move(x, (kToolBarHeight - Panel1->height()) / 2);
        x += Panel1->width() + 2;
    }
    bool framed = false;
    for (const auto& frame : FControlFrames) {
        if (!frame)
            continue;
        frame->move(x, kToolTop);
        x += frame->width();
        framed = true;
    }
    btnRelation->adjustSize();
    // The button follows the last control with a gap of 15 pixels: controls ending at 300 put it
    // at 315. Without controls it goes to RelationLeft. A button 24 high sits at (44 - 24) / 2 =
    // 10 from the top.
    btnRelation->move(framed ? x + 15 : RelationLeft, (kToolBarHeight - btnRelation->height()) / 2);
}

// ---- what the user does

std::string TSQLCube_BaseFm::SelectedColumn() const
{
    const tarvix::dataset::Field* field = DBGridMain->GetSelectedField();
    return field ? field->fieldName() : std::string();
}

std::optional<std::string> TSQLCube_BaseFm::SummaryValue(const std::string& Column) const
{
    // A null value gives nullopt, while a column that does not exist gives an empty text, so the
    // two stay distinct for the caller.
    const tarvix::dataset::Field* field = FSummary ? FSummary->findField(Column) : nullptr;
    if (field && field->isNull())
        return std::nullopt;
    return field ? field->asString() : std::string();
}

void TSQLCube_BaseFm::SummaryCellClick()
{
    if (!FSummary || !FSummary->active())
        return;
    const std::string column = SelectedColumn();
    // Decompositions need a row and a measure cell. The first grid column, index 0, is left out
    // along with the dimension columns, but the chart below follows the click in every case.
    if (FSummary->recordCount() > 0 && !column.empty() && !FModel.IsDimensionColumn(column)
        && DBGridMain->GetSelectedIndex() > 0) {
        // The condition is built from the column and from the values of the current summary row,
        // which CellCondition reads through SummaryValue.
        const std::string condition
            = FModel.CellCondition(column, [this](const std::string& c) { return SummaryValue(c); });
        const std::string measure = FModel.MeasureOf(column);
        const double value = FSummary->fieldByName(column).asFloat();
        // One clause joins the current ticks with the cell's condition and serves all
        // decompositions of this click.
        const std::string where = GetWhereClause(condition);
        for (const auto& frame : FGroupFrames) {
            // A decomposition is passed over, and keeps its former content, while the filter list
            // with the matching title has a current row below its first one.
            if (!frame || FilterFocusedPastFirst(frame->Key))
                continue;
            // Kept with the frame so that GroupFrameDblClick can later narrow the same clause to
            // one row, even if ticks or the selection have changed by then.
            frame->SavedWhere = where;
            frame->Open(FModel.PercentageSQL(frame->Key, measure, value, where));
        }
    }
    // The click replaces the ticks: entries matching the column's measure are ticked and the rest
    // unticked, including those ticked by hand. Signals are blocked so that the chart is drawn
    // once afterwards.
    const QString item = QString::fromStdString(CubeViewModel::MeasureItem(column));
    {
        const QSignalBlocker quiet(CheckListBoxMeasure);
        for (int i = 0; i < CheckListBoxMeasure->count(); ++i)
            CheckListBoxMeasure->item(i)->setCheckState(
                CheckListBoxMeasure->item(i)->text() == item ? Qt::Checked : Qt::Unchecked);
    }
    DrawCharts();
}

bool TSQLCube_BaseFm::FilterFocusedPastFirst(const std::string& FieldName) const
{
    // A filter list is titled with a blank before its field.
    const QString title = " " + QString::fromStdString(FieldName);
    // Row 0 is "(合计)" and -1 means no current row; neither counts.
    for (const auto& list : FFilterFrames)
        if (list && list->Title() == title && list->ListBox->currentRow() > 0)
            return true;
    return false;
}

void TSQLCube_BaseFm::SummaryCellDblClick()
{
    if (!FSummary || !FSummary->active() || FSummary->recordCount() == 0)
        return;
    const std::string column = SelectedColumn();
    // The same cells are refused here as for a decomposition: dimension columns and the first
    // column.
    if (column.empty() || FModel.IsDimensionColumn(column) || DBGridMain->GetSelectedIndex() <= 0)
        return;
    // Starts from the cell condition of a single click and adapts it to the measure before it is
    // used for the rows.
    const std::string condition = CubeViewModel::CellDetailCondition(
        FModel.CellCondition(column, [this](const std::string& c) { return SummaryValue(c); }),
        FModel.MeasureOf(column));
    OpenDetail(FModel.CellDetailSQL(condition));
    DetailOpened(condition);
    // Called after the detail grid has its final columns, because the record view is filled from
    // that grid.
    ShowDetailRow();
}

void TSQLCube_BaseFm::GroupFrameDblClick(TDBGridFrame* Frame)
{
    if (!Frame || !Frame->DataSet()->active() || Frame->DataSet()->fieldCount() == 0)
        return;
    // The first field of the current decomposition row is taken as the value of Key. A null goes
    // on as nullopt, so that it is not mistaken for an empty text.
    const tarvix::dataset::Field& first = Frame->DataSet()->field(0);
    const std::string where = FModel.DecompositionWhere(
        Frame->SavedWhere, Frame->Key, first.isNull() ? std::nullopt : std::optional(first.asString()));
    OpenDetail(FModel.DetailSQL(where));
    // DetailOpened is called here only for a definition with link fields, unlike in
    // SummaryCellDblClick, where it is always called.
    if (!FCube.LinkFields.empty())
        DetailOpened(CubeViewModel::ConditionOfWhere(where));
    ShowDetailRow();
}

void TSQLCube_BaseFm::OpenDetail(const std::string& SQL)
{
    // Makes sure FDetail exists before the query is run into it.
    CreateDataSets();
    GetFormConnection()->RefreshQuery(FDetail, SQL);
    PageControl->setCurrentWidget(tabSheetDetail);
    HideLookColumn();
}

void TSQLCube_BaseFm::HideLookColumn()
{
    DBGridDetail->LayoutChanged();
    FitColumns(DBGridDetail);
    if (DBGridDetail->Columns().Count() == 0)
        return;
    // "查看" carries a link for the double click, not something to read.
    TColumn* first = DBGridDetail->Columns()[0];
    // The column is narrowed to nothing but stays in the grid. This comes after FitColumns, which
    // leaves narrow columns alone.
    if (first->Title().Caption() == "查看")
        first->SetWidth(0);
}

void TSQLCube_BaseFm::FitColumns(TKVBDBGrid* Grid)
{
    // Texts of a view come without a declared size and would take the width of a memo.
    constexpr int kWidest = 180;
    // Only narrows: a column 600 wide becomes 180, and one of 90 keeps its width.
    for (int i = 0; i < Grid->Columns().Count(); ++i)
        if (TColumn* column = Grid->Columns()[i]; column->Width() > kWidest)
            column->ApplyWidth(kWidest);
}

void TSQLCube_BaseFm::ShowDetailRow()
{
    // Without open detail data the view is emptied, so it does not keep showing a row of an
    // earlier query. DetailScrolled is called in both cases.
    if (FDetail && FDetail->active())
        RecordView->ShowGrid(DBGridDetail);
    else
        RecordView->Clear();
    DetailScrolled();
}

void TSQLCube_BaseFm::DrawCharts()
{
    // The ticked texts choose the series. Without an open summary the list of series stays empty,
    // and Draw is still called with it.
    std::vector<std::string> titles;
    for (int i = 0; i < CheckListBoxMeasure->count(); ++i)
        if (CheckListBoxMeasure->item(i)->checkState() == Qt::Checked)
            titles.push_back(CheckListBoxMeasure->item(i)->text().toStdString());
    std::vector<TChartSeriesData> series;
    if (FSummary && FSummary->active())
        series = FModel.ChartData(titles, *FSummary);
    // Bar is the fallback, used when none of the other three buttons is checked.
    const TChartKind kind = RadioButtonPie->isChecked() ? TChartKind::Pie
        : RadioButtonArea->isChecked()                  ? TChartKind::Area
        : RadioButtonLine->isChecked()                  ? TChartKind::Line
                                                        : TChartKind::Bar;
    DBChart->Draw(series, kind, CheckBox3D->isChecked(), CheckBoxMarks->isChecked());
}
