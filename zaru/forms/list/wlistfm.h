#pragma once

// The generic list window over one business table described by its function's row of
// Sys_Functions: a page of records at a time in a data-aware grid, an optional detail grid of
// the current record, the bookmark tree on the left, the quick-search bar and a toolbar whose
// record actions go to the table's record editor through app links. A plug-in list derives from
// it, supplies its connection, services, function name and receipt type in InitData, and the
// metadata does the rest. Nothing is loaded before the registry calls ApplinkInit.

#include "platform/dataset/datalink.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/core/zaru_global.h"
#include "zaru/forms/common/actionrights.h"
#include "zaru/forms/common/pagingstate.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

class IConnection;
class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class TKVBDBGrid;
class TPagingBar;
class TQuickSearchBar;
class TSearchFrame;

class ZARU_EXPORT TWListFm : public QWidget, public ICRMApplink {
    Q_OBJECT

public:
    explicit TWListFm(QWidget* Parent = nullptr);
    ~TWListFm() override;

    // ---- set by the plug-in in InitData (FunctionName, ReceiptType before the inherited call)
    std::string FunctionName;
    std::string ReceiptType;
    std::string ReceiptLink;
    std::string TableName;
    std::string KeyField;
    std::string OrderField;
    std::string OrderType;
    std::string DetailTable;
    std::string DetailLinkField;

    bool UseActionRight = false;
    std::string UserActionWords;
    TPagingState Paging;
    // The search condition, and the where condition BuildSearchSQL makes of it.
    std::string SearchWhere;
    std::string WhereCondition;
    std::string ParamText;
    std::string ParamField;
    std::string ParamValue;
    std::string SearchKind;
    std::int32_t CurrentKey = 0;
    TClientDataSet* ListDataset = nullptr;
    TClientDataSet* DetailDataset = nullptr;
    QString ListDatasetName;
    TDataSet* FunctionRow = nullptr;
    TDataSet* CheckInputRows = nullptr;

    // ---- the virtual operations, in their slot order
    virtual IConnection* GetFormConnection() = 0;
    virtual IServicesInterface* GetFormServices() = 0;
    // Page 1 with a fresh count.
    virtual void RefreshData();
    // The current page; counts only when the total is 0.
    virtual void RefreshPage();
    virtual void RefreshDetail();
    virtual void InitData();
    virtual void DataSetListAfterScroll(TDataSet*) { }
    virtual void BuildSearchSQL();
    // Keys: ParamField, Param, Action, SearchKind, SearchSQL, FilterName, KeyField.
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;

    // The keys of the selected grid rows joined by ","; rows that cannot be reached and empty
    // keys are skipped.
    std::string GetNoList();
    // The quick-search condition becomes the search condition, then page 1 afresh.
    void QuickSearchFromALLData();
    // Reads the metadata, the rights and the page sizes; runs once, before the first load.
    void FormCreate();
    void FormActivate();

    // IInterface: the window is freed with its MDI child, not by references.
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }

    // ---- the window's parts
    QToolBar* W7ToolBar1;
    QAction* BtnNew;
    QAction* BtnEdit;
    QAction* BtnDelete;
    QAction* BtnDetail;
    QAction* BtnRefresh;
    QAction* BtnSearch;
    QAction* BtnExit;
    QSplitter* Splitter;
    TSearchFrame* SearchFrame;
    TQuickSearchBar* Panel2;
    TPagingBar* Panel6;
    TKVBDBGrid* KVBDBGridList;
    QTabWidget* PageControl1;
    QWidget* TabSheetDetail;
    TKVBDBGrid* KVBDBGridDetail;
    QMenu* PopupMenuSearchType;
    QAction* NSearchNow;
    QAction* NSearchAllData;
    QLabel* ImgSmart;

    // ---- handlers; a derived list may replace the detail and double-click ones
    virtual void BtnNewClick();
    virtual void BtnEditClick();
    virtual void BtnDeleteClick();
    virtual void BtnDetailClick();
    virtual void KVBDBGridListDblClick();
    void BtnRefreshClick() { RefreshPage(); }
    void BtnExitClick();
    void NAdvSearchClick();
    void SearchFrameTreeViewSearchDblClick();
    void SpeedButtonSearchClick();
    void NSearchNow_oldClick();
    void NSearchAllData_oldClick();
    // The search event the bookmark tree keeps for the window.
    void SearchDataEvent(const std::string& SQL, const std::string& Caption);

protected:
    // Sends a link through the services (no sender).
    void Navigate(const std::string& Link);
    bool ListHasRecords() const;
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    void InitActionRight();
    // The list dataset, published, and the bookmark tree, made on the first load.
    void PrepareList();
    void ListAfterScroll();
    void ClearGridFilters();
    void UnregisterList();

    bool FCreated = false;
    // The services the list dataset was published through; it is withdrawn through them.
    IServicesInterface* FListServices = nullptr;
    tarvix::dataset::DataSource DataSourceMain;
    tarvix::dataset::DataSource DataSourceDeltail;
};
