#pragma once

// The record input dialog "字典编辑": the field layout frame of one record of a table, to add or
// edit it. The list window opens it for one record after another; a link
// (app://MiniDictEditorInput?TableName=…&SearchField=…&SearchValue=…&Action=Insert) opens it on
// the record of a search value, for example a row belonging to a parent record.

#include "platform/dataset/clientdataset.h"
#include "plugins/dictionary/dicteditorlogic.h"
#include "zaru/core/interfaces/clientinterface.h"
#include "zaru/core/interfaces/platformtypes.h"

#include <QDialog>

#include <memory>
#include <string>

class IConnection;
class QAction;
class QToolBar;
class TFrameControlScrollBox;
class TKVBDBGrid;

class TFormDictInput : public QDialog, public IWGCFormInterface {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormDictInput(QWidget* Parent = nullptr);
    ~TFormDictInput() override;

    // TableName, KeyField, SearchField, SearchValue, Width, Height, Caption, Action, CanDel.
    // Without a table the link is not handled; a name that is no plain name is refused.
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
    std::int32_t DoShowModal() override { return 0; }
    void Do_Close() override { }
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }

    // A new record of the list's data set, or its current one; true when the dialog closed with
    // OK (after any number of saves).
    bool AddRecord(
        const std::string& TableName, const std::string& KeyField, TKVBDBGrid* Grid, TClientDataSet* DataSet);
    bool EditRecord(
        const std::string& TableName, const std::string& KeyField, TKVBDBGrid* Grid, TClientDataSet* DataSet);

    void BtnCopyClick();
    void BtnSaveClick();
    void BtnDeleteClick();
    void BtnExitClick();

    TFrameMode Mode() const { return FMode; }
    bool OpenedByLink() const { return FByLink; }
    TClientDataSet* DataSet() const { return FData; }
    const std::string& KeyField() const { return FKeyField; }

    QToolBar* ToolBar;
    QAction* BtnCopy;
    QAction* BtnSave;
    QAction* BtnDelete;
    QAction* BtnExit;
    TFrameControlScrollBox* Frame;

    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool Run(TFrameMode Mode, const std::string& TableName, const std::string& KeyField, TKVBDBGrid* Grid,
        TClientDataSet* DataSet);
    void UpdateButtons();

    TFrameMode FMode = TFrameMode::Add;
    TClientDataSet* FData = nullptr;
    std::unique_ptr<TClientDataSet> FOwnData;
    std::string FTableName;
    std::string FKeyField;
    std::string FSearchField;
    std::string FSearchValue;
    bool FByLink = false;
    bool FCanDelete = true;
};
