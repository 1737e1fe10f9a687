#pragma once

// The centre of a business object (customers, suppliers): the saved searches on the left, the
// paged list with the quick-search bar (and a pinyin search over the name), and below it tabs of
// related records that follow the current record, configured by a text the server keeps. The
// toolbar opens the record's card through app links, and its rights menu, short messages and
// exports act on the selected records or on every record of the search. Each centre remembers
// its layout and last related tab in the client's local settings file. A plug-in centre derives
// from it and sets FunctionName, ReceiptType, RelatedItemsIni and SettingsName in InitData.

#include "platform/dataset/datalink.h"
#include "zaru/forms/centre/centrebulkactions.h"
#include "zaru/forms/centre/centredialogs.h"
#include "zaru/forms/list/pagedlistfm.h"

#include <QString>

#include <memory>
#include <string>

class QMenu;
class QSplitter;
class QTabWidget;
class QToolButton;
class TListConfig;

class ZARU_EXPORT TWCentreFm : public TPagedListFm {
    Q_OBJECT

public:
    explicit TWCentreFm(QWidget* Parent = nullptr);
    ~TWCentreFm() override;

    // ---- set by the derived centre before the inherited InitData (with FunctionName, ReceiptType)
    std::string RelatedItemsIni;
    std::string SettingsName;

    // ---- from the function's row
    std::string ValueField, Webpage, ReceiptLink, Guide;
    std::unique_ptr<TListConfig> ListConfig;

    std::string RightsMacro;
    std::string ParamText;
    QString ListDatasetName;
    std::string LastRelatedTab;
    std::string UserName;
    // What the bulk actions ask the user.
    std::shared_ptr<TCentreDialogs> Dialogs = DefaultCentreDialogs();

    // ---- the virtual operations
    // The search with the link's fixed condition, and the rights block of the user.
    void BuildSearchSQL() override;
    virtual void InitData();
    // A derived centre may refuse a transfer (and say why).
    virtual bool CheckCanTrans(const std::string& NewOwner, const std::string& KeyList);
    // Page 1, and the first time the search fields and the related tabs.
    void RefreshData() override;
    // Keys: ParamField, Param, Action, SearchSQL, SearchField, KeyWord, FilterName.
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;

    void RefreshPage() override;
    // The related tabs follow the current record.
    void RefreshDetail();
    // The keys of the selected rows joined by ",".
    std::string GetNoList();
    std::string GetCurrrentGroups();
    void FormActivate() override;
    // The layout, page size and related tab go to the local settings file.
    void SaveSettings();

    // ---- the window's parts
    QAction* BtnRefresh;
    QToolButton* BtnRights;
    QAction *BtnRightsAction, *BtnSMS, *BtnMail, *BtnInternet, *BtnSearch;
    QMenu* PopupMenuRights;
    QAction *MITransTo, *MIAssignTo, *MIShareState, *NImport, *NExportList, *NExportDetail;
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
    void PageControlChange(int Index);
    // Ticks the item and makes it its menu's default.
    void MenuItemOnClick(QAction* Item);

protected:
    // The list's columns are kept in the file of this form name, whatever name the window got (a
    // window opened while another of the form is open gets "_1" added).
    void KeepLayoutAs(const QString& FormName);
    TCentreBulkActions::TContext BulkContext();
    void CreateOnce() override;
    // Publishes the list and prepares the bookmark tree, once.
    void PrepareList() override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void UnregisterList();
    // Each related item shows or hides its tab by the kinds it is for.
    void ShowRelatedTabs();
    void ApplyKeyword(const std::string& KeyWord);
    // The search found nothing: the owner of the record the search names, when there is one.
    void ShowHiddenOwner(const std::string& SearchSQL);

    bool FSettingsSaved = false;
    int FLeftWidth = 0;
    int FBottomHeight = 0;
    IServicesInterface* FListServices = nullptr;
    tarvix::dataset::DataSource DataSourceMain;
};
