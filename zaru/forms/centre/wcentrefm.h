#pragma once

// The centre of a business object (customers, suppliers): the saved searches on the left, the
// paged list with the quick-search bar (and a pinyin search over the name), and below it tabs of
// related records that follow the current record, configured by a text the server keeps. The
// toolbar opens the record's card through app links, and its rights menu, short messages and
// exports act on the selected records or on every record of the search. Each centre remembers
// its layout and last related tab in the client's local settings file. A plug-in centre derives
// from it and sets FunctionName, ReceiptType, RelatedItemsIni and SettingsName in InitData.

#include "platform/dataset/datalink.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/core/zaru_global.h"
#include "zaru/forms/centre/centrebulkactions.h"
#include "zaru/forms/centre/centredialogs.h"
#include "zaru/forms/common/pagingstate.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class IConnection;
class QAction;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TKVBDBGrid;
class TListConfig;
class TPagingBar;
class TQuickSearchBar;
class TSearchFrame;

class ZARU_EXPORT TWCentreFm : public QWidget, public ICRMApplink {
    Q_OBJECT

public:
    explicit TWCentreFm(QWidget* Parent = nullptr);
    ~TWCentreFm() override;

    // ---- set by the derived centre before the inherited InitData
    std::string FunctionName;
    std::string ReceiptType;
    std::string RelatedItemsIni;
    std::string SettingsName;

    // ---- from the function's row
    std::string TableName;
    std::string KeyField;
    std::string ValueField;
    std::string Webpage;
    std::string ReceiptLink;
    std::string OrderField;
    std::string OrderType;
    std::string Guide;
    bool UseActionRight = false;
    TDataSet* FunctionRow = nullptr;
    TDataSet* CheckInputRows = nullptr;
    std::unique_ptr<TListConfig> ListConfig;

    std::string RightsMacro;
    std::string SearchWhere;
    // The condition the pages are fetched with: the search, the link's fixed condition.
    std::string WhereCondition;
    std::string ParamText;
    std::string ParamField;
    std::string ParamValue;
    std::string UserActionWords;
    TClientDataSet* ListDataset = nullptr;
    QString ListDatasetName;
    std::int32_t CurrentKey = 0;
    TPagingState Paging;
    std::string LastRelatedTab;
    std::string UserName;
    // What the bulk actions ask the user.
    std::shared_ptr<TCentreDialogs> Dialogs = DefaultCentreDialogs();

    // ---- the virtual operations, in their slot order
    virtual void BuildSearchSQL();
    virtual void InitData();
    virtual IConnection* GetFormConnection() = 0;
    virtual IServicesInterface* GetFormServices() = 0;
    // A derived centre may refuse a transfer (and say why).
    virtual bool CheckCanTrans(const std::string& NewOwner, const std::string& KeyList);
    virtual void RefreshData();
    // Keys: ParamField, Param, Action, SearchSQL, SearchField, KeyWord, FilterName.
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;

    void RefreshPage();
    // The related tabs follow the current record.
    void RefreshDetail();
    // The keys of the selected rows joined by ",".
    std::string GetNoList();
    std::string GetCurrrentGroups();
    void QuickSearchFromALLData();
    void FormCreate();
    void FormActivate();
    // The layout, page size and related tab go to the local settings file.
    void SaveSettings();

    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }

    // ---- the window's parts
    QToolBar* W7ToolBar1;
    QAction* BtnNew;
    QAction* BtnEdit;
    QAction* BtnDelete;
    QAction* BtnRefresh;
    QToolButton* BtnRights;
    QAction* BtnRightsAction;
    QAction* BtnSMS;
    QAction* BtnMail;
    QAction* BtnInternet;
    QAction* BtnSearch;
    QAction* BtnExit;
    QMenu* PopupMenuRights;
    QAction* MITransTo;
    QAction* MIAssignTo;
    QAction* MIShareState;
    QAction* NImport;
    QAction* NExportList;
    QAction* NExportDetail;
    QSplitter* RzSizePanelLeft;
    TSearchFrame* SearchFrame;
    TQuickSearchBar* Panel3;
    TPagingBar* PagingBar;
    QSplitter* RzSizePanelBottom;
    TKVBDBGrid* KVBDBGridMain;
    QTabWidget* PageControl;

    // ---- handlers
    // Sender: the pressed record button (its hint is the link's action); null for a double-click.
    void BtnEditClick(QAction* Sender);
    void KVBDBGridMainDblClick();
    void BtnExitClick();
    void BtnSMSClick();
    void BtnMailClick();
    void BtnInternetClick();
    void MITransToClick();
    void MIAssignToClick();
    void MIShareStateClick();
    void NExportListClick();
    void NExportDetailClick();
    void NAdvSearchClick();
    void SearchFrameTreeViewSearchDblClick();
    void SpeedButtonSearchClick();
    void SearchDataEvent(const std::string& SQL, const std::string& Caption);
    void PageControlChange(int Index);
    // Ticks the item and makes it its menu's default.
    void MenuItemOnClick(QAction* Item);

protected:
    // Every link the window itself opens goes through here to the services.
    virtual void Navigate(const std::string& Link);
    bool ListHasRecords() const;
    TCentreBulkActions::TContext BulkContext();
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    void InitActionRight();
    // Publishes the list and prepares the bookmark tree, once.
    void PrepareList();
    void UnregisterList();
    // Each related item shows or hides its tab by the kinds it is for.
    void ShowRelatedTabs();
    void ApplyKeyword(const std::string& KeyWord);
    // The search found nothing: the owner of the record the search names, when there is one.
    void ShowHiddenOwner(const std::string& SearchSQL);

    bool FCreated = false;
    bool FSettingsSaved = false;
    int FLeftWidth = 0;
    int FBottomHeight = 0;
    IServicesInterface* FListServices = nullptr;
    tarvix::dataset::DataSource DataSourceMain;
};
