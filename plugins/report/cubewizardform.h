#pragma once

// The report wizard "报表创建向导": a new report or a stored one taken through five pages: the
// view, the fields, the filters, controls and decompositions, the main dimension and the cross
// columns, and the name with an optional relation.

#include "plugins/report/cube/cubesource.h"
#include "plugins/report/cube/wizardmodel.h"
#include "zaru/core/interfaces/clientinterface.h"

#include <QDialog>

#include <memory>

class IConnection;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TKVBDBGrid;
class TKVBStringGrid;

namespace tarvix::dataset {
class DataSource;
}

class TCubeWizardForm : public QDialog, public IWGCFormInterface {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCubeWizardForm(QWidget* Parent = nullptr);
    ~TCubeWizardForm() override;

    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return -1; }
    std::int32_t _Release() noexcept override { return -1; }
    // "Action=Create", or "Action=Edit&CubeName=name.rpt"; any other action is not handled, so no
    // dialog shows.
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
    std::int32_t DoShowModal() override;
    void Do_Close() override;

    WizardModel& Model() { return *FModel; }
    int PageIndex() const;

    // "下一步": checks and takes the page, then moves on; on the last page it finishes.
    void NextClick();
    // "上一步": moves back taking nothing.
    void PriorClick();
    void ExecuteScript();
    void AddCrossColumn();
    void DeleteCrossColumns();
    void ClearRelation();

    // ---- the pages' controls
    QStackedWidget* PageControl;
    QComboBox* ComboBoxExistViews;
    QPushButton* SpeedButtonExec;
    QTabWidget* ScriptPages;
    QPlainTextEdit* MemoSQL;
    TKVBDBGrid* ScriptGrid;
    TKVBStringGrid* KVBStringGrid;
    QListWidget* CheckListBoxFilter;
    QListWidget* CheckListBoxControl;
    QListWidget* CheckListBoxGroup;
    QListWidget* CheckListBoxMainDemension;
    QListWidget* ListBoxCrossField;
    QPushButton* BitBtnDel;
    QComboBox* ComboBoxMeasureMents;
    QComboBox* ComboBoxDimension;
    QComboBox* ComboBoxDateType;
    QPushButton* BitBtnAdd;
    QLineEdit* EditCubeName;
    QComboBox* ComboKeyField;
    QComboBox* ComboRelation;
    QPushButton* btnClear;
    QPushButton* BitBtnPrior;
    QPushButton* BitBtnNext;
    QPushButton* BitBtnCancel;

private:
    QWidget* BuildViewPage();
    QWidget* BuildFieldPage();
    QWidget* BuildStylePage();
    QWidget* BuildTablePage();
    QWidget* BuildSavePage();
    void FillViews();
    void ShowPage(int Index);
    bool CommitPage(int Index);
    void FillFieldPage();
    void FieldGridClick();
    void Finish();
    IConnection* Connection();

    InterfacePtr<IConnection> FConnection;
    std::unique_ptr<CubeSource> FSource;
    std::unique_ptr<WizardModel> FModel;
    std::unique_ptr<TClientDataSet> FScriptData;
    std::unique_ptr<tarvix::dataset::DataSource> FScriptSource;
};
