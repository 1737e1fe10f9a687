#pragma once

// The window that shows one report: its summary with filter lists below and decomposition
// frames on the right, period and value controls on its toolbar, the rows behind a figure on
// the detail page, and charts of the chosen measures. The report centre derives from it.

#include "platform/dataset/datalink.h"
#include "plugins/report/cube/cubesource.h"
#include "plugins/report/cube/cubeviewmodel.h"
#include "plugins/report/cube/datacube.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IConnection;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;
class TControlFrame;
class TCubeChart;
class TDBGridFrame;
class TKVBDBGrid;
class TKVBDataWebBrowser;
class TListFrame;
class TSizePanel;
class TSizeSplitter;

class TSQLCube_BaseFm : public QWidget {
    Q_OBJECT
public:
    explicit TSQLCube_BaseFm(QWidget* Parent = nullptr);
    ~TSQLCube_BaseFm() override;

    // Loads a report (none: the report as it stands) and shows its summary: the frames of the
    // last report go first. Errors reach the caller; the cube stays as it was when the stream
    // is damaged or its view cannot be read.
    void LoadDefinition(TStream* Stream);
    // Rebuilds and reopens the summary; nothing before a report was loaded.
    void RefreshSummary();
    // The where clause of the frames' selections and the extra condition.
    std::string GetWhereClause(const std::string& Extra);

    TDataCube& Cube() { return FCube; }
    // Names the frames made from now on: "lf", "ld" or "ctrl", the time, and a count.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    // ---- the window's parts
    QLabel* ImgSmart;
    QLabel* LblNodename;
    QWidget* ToolBar;
    QLabel* Panel1;
    QPushButton* btnRelation;
    QTabWidget* PageControl;
    QWidget* TabSheet1;
    QWidget* tabSheetDetail;
    QWidget* TabSheet3;
    TKVBDBGrid* DBGridMain;
    TSizePanel* RzSizePanelFilter;
    TSizePanel* RzSizePanelGroup;
    TKVBDBGrid* DBGridDetail;
    TKVBDataWebBrowser* RecordView;
    TCubeChart* DBChart;
    QCheckBox* CheckBox3D;
    QCheckBox* CheckBoxMarks;
    QRadioButton* RadioButtonBar;
    QRadioButton* RadioButtonLine;
    QRadioButton* RadioButtonArea;
    QRadioButton* RadioButtonPie;
    QListWidget* CheckListBoxMeasure;

    TClientDataSet* SummaryDataSet() const { return FSummary; }
    TClientDataSet* DetailDataSet() const { return FDetail; }
    const std::vector<QPointer<TListFrame>>& FilterFrames() const { return FFilterFrames; }
    const std::vector<QPointer<TDBGridFrame>>& GroupFrames() const { return FGroupFrames; }
    const std::vector<QPointer<TControlFrame>>& ControlFrames() const { return FControlFrames; }

    // ---- what the user does, also reached by the widgets
    // The current summary cell was chosen: decompositions and charts follow it.
    void SummaryCellClick();
    // The rows behind the current summary cell on the detail page.
    void SummaryCellDblClick();
    // The rows behind the current row of a decomposition on the detail page.
    void GroupFrameDblClick(TDBGridFrame* Frame);
    void DrawCharts();

protected:
    virtual int GetGroupPanelWidth() { return 0; }
    virtual int GetFilterPanelHeight() { return 0; }
    // After the detail list moved to another row.
    virtual void DetailScrolled() { }
    virtual IConnection* GetFormConnection() = 0;
    // Makes the summary and detail datasets once and binds them to the grids.
    virtual void CreateDataSets();
    // After the detail list was opened, with the condition that chose its rows.
    virtual void DetailOpened(const std::string& Condition) { (void)Condition; }

    // Where the toolbar's own items start, and where the relation button stands with no controls.
    virtual int ToolBarStart() const { return 4; }
    int RelationLeft = 74;
    // Places the toolbar's items left to right: the label, the controls, the relation button.
    void ArrangeToolBar();
    // The area left of the toolbar's right-hand buttons, where items are placed by position.
    QWidget* ToolArea;
    // The splitter of the whole window; the centre puts its report tree in front.
    TSizeSplitter* MainSplitter;
    QWidget* Body;

    // Runs a step of the user's; an error is shown, and the grids keep what they had.
    void Guarded(const std::function<void()>& Step);
    // The detail row's record view and the hosts that follow the detail list.
    void ShowDetailRow();

    void AddFilterFrame(const std::string& FieldName, const std::string& Caption);
    void AddGroupFrame(const std::string& FieldName, const std::string& Caption);
    void AddControlFrame(const std::string& FieldName, bool IsDate, const std::string& Caption);
    void RemoveAllFrames();
    // Whether the filter list of that field has its focus on a value (past "(合计)"): the user
    // is choosing there, and the field's decomposition keeps what it shows.
    bool FilterFocusedPastFirst(const std::string& FieldName) const;

    CubeSource& Source();
    CubeViewModel& Model() { return FModel; }
    void HideLookColumn();
    // Caps the widths of wide text columns.
    static void FitColumns(TKVBDBGrid* Grid);

    TClientDataSet* FSummary = nullptr;
    TClientDataSet* FDetail = nullptr;
    tarvix::dataset::DataSource FSummarySource;
    tarvix::dataset::DataSource FDetailSource;

private:
    QString FrameName(const char* Kind, std::size_t Count) const;
    void BuildSummaryPage();
    void BuildDetailPage();
    void BuildChartPage();
    std::string SelectedColumn() const;
    std::optional<std::string> SummaryValue(const std::string& Column) const;
    void OpenDetail(const std::string& SQL);

    TDataCube FCube;
    CubeViewModel FModel {FCube};
    std::unique_ptr<CubeSource> FSource;
    std::vector<QPointer<TListFrame>> FFilterFrames;
    std::vector<QPointer<TDBGridFrame>> FGroupFrames;
    std::vector<QPointer<TControlFrame>> FControlFrames;
    // Filter lists and controls in the order they were made: the where clause's order.
    std::vector<QPointer<QWidget>> FWhereFrames;
    bool FLoaded = false;
};
