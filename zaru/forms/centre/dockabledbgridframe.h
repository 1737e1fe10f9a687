#pragma once

// The frame on a related-item tab: a toolbar of the item's buttons and "刷新", the item's grid and,
// when the item has a detail statement, a detail grid on the right that follows the item grid's
// current row. The frame owns both datasets.

#include "platform/dataset/datalink.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <QWidget>

#include <functional>
#include <string>

class IConnection;
class IServicesInterface;
class QAction;
class QSplitter;
class QToolBar;
class QToolButton;
class TContactItemAction;
class TKVBDBGrid;

class ZARU_EXPORT TDockableDBGridFrame : public QWidget {
    Q_OBJECT

public:
    explicit TDockableDBGridFrame(QWidget* Parent = nullptr);
    ~TDockableDBGridFrame() override;

    // The item's dataset, made on the connection.
    void PrepareDataset(IServicesInterface* Services, IConnection* Connection);
    // The detail grid shown beside the item's grid, its dataset made.
    void PrepareDatasetDetail();
    // A tool button for an action, named "BUTTON_" + its name; Click gets the button.
    QToolButton* CreateButton(const TContactItemAction& Action, std::function<void(QToolButton*)> Click);
    // Keeps the parameters and, when there is a detail dataset, fills it for the current row.
    void UpdateDetail(const std::string& Params);
    // The current item row's key text; "0" when there is none, so the detail statement still reads.
    std::string GetKeyFieldValue() const;
    // The detail statement for a key: "[KeyField]" (letter case aside) the key, each "[name]" of
    // the parameters ("a=1;b=2") its value, unquoted.
    static std::string ReplaceParams(
        const std::string& DetailCommand, const std::string& Params, const std::string& KeyValue);

    TClientDataSet* MainDataset() const { return FMainDataset; }
    TClientDataSet* DetailDataset() const { return FDetailDataset; }
    std::string KeyField;
    std::string DetailCommand;
    const std::string& Params() const { return FParams; }

    QToolBar* ToolBar;
    QAction* ToolButton1;
    QAction* ToolButtonRefresh;
    TKVBDBGrid* DBGrid;
    QSplitter* Splitter1;
    TKVBDBGrid* GridDetail;

private:
    IConnection* FConnection = nullptr;
    TClientDataSet* FMainDataset = nullptr;
    TClientDataSet* FDetailDataset = nullptr;
    std::string FParams;
    tarvix::dataset::DataSource DataSource;
    tarvix::dataset::DataSource DataSourceDetail;
};

// A picture of the frame's toolbar by its configured index.
ZARU_EXPORT QIcon FrameImage(int Index);
