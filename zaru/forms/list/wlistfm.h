#pragma once

// The generic list window over one business table described by its function's row of
// Sys_Functions: a page of records at a time in a data-aware grid, an optional detail grid of
// the current record, the bookmark tree on the left, the quick-search bar and a toolbar whose
// record actions go to the table's record editor through app links. A plug-in list derives from
// it, supplies its connection, services, function name and receipt type in InitData, and the
// metadata does the rest. Nothing is loaded before the registry calls ApplinkInit.

#include "platform/dataset/datalink.h"
#include "zaru/forms/list/pagedlistfm.h"

#include <QString>

#include <string>

class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;

class ZARU_EXPORT TWListFm : public TPagedListFm {
    Q_OBJECT

public:
    explicit TWListFm(QWidget* Parent = nullptr);
    ~TWListFm() override;

    // ---- set by the plug-in in InitData (FunctionName, ReceiptType before the inherited call)
    std::string ReceiptLink;
    std::string DetailTable, DetailLinkField;
    std::string ParamText;
    std::string SearchKind;
    TClientDataSet* DetailDataset = nullptr;
    QString ListDatasetName;

    // ---- the virtual operations
    void RefreshPage() override;
    virtual void RefreshDetail();
    virtual void InitData();
    virtual void DataSetListAfterScroll(TDataSet*) { }
    // Keys: ParamField, Param, Action, SearchKind, SearchSQL, FilterName, KeyField.
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;

    // The keys of the selected grid rows joined by ","; rows that cannot be reached and empty
    // keys are skipped.
    std::string GetNoList();
    void FormActivate() override;

    // ---- the window's parts
    QAction *BtnDetail, *BtnRefresh, *BtnSearch;
    QSplitter* Splitter;
    TSearchFrame* SearchFrame;
    TQuickSearchBar* Panel2;
    TPagingBar* Panel6;
    TKVBDBGrid* KVBDBGridList;
    // The detail pane: made for a function with a detail table, none otherwise.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetDetail = nullptr;
    TKVBDBGrid* KVBDBGridDetail = nullptr;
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
    void BtnRefreshClick() { RecountPage(); }
    void NAdvSearchClick();
    void SearchFrameTreeViewSearchDblClick();
    void NSearchNow_oldClick();
    void NSearchAllData_oldClick();

protected:
    void CreateOnce() override;
    // The list dataset, published, and the bookmark tree, made on the first load.
    void PrepareList() override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void ListAfterScroll();
    void UnregisterList();
    void MakeDetailPane();

    // The services the list dataset was published through; it is withdrawn through them.
    IServicesInterface* FListServices = nullptr;
    tarvix::dataset::DataSource DataSourceMain;
    tarvix::dataset::DataSource DataSourceDeltail;
    QSplitter* FGrids;
};
