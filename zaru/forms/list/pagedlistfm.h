#pragma once

// What the list window, the centre and the list with an editor panel share: a toolbar that opens
// with 新增, 修改 and 删除 and ends with 退出, one page of the function's table at a time in a
// read-only grid under the quick-search bar and the paging bar, the window events that build the
// window once and follow the page-size option, the button rights, and the searches of the bar
// (and of the bookmark tree, in the windows that have one). A window makes its parts through the
// helpers below, lays them out and keeps what only it does.

#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/core/zaru_global.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/common/pagingstate.h"
#include "zaru/forms/search/quicksearchmodel.h"

#include <QStyle>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class IConnection;
class QAction;
class QToolBar;
class TAppLinkParams;
class TFunctionMeta;
class TKVBDBGrid;
class TQuickSearchBar;
class TSearchFrame;
namespace tarvix::dataset {
class DataSource;
}

class ZARU_EXPORT TPagedListFm : public QWidget, public ICRMApplink {
    Q_OBJECT

public:
    // ---- FunctionName and ReceiptType are set by the derived window before the inherited
    // metadata step (InitData, InitTBField); the rest follows from the function's row.
    std::string FunctionName;
    std::string ReceiptType;
    std::string TableName, KeyField, OrderField, OrderType;
    bool UseActionRight = false;
    std::string UserActionWords;
    TPagingState Paging;
    // The search condition, and the where condition BuildSearchSQL makes of it with the fixed
    // condition ParamField = ParamValue.
    std::string SearchWhere, WhereCondition;
    std::string ParamField, ParamValue;
    std::int32_t CurrentKey = 0;
    TClientDataSet* ListDataset = nullptr;
    TDataSet* FunctionRow = nullptr;
    TDataSet* CheckInputRows = nullptr;

    virtual IConnection* GetFormConnection() = 0;
    virtual IServicesInterface* GetFormServices() = 0;
    virtual void BuildSearchSQL();
    // Page 1 with a fresh count.
    virtual void RefreshData();
    // The current page; counts only when the total is 0.
    virtual void RefreshPage() = 0;
    // The current page with a fresh count (刷新, and after a card or an action that may have
    // added or removed records); a page beyond the last becomes the last.
    void RecountPage();
    // A fresh count, the page as it is (after a row the window itself appended).
    void Recount();
    // Asked before the rows shown give way to others (another page or page size, a search); a
    // window answers false to keep them. Every list may change them.
    virtual bool MayReplaceRows() { return true; }
    // Reads the metadata, the rights and the page sizes; runs once, before the first load.
    void FormCreate();
    virtual void FormActivate() = 0;

    // The quick-search bar's condition on every record: the grid's filters go, then page 1 afresh.
    void SpeedButtonSearchClick();
    // The quick-search condition becomes the search condition, then page 1 afresh.
    void QuickSearchFromALLData();
    void BtnExitClick();
    // A search the bookmark tree sends: the grid's filters go, then page 1 afresh.
    void SearchDataEvent(const std::string& SQL, const std::string& Caption);

    // IInterface: the window is freed with its MDI child, not by references.
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }

    // ---- the toolbar's parts every list has
    QToolBar* W7ToolBar1;
    QAction *BtnNew, *BtnEdit, *BtnDelete, *BtnExit;

protected:
    explicit TPagedListFm(QWidget* Parent);

    // The window's part of FormCreate.
    virtual void CreateOnce() = 0;
    // The window's list dataset, made (and published) on the first load.
    virtual void PrepareList() = 0;
    // Sends a link through the services (no sender).
    virtual void Navigate(const std::string& Link);
    bool ListHasRecords() const;

    // ---- making the parts
    // The handlers of 新增, 修改 and 删除.
    void WireRecordButtons(
        const std::function<void()>& New, const std::function<void()>& Edit, const std::function<void()>& Delete);
    // A toolbar button after the others; Hint is the action word the button rights test.
    QAction* AddTool(const char* Name, const char* Caption, QStyle::StandardPixmap Icon,
        const std::function<void()>& Click, const char* Hint = "");
    // A separator and 退出, the toolbar's last button.
    void AddExitButton();
    TQuickSearchBar* MakeSearchBar(TQuickSearchVariant Variant, QWidget* Parent);
    TPagingBar* MakePagingBar(TPagingBar::TOptions Options, QWidget* Parent);
    // The list's read-only grid on Source, its title and menu features on; rows are picked one at a
    // time unless MultiSelect.
    TKVBDBGrid* MakeListGrid(QWidget* Parent, const char* Name, tarvix::dataset::DataSource* Source, bool MultiSelect);
    static TKVBDBGrid* ReadOnlyGrid(QWidget* Parent, const char* Name);

    // ---- the steps the windows share
    // The table, key, order and rights of the function's row; FunctionRow loaded by the caller.
    TFunctionMeta TakeFunctionMeta();
    // Hides the toolbar buttons the user's action rights do not allow.
    void InitActionRight();
    // The page sizes of the option, the first chosen, and the paging from the start.
    void InitPageSizes();
    // Page 1 again when the page-size option changed while the window was open.
    void FollowPageSizeOption();
    // The page Paging names; answers the current row's key, nothing when the list is not open.
    std::optional<std::int32_t> FetchPage();
    // The bar's fields from the first page: the table, key and field rules, then the given detail and
    // preselected field.
    void PrepareSearchFields(TDataSet* Detail, const std::string& SearchKind);
    // The link's text with the user's properties put in, as Text; ParamField and ParamValue read.
    TAppLinkParams ReadLinkParams(const char* Params, std::string& Text);
    // The search condition starts empty; the link's SearchSQL, when it has one, becomes it, the
    // bar's values going, and page 1 is read afresh. Answers that SearchSQL (empty: nothing read).
    std::string SearchByLink(const TAppLinkParams& Params);
    // The bookmark tree's step (the advanced search, a double click on a saved one, a named filter
    // opened) gives the search condition, then page 1 afresh.
    void SearchByFrame(void (TSearchFrame::*Step)());
    void SearchByFilter(const std::string& FilterName);

    void showEvent(QShowEvent* Event) override;
    bool event(QEvent* Event) override;

    bool FCreated = false;
    TQuickSearchBar* FSearchBar = nullptr;
    TPagingBar* FPagingBar = nullptr;
    TKVBDBGrid* FListGrid = nullptr;
    // The bookmark tree, in the windows that have one.
    TSearchFrame* FSearchFrame = nullptr;
};
