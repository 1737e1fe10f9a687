#pragma once

// The generic record editor: a toolbar, a page control of designed tab sheets and a status bar,
// editing one record of one table. A derived editor designs its sheets (controls naming their
// columns, controlhints.h), and in InitTBField names its function and receipt type before calling
// the inherited step; everything else comes from the metadata: the function row (table, key,
// name column, guide text, action rights), tab-sheet rights, field rules and the print menu.
//
// Building runs once, before the window is first used (ApplinkInit, showing it, DoShowModal):
// FormCreate, which a constructor cannot do for a derived editor. Every step is virtual, in the
// order below, so derived editors change single steps.
//
// Deliberate differences from the editor this one follows:
// - A save that fails, or reports failure, gives up its pending record (the controls keep what
//   the user typed), so the next save cannot append a second one; a saved record is posted in
//   the editor's own copy too. A page that fails to save its controls posts nothing.
// - A deletion the server does not confirm keeps the window open with "删除时出现异常！".
// - A window made smaller than its sheets scrolls them.
// - Cancelling shows the stored record again (a cancelled new record or copy goes back to the
//   record it began from), so nothing cancelled can be saved later.
// - Closing is idempotent: a window closed by its deletion and again by the registry closes once.
// - Metadata that fails to load reads as none.

#include "zaru/core/interfaces/clientinterface.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/zaru_global.h"
#include "zaru/forms/editor/editorrules.h"
#include "zaru/forms/editor/recordpanel.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

class ZARU_EXPORT TWEditorFm : public QWidget, public IWGCFormInterface, public TRecordPanel {
    Q_OBJECT

public:
    explicit TWEditorFm(QWidget* Parent = nullptr);
    ~TWEditorFm() override;

    // The form's lifetime is Qt's: references are not counted.
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }

    // ---- IWGCFormInterface
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
    // Shows the window modally (through the modal hook) and answers its modal result.
    std::int32_t DoShowModal() override;
    void Do_Close() override;

    // Builds the window from the metadata; the first call only.
    void FormCreate();
    bool Created() const { return FCreated; }

    // ---- fields (the plug-in contract and the state)
    std::string FunctionName;
    std::string ReceiptType;
    std::string TableName, KeyField, ValueField;
    bool UseActionRight = false;
    std::string UserActionWords;
    std::string UserName;
    TClientDataSet* MasterDataset = nullptr;
    // Cached by TGlobal (its own): the function row, tab rights and field rules. None when they did
    // not load.
    TDataSet* FunctionRow = nullptr;
    TDataSet* PageRows = nullptr;
    TDataSet* CheckInputRows = nullptr;
    // The opening list's page data, published by the list under the link's "ListDataset".
    TDataSet* ListDataset = nullptr;
    std::int32_t KeyNo = 0;
    // Statements queued by AddDictionaryComboboxItem, with the list each fills in InitPageData.
    std::vector<std::pair<std::string, QPointer<QComboBox>>> ComboSQLQueue;
    int ModalResult = 0;

    // ---- the steps (the panel's states and buttons are TRecordPanel's)
    virtual void InitTBField();
    virtual void InitPageData();
    void ControlEditState(bool Browse) override;
    virtual IConnection* GetFormConnection() = 0;
    virtual IServicesInterface* GetFormServices() = 0;
    virtual bool CheckCanDelete();
    virtual bool CheckInputData();
    virtual void DoDelete();
    virtual void DoDeleteData();
    virtual void DoSave();
    virtual void DoCustomSave();
    virtual void DoCancel();
    void ClearData() override;
    virtual void ReadData();
    // Both answer whether every page went through.
    virtual bool ReadMasterData();
    virtual bool SaveMasterData();
    virtual void RefreshData();
    virtual void GetDataSetMasterSQL(std::string& SQL);
    virtual void CustSaveData();
    virtual void ApplinkDoAdd(const std::string& Params);
    virtual void SetEditPanelEnabled(bool Enabled);
    virtual void NPrintMenuClick(QAction* Sender);

    // ---- helpers for derived editors
    // Fills Items from SQL in InitPageData (a statement, or a table whose second column is taken).
    void AddDictionaryComboboxItem(const std::string& SQL, QComboBox* Items);
    // The text before the first Separator into Field1, the rest into Field2.
    void SaveMultiData(
        const std::string& Field1, const std::string& Field2, const std::string& Separator, const std::string& Text);
    // 0 for an empty or invalid text.
    static std::int32_t ExtStrToInt(const std::string& Text);
    static TDateTime ExtStrToDateTime(const std::string& Text);
    // 0 for an empty text; an invalid one raises.
    static double ExtStrToFloat(const std::string& Text);
    std::string GetUserDepartment() const;
    // Ticks the item and makes it its menu's default.
    void MenuItemOnClick(QAction* Item);
    // One Sys_CheckInput row per focusable control of the shown pages (but "TabSheetFunc") that
    // has none yet; then the rows are read again.
    void SaveControls();

public slots:
    // Published for a double click on the toolbar; the editor's own form binds it to no control,
    // so only a derived form that wires it (or a call by name) records the controls.
    void RzToolbar1DblClick();

public:
    // ---- the toolbar (新增, 修改 and 复制 are TRecordPanel's)
    void BtnSaveClick();
    void BtnDeleteClick();
    void BtnCancelClick();
    void BtnBackClick();
    void BtnNextClick();
    // Opens the print menu 2 pixels below the button, on a left-button release only.
    void BtnPrintMouseUp(Qt::MouseButton Button);

    // ---- components
    QWidget* MainToolBar;
    QSplitter* SpToolbar;
    QWidget* FrameNav;
    QToolButton *BtnBack, *BtnNext;
    QWidget* PanelButtons;
    QToolButton *BtnNew, *BtnEdit, *BtnSave, *BtnDelete, *BtnCancel, *BtnCopy, *BtnPrint;
    QWidget* PanelGuide;
    QLabel* LabelGuide;
    QWidget* PanelMaster;
    QTabWidget* PageControl1;
    QWidget* TabSheetBase;
    QStatusBar* StatusBar1;
    QLabel* StatusPanels[4];
    QMenu* PopupMenuPrint;

    // The text of status panel 0 to 3.
    QString StatusText(int Panel) const;
    // Adds a designed sheet after the others.
    QWidget* AddSheet(const QString& Caption, const QString& Name);

signals:
    // Once per window, when it closes.
    void Closed();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    // In insert or edit state the user confirms leaving the changes.
    virtual bool FormCloseQuery();
    virtual void FormClose();

    // What the editor knows of its user.
    TEditorUser User() const;
    // The sheets whose tab shows, in order.
    std::vector<QWidget*> ShownSheets() const;
    void RefreshSteps();
    // The opening list's dataset while the list still publishes it; none once it is gone.
    TDataSet* CurrentList();
    void ShowStatus();
    // A confirmation titled "Tarvix提示"; true for OK.
    static bool Confirm(const std::string& Text);

private:
    void InitActionRight();
    void CreatePages();
    void InitControls();
    void InitPageControls(QWidget* Container);
    void SavePanelControls(QWidget* Container);
    void InitPopupmenu(QMenu* Menu);
    void AddPrintEntries(QMenu* Menu, const std::vector<TEditorRules::TPrintEntry>& Entries);
    void CommitPendingEdit();
    // Each designed sheet asks for the room its inputs take, so a smaller window scrolls it.
    void FitSheetsToTheirInputs();
    // Drops a record left in edit or insert state by a save that did not go through.
    void DropPendingRecord();
    QToolButton* AddButton(QWidget* Panel, const char* Name, const QString& Caption, const char* Hint, int Image);

    std::string FListDatasetName;
    bool FCreated = false;
    bool FPlaced = false;
    bool FClosed = false;
    std::unique_ptr<TClientDataSet> FMaster;
};
