/*
 * Edits one record of a table in a dialog whose editors are built from the table's columns.
 * AddRecord and EditRecord work on the caller's data set and run the dialog modally through Run,
 * while ApplinkInit queries a data set of its own and leaves the showing to its caller. Both build
 * the editors first, then clear or load them, then set the buttons. Saving writes the editors into
 * the data set row and posts that to the database; the mode decides between a new row and the
 * current one.
 */
#include "plugins/dictionary/formdictinput.h"

#include "plugins/dictionary/dictlinkparams.h"
#include "plugins/dictionary/dictmanclient.h"
#include "plugins/dictionary/framecontrolscrollbox.h"
#include "plugins/dictionary/pairchecks.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/fieldeditors/editinterface.h"
#include "zaru/forms/list/listpage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

TFormDictInput::TFormDictInput(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName("FormDictInput");
    setWindowTitle("字典编辑");
    resize(541, 472);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnCopy = TListPage::ToolAction(ToolBar, "BtnCopy", "复制", QStyle::SP_FileDialogNewFolder);
    BtnSave = TListPage::ToolAction(ToolBar, "BtnSave", "保存", QStyle::SP_DialogSaveButton);
    BtnDelete = TListPage::ToolAction(ToolBar, "BtnDelete", "删除", QStyle::SP_TrashIcon);
    ToolBar->addSeparator();
    BtnExit = TListPage::ToolAction(ToolBar, "BtnExit", "退出", QStyle::SP_DialogCloseButton);
    Frame = new TFrameControlScrollBox(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Frame, 1);

    connect(BtnCopy, &QAction::triggered, this, [this] { BtnCopyClick(); });
    connect(BtnSave, &QAction::triggered, this, [this] { BtnSaveClick(); });
    connect(BtnDelete, &QAction::triggered, this, [this] { BtnDeleteClick(); });
    connect(BtnExit, &QAction::triggered, this, [this] { BtnExitClick(); });
}

TFormDictInput::~TFormDictInput() = default;

HRESULT TFormDictInput::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<IWGCFormInterface>(this, iid, obj);
}

void TFormDictInput::UpdateButtons()
{
    // The test for a data set comes first, as there is none until Run or ApplinkInit has set one.
    // An enabled delete button thus also vouches for a data set with a row.
    const bool record = FData && FData->active() && !FData->isEmpty();
    BtnSave->setEnabled(!FKeyField.empty());
    BtnSave->setToolTip(FKeyField.empty() ? "此表没有关键字段，不能保存" : "");
    // Only the record the dialog shows may go, never one behind a new record.
    BtnDelete->setEnabled(FCanDelete && FMode == TFrameMode::Edit && record && !FKeyField.empty());
}

bool TFormDictInput::Run(TFrameMode Mode, const std::string& TableName, const std::string& KeyField, TKVBDBGrid* Grid,
    TClientDataSet* DataSet)
{
    FMode = Mode;
    // Borrowed from the caller, who has to keep it alive while the dialog is open. Only the link's
    // way fills FOwnData.
    FData = DataSet;
    FTableName = TableName;
    FKeyField = KeyField;
    std::string key = KeyField;
    // The key name goes in as the caller gave it and may come back filled by the frame; an empty
    // result leaves the caller's name in force.
    Frame->BuildFieldEditors(TableName, DataSet, DictConnection(), nullptr, key, Grid);
    if (!key.empty())
        FKeyField = key;
    RequireWhatTheRowRequires(Frame->Pairs(), FTableName, *FData);
    if (Mode == TFrameMode::Add)
        Frame->ClearEditors(false);
    else
        Frame->LoadEditorsFromDataSet(DataSet, false);
    // Has to follow the building of the editors, since that can settle the key field on which both
    // save and delete depend.
    UpdateButtons();
    ShowModal(this);
    return result() == QDialog::Accepted;
}

bool TFormDictInput::AddRecord(
    const std::string& TableName, const std::string& KeyField, TKVBDBGrid* Grid, TClientDataSet* DataSet)
{
    return Run(TFrameMode::Add, TableName, KeyField, Grid, DataSet);
}

bool TFormDictInput::EditRecord(
    const std::string& TableName, const std::string& KeyField, TKVBDBGrid* Grid, TClientDataSet* DataSet)
{
    return Run(TFrameMode::Edit, TableName, KeyField, Grid, DataSet);
}

void TFormDictInput::ApplinkInit(TObject*, const char* Params, bool& Handled)
{
    const TDictInputParams params = ReadDictInputParams(Params ? Params : "");
    if (params.TableName.empty()) {
        Handled = false;
        return;
    }
    // The names go into SQL text as they stand, so they are checked before the first query is
    // built.
    if (const std::string refused = CheckInputNames(params); !refused.empty()) {
        MessageBoxDlg(refused, "错误提示", TMsgDlgType::mtError, mbOK);
        Handled = false;
        return;
    }
    // Makes a successful save close the dialog instead of preparing another record.
    FByLink = true;
    FTableName = params.TableName;
    FKeyField = params.KeyField;
    FSearchField = params.SearchField;
    FSearchValue = params.SearchValue;
    FCanDelete = params.CanDelete;
    // The dialog owns this data set, and FData only points to it, so the handlers work the same in
    // both ways of opening.
    FOwnData.reset(DictConnection()->NewClientDataSet(nullptr));
    FData = FOwnData.get();
    DictConnection()->RefreshQuery(FData, DictInputQuery(params));
    Frame->SetFixedField(FSearchField);
    std::string key = FKeyField;
    Frame->BuildFieldEditors(FTableName, FData, DictConnection(), nullptr, key, nullptr);
    if (!key.empty())
        FKeyField = key;
    RequireWhatTheRowRequires(Frame->Pairs(), FTableName, *FData);
    FMode = params.Insert ? TFrameMode::Add : TFrameMode::Edit;
    if (FMode == TFrameMode::Add)
        Frame->ClearEditors(false);
    else
        Frame->LoadEditorsFromDataSet(FData, false);
    // Comes after clearing or loading, which would otherwise replace the value the link
    // prescribes.
    if (!FSearchField.empty())
        Frame->SetEditorValueByName(FSearchField, FSearchValue);
    if (!params.Caption.empty())
        setWindowTitle(QString::fromStdString(params.Caption));
    // A missing dimension keeps the current one: with only Width=800 the dialog becomes 800 by
    // 472.
    if (params.Width || params.Height)
        resize(params.Width.value_or(width()), params.Height.value_or(height()));
    UpdateButtons();
}

void TFormDictInput::showEvent(QShowEvent* Event)
{
    // Centres the dialog at each show with the size it has by then. At 541 by 472 its own centre
    // is 270, 235; on a free area of 1920 by 1040 with centre 959, 519 it moves to 689, 284.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(Event);
}

void TFormDictInput::BtnSaveClick()
{
    if (!FData || FKeyField.empty())
        return;
    // Set again right before saving, so the record keeps the link's search value whatever the
    // editor holds by now.
    if (!FSearchField.empty())
        Frame->SetEditorValueByName(FSearchField, FSearchValue);
    // Runs before the data set is touched, so a refused check leaves no half-begun row to cancel.
    if (!CheckPairsBeforeSaving(Frame->Pairs()))
        return;
    const bool adding = FMode == TFrameMode::Add;
    try {
        if (adding)
            FData->append();
        else
            FData->edit();
        Frame->SaveEditorsToDataSet(FData);
        // Needs the row still in its append or edit state with the new values in it; the local
        // cancel or post comes after the database has accepted them.
        DictConnection()->DoPost(FData, FTableName.c_str(), FKeyField.c_str(), false);
        // A new row gets its key from the database; whoever lists the table reads it back.
        if (adding)
            FData->cancel();
        else
            FData->post();
    } catch (const std::exception& e) {
        // Takes the data set out of its append or edit state. The editors and the mode stay as
        // they are, so the user can correct the input and save again.
        FData->cancel();
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        return;
    }
    if (FByLink) {
        accept();
        return;
    }
    // Ready for the next record.
    FMode = TFrameMode::Add;
    // The dialog is in Add mode from here on, so UpdateButtons turns deleting off: the data set
    // may still stand on the record just saved.
    Frame->ClearEditors(true);
    UpdateButtons();
}

void TFormDictInput::BtnDeleteClick()
{
    // The enabled test must come first, because it guarantees the data set read next to it. A
    // record without a key value can't be singled out and isn't deleted.
    if (!BtnDelete->isEnabled() || FData->fieldByName(FKeyField).asString().empty())
        return;
    if (MessageBoxDlg("确定要删除本记录吗？", "提示", TMsgDlgType::mtInformation, mbOK | mbCancel) != mrOk)
        return;
    try {
        DictConnection()->DeleteWithLog(FData, FTableName.c_str(), FKeyField.c_str());
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        // After a failure the dialog stays open on the record.
        return;
    }
    accept();
}

void TFormDictInput::BtnCopyClick()
{
    Frame->EnableEditors();
}

void TFormDictInput::BtnExitClick()
{
    accept();
}

// Escape and the window's close button both arrive here in a QDialog, so they end as Accepted and
// Run answers true for them too, whether or not anything was saved.
void TFormDictInput::reject()
{
    // Whatever was saved stays saved: closing the window is leaving through "退出".
    accept();
}
