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
// at once; 修改 reads the row into the panel again; a deletion the server does not confirm says
// "删除时出现异常！". Typed input is never lost without a word: before another row comes into the
// panel (a click, the keys, another page or page size, a search, a new row, closing) while the
// panel holds input not yet saved, the window asks "数据尚未保存，是否保存？" (Yes stores it, No
// drops it, Cancel stays on the row); a click on the row the panel stands on keeps the input.
// 取消 shows the selected row again rather than an empty panel the grid would contradict, and in
// browse state the panel takes no input, which nothing could save.

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datalink.h"
#include "zaru/forms/editor/recordpanel.h"
#include "zaru/forms/list/pagedlistfm.h"

#include <QStringList>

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
    // Unsaved input in the panel is stored, dropped or kept, as the user answers.
    bool MayReplaceRows() override;
    // The panel holds input the list does not: typed, picked or copied since the row (or the empty
    // new row) was shown, in insert or edit state.
    bool PanelChanged() const;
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
    // A new row in the panel, its starting values counted as shown.
    void StartNewRow();
    // What the panel shows now counts as unchanged, shown for the list's current row.
    void PanelShown();
    // Every control's state on the sheets, bound or not.
    QStringList PanelValues() const;
    // mrYes, mrNo or anything else for staying.
    int AskToStore() const;
    // The checks and the save; answers whether the panel was stored.
    bool StorePanel();
    // The panel as shown before the input; the row, or the new row's starting values.
    void RevertPanel();
    // The list's cursor to that row without it counting as a selection; false when it is gone.
    bool MoveCursor(const tarvix::dataset::Bookmark& Row);

    // While saving, the rows the save appends do not count as selections.
    bool FSaving = false;
    // While the window itself moves the cursor back or on.
    bool FMoving = false;
    // The list row the panel stands on (for a new row: the row selected when it began), and the
    // controls' states when it was shown.
    tarvix::dataset::Bookmark FShownRow;
    QStringList FShownValues;
    // Copied values wait to be saved as a new record.
    bool FCopied = false;
    std::unique_ptr<TClientDataSet> FList;
    tarvix::dataset::DataSource DataSourceMain;
};
