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
// key, so changing it again updates that record instead of inserting a second one, and is counted
// at once; 修改 reads the row into the panel again, so what a cancel emptied is not saved over it;
// a deletion the server does not confirm says "删除时出现异常！".

#include "platform/dataset/datalink.h"
#include "zaru/forms/editor/recordpanel.h"
#include "zaru/forms/list/pagedlistfm.h"

#include <memory>
#include <string>

class QTabWidget;

class ZARU_EXPORT TWListEditFm : public TPagedListFm, public TRecordPanel {
    Q_OBJECT

public:
    explicit TWListEditFm(QWidget* Parent = nullptr);
    ~TWListEditFm() override;

    // ---- fields; FunctionName is set by the derived window before the inherited InitTBField,
    // and ReceiptType is for the derived window's own use (this window does not read it).
    std::string UserName;
    // The quick-search field preselected, by caption.
    std::string SearchKind;

    // ---- the steps (the list's are TPagedListFm's, the panel's states and buttons TRecordPanel's)
    virtual void InitTBField();
    virtual void InitPageData();
    void ControlEditState(bool Browse) override;
    virtual bool CheckCanDelete();
    virtual bool CheckInputData();
    // Edit state, with a row to change, read into the panel again.
    void DoEdit() override;
    virtual void DoDeleteData();
    virtual void DoSave();
    virtual void DoCancel();
    void ClearData() override;
    // Both answer whether every page went through.
    virtual bool ReadMasterData();
    virtual bool SaveMasterData();
    // Page 1 with a fresh count; an empty page starts a new row.
    void RefreshData() override;
    // Loads the data; the link's text is not read.
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;

    void RefreshPage() override;
    void FormActivate() override;
    // The current row into the panel, ready to change (after a scroll and a click on a cell).
    void RowSelected();

    // ---- the toolbar
    void BtnDeleteClick();
    void BtnSaveClick();
    void BtnCancelClick();

    // ---- the window's parts
    QAction *BtnSave, *BtnCopy, *BtnCancel;
    TQuickSearchBar* Panel2;
    TPagingBar* Panel6;
    QWidget* Panel1;
    QTabWidget* PageControlMaster;
    QWidget* TabSheetBase;
    TKVBDBGrid* KVBDBGrid;
    // Adds a designed sheet after the others.
    QWidget* AddSheet(const QString& Caption, const QString& Name);

protected:
    void CreateOnce() override;
    void PrepareList() override;
    void closeEvent(QCloseEvent* Event) override;

private:
    // Drops a row left in edit or insert state by a save that did not go through.
    void DropPendingRow();

    // While saving, the rows the save appends do not count as selections.
    bool FSaving = false;
    std::unique_ptr<TClientDataSet> FList;
    tarvix::dataset::DataSource DataSourceMain;
};
