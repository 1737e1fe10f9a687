#pragma once

// The dictionary list window "字典维护" (app://MiniDictEditor?DictName=…): one table's rows in a
// grid, added, edited and deleted through the record input dialog.

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datalink.h"
#include "zaru/core/interfaces/clientinterface.h"
#include "zaru/core/interfaces/platformtypes.h"

#include <QWidget>

#include <memory>
#include <string>

class IConnection;
class QAction;
class QToolBar;
class TKVBDBGrid;

class TMiniEditorFm : public QWidget, public IWGCFormInterface, public IPagedForm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMiniEditorFm(QWidget* Parent = nullptr);
    ~TMiniEditorFm() override;

    // DictName, Caption ("字典维护" when none), Width, Height. Without a table nothing is listed
    // and the link is not handled; a name that is no plain name is refused.
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
    std::int32_t DoShowModal() override { return 0; }
    void Do_Close() override { }
    void SetTabSheet(TTabSheet*) override { }
    TTabSheet* GetTabSheet() override { return nullptr; }
    void Reserved3(std::int32_t, std::int32_t) override { }
    void Reserved4() override { }
    void Reserved5() override { }
    void Reserved6() override { }
    void Reserved7() override { }
    void Reserved8() override { }
    void Reserved9() override { }
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }

    void BtnNewClick();
    void BtnEditClick();
    // Asks first; deletes the current row by its key.
    void BtnDeleteClick();
    void RefreshData();

    const std::string& TableName() const { return FTableName; }
    const std::string& KeyField() const { return FKeyField; }
    TClientDataSet* DataSet() const { return FData.get(); }

    QToolBar* ToolBar;
    QAction* BtnNew;
    QAction* BtnEdit;
    QAction* BtnDelete;
    QAction* BtnExit;
    TKVBDBGrid* DBGrid;

protected:
    // Taken up again, the list shows the rows other windows changed meanwhile.
    bool event(QEvent* Event) override;

private:
    void UpdateButtons();
    // The record dialog over the list's grid; the grid keeps its column widths.
    template <class Run> bool RunDialog(Run Dialog);

    std::unique_ptr<TClientDataSet> FData;
    tarvix::dataset::DataSource FSource;
    std::string FTableName;
    std::string FKeyField;
};
