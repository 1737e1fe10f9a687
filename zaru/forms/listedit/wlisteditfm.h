#pragma once

// The list window with an editor panel, for small tables (settings, rules, dictionaries): one MDI
// child holding a paged read-only grid under a page control of designed tab sheets, whose
// controls name their columns as the record editor's do. Selecting a row puts it into the panel
// ready to change; new rows are entered in the same panel. It pages and searches as the list
// window does, without bookmarks, detail grid or app links. A derived window designs its sheets
// and, in InitTBField, names its function before calling the inherited step; data first loads
// when the registry calls ApplinkInit.
//
// Deliberate differences from the window this one follows: a save that fails, or that the server
// does not confirm, gives up its pending row and stays in its state; a saved new row takes its
// key, so changing it again updates that record instead of inserting a second one; a deletion the
// server does not confirm says "删除时出现异常！".

#include "platform/dataset/datalink.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/core/zaru_global.h"
#include "zaru/forms/common/pagingstate.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class IConnection;
class QAction;
class QTabWidget;
class QToolBar;
class TKVBDBGrid;
class TPagingBar;
class TQuickSearchBar;

class ZARU_EXPORT TWListEditFm : public QWidget, public ICRMApplink {
    Q_OBJECT

public:
    explicit TWListEditFm(QWidget* Parent = nullptr);
    ~TWListEditFm() override;

    // ---- fields (FunctionName set by the derived window before the inherited InitTBField)
    std::string FunctionName;
    // For the derived window's own use; this window does not read it.
    std::string ReceiptType;
    std::string TableName, KeyField, OrderField, OrderType;
    bool UseActionRight = false;
    std::string UserActionWords;
    std::string UserName;
    TPagingState Paging;
    // The search condition, and the where condition BuildSearchSQL makes of it with the fixed
    // condition ParamField = ParamValue a derived window may set.
    std::string SearchWhere, WhereCondition;
    std::string ParamField, ParamValue;
    // The quick-search field preselected, by caption.
    std::string SearchKind;
    TClientDataSet* ListDataset = nullptr;
    TDataSet* FunctionRow = nullptr;
    // The field rules of every receipt type of the table (TGlobal's cache).
    TDataSet* CheckInputRows = nullptr;
    std::int32_t CurrentKey = 0;
    enum { esInsert = 0, esEdit = 1, esBrowse = 2 };
    int EditState = esBrowse;

    // ---- the steps, in slot order
    virtual void InitTBField();
    virtual void InitPageData();
    virtual void ControlEditState(bool Browse);
    virtual IConnection* GetFormConnection() = 0;
    virtual IServicesInterface* GetFormServices() = 0;
    virtual bool CheckCanAdd();
    virtual bool CheckCanEdit();
    virtual bool CheckCanDelete();
    virtual bool CheckInputData();
    virtual void DoAdd();
    virtual void DoEdit();
    virtual void DoDeleteData();
    virtual void DoSave();
    virtual void DoCancel();
    virtual void ClearData();
    virtual void BuildSearchSQL();
    // Both answer whether every page went through.
    virtual bool ReadMasterData();
    virtual bool SaveMasterData();
    // Page 1 with a fresh count; an empty page starts a new row.
    virtual void RefreshData();
    // Loads the data; the link's text is not read.
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;

    // The current page; counts only when the total is 0.
    void RefreshPage();
    // Reads the metadata, the rights and the page sizes; runs once, before the first load.
    void FormCreate();
    void FormActivate();
    // The current row into the panel, ready to change (after a scroll and a click on a cell).
    void RowSelected();
    // The quick-search condition becomes the search condition, then page 1 afresh.
    void QuickSearchFromALLData();

    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }

    // ---- the toolbar
    void BtnNewClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnSaveClick();
    void BtnCopyClick();
    void BtnCancelClick();
    void BtnExitClick();
    void SpeedButtonSearchClick();

    // ---- the window's parts
    QToolBar* W7ToolBar1;
    QAction *BtnNew, *BtnEdit, *BtnDelete, *BtnSave, *BtnCopy, *BtnCancel, *BtnExit;
    TQuickSearchBar* Panel2;
    TPagingBar* Panel6;
    QWidget* Panel1;
    QTabWidget* PageControlMaster;
    QWidget* TabSheetBase;
    TKVBDBGrid* KVBDBGrid;
    // Adds a designed sheet after the others.
    QWidget* AddSheet(const QString& Caption, const QString& Name);

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool event(QEvent* Event) override;
    bool ListHasRecords() const;

private:
    void InitActionRight();
    void PrepareList();
    // Drops a row left in edit or insert state by a save that did not go through.
    void DropPendingRow();

    bool FCreated = false;
    // While saving, the rows the save appends do not count as selections.
    bool FSaving = false;
    std::unique_ptr<TClientDataSet> FList;
    tarvix::dataset::DataSource DataSourceMain;
};
