#pragma once

// The report centre: the tree of the reports the user may see on the left, the opened report on
// the right. From here reports are created, edited, renamed, deleted, shared, assigned and
// transferred, and a report's detail rows open a related function.

#include "plugins/report/cube/cubeviewmodel.h"
#include "plugins/report/cube/reportstore.h"
#include "plugins/report/cube/reporttreebuilder.h"
#include "plugins/report/sqlcubebasefm.h"
#include "zaru/core/interfaces/servicesinterface.h"

#include <filesystem>

class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TSQLCubeFm : public TSQLCube_BaseFm, public ICRMApplink {
    Q_OBJECT
public:
    // Panel sizes kept in REDav\Setting.Ini [CONST].
    static constexpr int kDefaultLeft = 151;
    static constexpr int kDefaultRight = 240;
    static constexpr int kDefaultBottom = 170;

    Q_INVOKABLE explicit TSQLCubeFm(QWidget* Parent = nullptr);

    // ICRMApplink: "ReportName=name" opens that report.
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;

    // ---- the report list
    void RefreshTree();
    const std::vector<TReportRow>& Reports() const { return FReports; }
    // The report a node stands for becomes the current one; the node of that path is selected.
    bool SelectReport(const std::string& Path);
    const std::string& CurrentReport() const { return FCurrent; }
    // Opens the current report when a row has its name; a folder opens nothing.
    void OpenCurrentReport();

    // ---- the "操作" menu
    void NewReport();
    void EditReport();
    void DeleteReport();
    void RenameReport();
    void ShareReport();
    void AssignReport();
    void TransferReport();

    void RelationClick();
    void DetailDblClick();

    TSizePanel* RzSizePanelLeft;
    QTreeWidget* TreeViewReports;
    QToolButton* BtnOperate = nullptr;
    QMenu* MenuReport;
    QPushButton* BitBtnRefresh;
    QPushButton* BitBtnClose;

    static std::filesystem::path SettingsFile();

protected:
    int GetGroupPanelWidth() override;
    int GetFilterPanelHeight() override;
    void DetailScrolled() override;
    IConnection* GetFormConnection() override;
    void DetailOpened(const std::string& Condition) override;
    int ToolBarStart() const override;
    void closeEvent(QCloseEvent* Event) override;

private:
    // The row of the current report; none for a folder.
    const TReportRow* CurrentRow() const;
    // The current report's owner when the user may change it; the refusal shown otherwise.
    bool MayChange(bool Share, const char* Refusal);
    void ShowRelationButton();
    void Navigate(const std::string& Link);
    void SaveSettings();

    IServicesInterface* FServices;
    InterfacePtr<IConnection> FConnection;
    std::vector<TReportRow> FReports;
    std::vector<TReportTreeNode> FNodes;
    std::vector<QTreeWidgetItem*> FItems;
    std::string FCurrent;
    std::string FOpened;
    bool FHasRelation = false;
    TReportRelation FRelation;
    bool FSettingsSaved = false;
};
