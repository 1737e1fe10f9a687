/*
 * Adds attachments and an approval state to the base record editor. InitTBField decides whether
 * the business object runs a workflow, and InitPageData then opens the datasets that mode needs.
 * ReadMasterData refreshes attachments and sign status after each read, while PassCheck uses that
 * status to lock the record against edits and deletion. Signing writes state, signer and date into
 * the master row through DoSign, with a dialog choosing the state in workflow mode. DoCustomSave
 * gives a new workflow record its route, or enters a resubmission for an edited one, and notifies
 * the receivers of the first step.
 */
#include "zaru/forms/editors/weditorflowfm.h"
#include "zaru/core/qtext.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/datetime.h"
#include "platform/text/sqlquote.h"
#include "platform/text/stringlist.h"
#include "platform/text/trim.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/images/formimages.h"
#include "zaru/controls/images/imageindex.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/forms/common/applinkparams.h"
#include "zaru/forms/dialogs/editorsignfm.h"
#include "zaru/forms/editors/signroute.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using tarvix::text::quoted;

namespace {

// The caption and the hint are separate: the caption is what the user reads and the hint holds a
// short English word for the action.
QToolButton* toolButton(QWidget* Panel, const char* Name, const QString& Caption, const char* Hint)
{
    auto* button = new QToolButton(Panel);
    button->setObjectName(Name);
    button->setText(Caption);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    SetHint(button, Hint);
    return button;
}

} // namespace

// Builds the attachment page, its button with the add and delete menu, and the two signing
// buttons. The base constructor must have made the toolbar, the print button and the status panels
// already.
TWEditorFlowFm::TWEditorFlowFm(QWidget* Parent)
    : TWEditorFm(Parent)
{
    TabSheetFTP = AddSheet("附件", "TabSheetFTP");
    auto* ftpLayout = new QVBoxLayout(TabSheetFTP);
    KVBDBGridFTP = new TKVBDBGrid(TabSheetFTP);
    KVBDBGridFTP->setObjectName("KVBDBGridFTP");
    KVBDBGridFTP->SetDataSource(&DataSourceFTP);
    ftpLayout->addWidget(KVBDBGridFTP);
    KVBDBGridFTP->OnDblClick = [this](QObject*) { KVBDBGridFTPDblClick(); };

    auto* bar = static_cast<QHBoxLayout*>(PanelButtons->layout());
    // The position moves on with each insert, which gives the order print, attachments, sign,
    // unsign.
    int at = bar->indexOf(BtnPrint) + 1;
    BtnFTP = toolButton(PanelButtons, "BtnFTP", "附件", "FTP");
    BtnFTP->setIcon(GetImages24()->GetIcon(iiFolder));
    pmFTP = new QMenu(this);
    pmFTP->setObjectName("pmFTP");
    NAdd = pmFTP->addAction("加载");
    NAdd->setObjectName("NAdd");
    NDelete = pmFTP->addAction("删除");
    NDelete->setObjectName("NDelete");
    connect(NAdd, &QAction::triggered, this, &TWEditorFlowFm::NAddClick);
    connect(NDelete, &QAction::triggered, this, &TWEditorFlowFm::NDeleteClick);
    BtnFTP->setMenu(pmFTP);
    BtnFTP->setPopupMode(QToolButton::MenuButtonPopup);
    connect(BtnFTP, &QToolButton::clicked, this,
        [this] { pmFTP->popup(BtnFTP->mapToGlobal(QPoint(0, BtnFTP->height() + 2))); });
    BtnSign = toolButton(PanelButtons, "BtnSign", "审批", "Sign");
    // The Tag is the index of the button's picture in the 24-pixel image list. ControlEditState
    // and ReadSignStatus read it back to set the icon, so a signing button needs one.
    BtnSign->setProperty("Tag", 27);
    BtnUnSign = toolButton(PanelButtons, "BtnUnSign", "消审", "UnSign");
    BtnUnSign->setProperty("Tag", 4);
    bar->insertWidget(at++, BtnFTP);
    bar->insertWidget(at++, BtnSign);
    bar->insertWidget(at, BtnUnSign);
    // Both signing buttons start hidden. InitPageData shows BtnSign once it finds flow setup rows
    // for the receipt type.
    BtnSign->hide();
    BtnUnSign->hide();
    connect(BtnSign, &QToolButton::clicked, this, &TWEditorFlowFm::BtnSignClick);
    connect(BtnUnSign, &QToolButton::clicked, this, &TWEditorFlowFm::BtnUnSignClick);

    // Six status panels: 100, 150, 150, 150, 150, 50.
    StatusPanels[3]->setFixedWidth(150);
    for (int width : {150, 50}) {
        auto* panel = new QLabel(StatusBar1);
        panel->setFixedWidth(width);
        StatusBar1->addWidget(panel);
    }
}

// The grid is a child widget and is deleted by the QWidget base, after this class's members are
// gone. Detaching it here keeps it from reaching a data source that no longer exists.
TWEditorFlowFm::~TWEditorFlowFm()
{
    KVBDBGridFTP->SetDataSource(nullptr);
}

// Gives empty text for a null, closed or empty dataset and for a missing column, so callers can
// build links and captions without checking first.
std::string TWEditorFlowFm::FieldText(TDataSet* Rows, const char* Name)
{
    if (!Rows || !Rows->active() || Rows->isEmpty())
        return {};
    const tarvix::dataset::Field* field = Rows->findField(Name);
    return field ? field->asString() : std::string();
}

void TWEditorFlowFm::ApplinkInit(TObject* Sender, const char* Params, bool& Handled)
{
    // The add check of a flow link's new button needs the origin it came from.
    const TAppLinkParams params(Params ? Params : "");
    // The origin is set before the base handles the link, because the base call may lead to
    // CheckCanAdd. A link without the parameter leaves the previous value in place.
    if (params.Has("OriginType"))
        OriginType = params.Value("OriginType");
    TWEditorFm::ApplinkInit(Sender, Params, Handled);
}

// A missing function row or column counts as no workflow. InitPageData depends on the result, so
// this step has to come before it.
void TWEditorFlowFm::InitTBField()
{
    TWEditorFm::InitTBField();
    const tarvix::dataset::Field* flow = FunctionRow && FunctionRow->active() && !FunctionRow->isEmpty()
        ? FunctionRow->findField("bIsWorkFlow")
        : nullptr;
    IsWorkFlow = flow && flow->asBoolean();
}

// Creates only the datasets that the user's right and the workflow flag call for. The others stay
// null, which is why the methods below test the pointers before use.
void TWEditorFlowFm::InitPageData()
{
    TWEditorFm::InitPageData();
    IConnection* connection = GetFormConnection();
    FDocumentRight = GetFormServices()->CheckFunctionName("文档管理.文档上传");
    if (FDocumentRight) {
        // The dataset belongs to this window and the data source only points at it, so FormClose
        // detaches it before freeing it.
        AttachmentRows.reset(connection->NewClientDataSet(nullptr));
        DataSourceFTP.setDataSet(AttachmentRows.get());
    } else {
        BtnFTP->hide();
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheetFTP), false);
    }
    if (IsWorkFlow) {
        FlowSetupRows.reset(connection->NewClientDataSet(nullptr));
        SignRecordRows.reset(connection->NewClientDataSet(nullptr));
        connection->RefreshQuery(
            FlowSetupRows.get(), " Select * from WF_FlowSetup where vReceiptType=" + quoted(ReceiptType));
        // The sign button appears only when at least one flow is set up for this receipt type.
        if (FlowSetupRows->active() && !FlowSetupRows->isEmpty())
            BtnSign->show();
    }
}

// Asks whether the table has the column at all. An open but empty dataset still answers true, so
// callers that need a row test isEmpty themselves.
bool TWEditorFlowFm::HasSignState() const
{
    return MasterDataset && MasterDataset->active() && MasterDataset->findField("vSignState");
}

std::string TWEditorFlowFm::SignState() const
{
    return HasSignState() && !MasterDataset->isEmpty() ? MasterDataset->fieldByName("vSignState").asString()
                                                       : std::string();
}

// The base sets its controls first and this method then corrects the ones that follow other rules.
// DoSign calls it too, so that the buttons match a state that has just changed.
void TWEditorFlowFm::ControlEditState(bool Browse)
{
    TWEditorFm::ControlEditState(Browse);
    // The attachment page stays usable in both states, so the list can be read during an edit.
    TabSheetFTP->setEnabled(true);
    // Attachments are linked by the record's key, so a record that is not stored yet cannot take
    // any.
    BtnFTP->setEnabled(Browse && KeyNo >= 1);
    if (HasSignState()) {
        const std::string state = SignState();
        // The two buttons exclude each other: in state SignWord only unsign is enabled, in another
        // state, including an empty one, only sign. Both need browse state and a stored record.
        BtnSign->setEnabled(Browse && KeyNo >= 1 && state != SignWord);
        BtnUnSign->setEnabled(Browse && KeyNo >= 1 && state == SignWord);
    }
    // A disabled button gets an empty icon, so the icon has to be set again after each change of
    // the enabled state.
    for (QToolButton* button : {BtnSign, BtnUnSign})
        button->setIcon(button->isEnabled() ? GetImages24()->GetIcon(button->property("Tag").toInt()) : QIcon());
}

// Decides whether the sign state still lets the record change, and tells the user if not. In a
// workflow the last sign record counts: if bPass is true the record is locked, and if it is false
// or there are no rows it is open. Without a workflow only an empty state or UnSignWord is open. A
// table without the sign column is never locked here.
bool TWEditorFlowFm::PassCheck()
{
    if (!HasSignState() || MasterDataset->isEmpty())
        return true;
    if (IsWorkFlow) {
        if (SignRecordRows && SignRecordRows->active() && !SignRecordRows->isEmpty()) {
            // The last row is taken in the order the query returned. The cursor is left there.
            SignRecordRows->last();
            if (SignRecordRows->fieldByName("bPass").asBoolean()) {
                ShowMessage("已进入审批程序，不允许修改或删除！");
                return false;
            }
        }
        return true;
    }
    const std::string state = SignState();
    if (!state.empty() && state != UnSignWord) {
        ShowMessage("当前状态为" + state + "，不允许修改或删除！");
        return false;
    }
    return true;
}

bool TWEditorFlowFm::CheckCanEdit()
{
    // The sign state is tested first, so a locked record gets one message and the base check is
    // not run.
    return PassCheck() && TWEditorFm::CheckCanEdit();
}

bool TWEditorFlowFm::CheckCanDelete()
{
    return PassCheck() && TWEditorFm::CheckCanDelete();
}

// A flow may demand that a record comes from another business object. If a start row names origin
// A, a window opened with OriginType A passes, while one opened without an origin is refused.
// Start rows with an empty origin demand nothing, and rows that are not start rows are skipped.
bool TWEditorFlowFm::CheckCanAdd()
{
    if (!TWEditorFm::CheckCanAdd())
        return false;
    if (!IsWorkFlow || !FlowSetupRows || !FlowSetupRows->active())
        return true;
    for (FlowSetupRows->first(); !FlowSetupRows->eof(); FlowSetupRows->next()) {
        if (!FlowSetupRows->fieldByName("bStart").asBoolean())
            continue;
        const std::string origin = FlowSetupRows->fieldByName("vOriginReceiptType").asString();
        if (!origin.empty() && origin != OriginType) {
            ShowMessage("必须经过" + origin + "！");
            return false;
        }
    }
    return true;
}

// Returns the code of the first flow with this name, or empty text if the setup is not loaded or
// has no such name. The search moves the cursor of FlowSetupRows.
std::string TWEditorFlowFm::GetWFCode(const std::string& Name)
{
    if (!FlowSetupRows || !FlowSetupRows->active())
        return {};
    for (FlowSetupRows->first(); !FlowSetupRows->eof(); FlowSetupRows->next())
        if (FlowSetupRows->fieldByName("vName").asString() == Name)
            return FlowSetupRows->fieldByName("vWFCode").asString();
    return {};
}

// The base read comes first because the sign status is taken from the master row. Both refreshes
// run even if the read failed, and the base's result is passed on.
bool TWEditorFlowFm::ReadMasterData()
{
    const bool read = TWEditorFm::ReadMasterData();
    ReadAttachments();
    ReadSignStatus();
    return read;
}

void TWEditorFlowFm::ReadAttachments()
{
    if (!FDocumentRight || !AttachmentRows)
        return;
    // The surrounding quotes are written by hand here, so quotes inside the receipt type are
    // doubled: O'A becomes 'O''A'.
    GetFormConnection()->RefreshQuery(AttachmentRows.get(),
        " Select iNo, vKind, vFileName, vTopic, dDate, vVersion From Doc_FTP Where vMainKind= '"
            + tarvix::text::quotesDoubled(ReceiptType) + "' AND iCustomerNo=" + std::to_string(KeyNo) + " ");
}

// In a workflow this reloads the sign records that PassCheck looks at. Otherwise it shows state
// and signer in the third status panel, joined by a colon, and sets the buttons from the state. A
// table without the sign column is left alone.
void TWEditorFlowFm::ReadSignStatus()
{
    if (!HasSignState())
        return;
    if (IsWorkFlow) {
        if (SignRecordRows)
            GetFormConnection()->RefreshQuery(SignRecordRows.get(),
                " Select * From WF_SignRecord  where vReceiptType = " + quoted(ReceiptType)
                    + " and iReceiptNo= " + std::to_string(KeyNo));
    } else {
        const std::string state = SignState();
        StatusPanels[2]->setText(q(state + ":" + FieldText(MasterDataset, "vSigner")));
        BtnSign->setEnabled(state != SignWord);
        BtnUnSign->setEnabled(state == SignWord);
    }
    for (QToolButton* button : {BtnSign, BtnUnSign})
        button->setIcon(button->isEnabled() ? GetImages24()->GetIcon(button->property("Tag").toInt()) : QIcon());
}

// ---- signing

void TWEditorFlowFm::DoSign(const std::string& Caption, const std::string& State, const std::string& StateField,
    const std::string& SignerField, const std::string& DateField)
{
    // All changes to the row lie inside the try, because a missing column or a refused edit ends
    // in an exception. The handler cancels the edit and names the action that failed.
    try {
        MasterDataset->edit();
        MasterDataset->fieldByName(StateField).setAsString(State);
        MasterDataset->fieldByName(SignerField).setAsString(UserName);
        MasterDataset->fieldByName(DateField).setAsDateTime(tarvix::text::now());
        // The local post follows only if the server took the change. On a refusal the edit is
        // cancelled, so the row in memory does not show a state that was not stored.
        if (!GetFormConnection()->DoPost(MasterDataset, TableName.c_str(), KeyField.c_str(), false)) {
            MasterDataset->cancel();
            ShowMessage(Caption + "出错！");
            return;
        }
        MasterDataset->post();
        // ReadSignStatus comes first and ControlEditState second, so the browse state has the last
        // word on which buttons are enabled.
        ReadSignStatus();
        ControlEditState(EditState == esBrowse);
        DoSignOther(State);
        ShowMessage(Caption + "成功！");
    } catch (const std::exception&) {
        MasterDataset->cancel();
        ShowMessage(Caption + "出错！");
    }
}

// Does nothing here. DoSign calls it with the new state once the row is stored and the buttons are
// refreshed, before the success message.
void TWEditorFlowFm::DoSignOther(const std::string&) { }

// Without a workflow one click sets SignWord. In a workflow the dialog gets the creator, the link
// and the stored route, and its ResultState becomes the new state; closing it without accepting
// changes nothing.
void TWEditorFlowFm::BtnSignClick()
{
    if (KeyNo == 0)
        return;
    const std::string caption = BtnSign->text().toStdString();
    if (!IsWorkFlow) {
        DoSign(caption, SignWord, "vSignState", "vSigner", "dSignDate");
        return;
    }
    TEditorSignFm dialog(this);
    dialog.Init(ReceiptType, FieldText(MasterDataset, "vCreator"), FieldText(FunctionRow, "vReceiptLink"),
        FieldText(MasterDataset, "vSignUsers"), KeyNo);
    ShowModal(&dialog);
    if (dialog.result() == QDialog::Accepted)
        DoSign(caption, dialog.ResultState, "vSignState", "vSigner", "dSignDate");
}

// Asks first, then writes UnSignWord in either mode. The signer and date columns then hold who
// took the approval back and when.
void TWEditorFlowFm::BtnUnSignClick()
{
    if (KeyNo == 0)
        return;
    if (!Confirm("您确定要" + UnSignWord + "?"))
        return;
    DoSign(BtnUnSign->text().toStdString(), UnSignWord, "vSignState", "vSigner", "dSignDate");
}

void TWEditorFlowFm::SendFlowMessage(const std::vector<std::string>& Receivers, const std::string& Step)
{
    const std::string link = "app://" + FieldText(FunctionRow, "vReceiptLink") + "?KeyField=" + std::to_string(KeyNo);
    for (const std::string& receiver : Receivers)
        TClientUtils::SendMsg(UserName, receiver, ReceiptType, Step, link, tarvix::text::now());
}

// Runs after the base's own step, and only for workflow objects. An insert asks for the route,
// stores it and informs the first step. An edit of a record that already has sign records adds a
// resubmission and informs the first step again. An edit without sign records does neither.
void TWEditorFlowFm::DoCustomSave()
{
    TWEditorFm::DoCustomSave();
    if (!IsWorkFlow)
        return;
    try {
        IConnection* connection = GetFormConnection();
        if (EditState == esInsert) {
            TStringList list;
            // The user's own department property comes first, and the global department code is
            // the fallback when it is empty.
            std::string department = TGlobal::GetInstance()->GetUserProperties("DepartCode");
            if (department.empty())
                department = TGlobal::GetInstance()->DepartCode;
            // If no route comes back, the record stays saved without one and no message is sent.
            if (!TClientUtils::GetSignUsers(UserName, ReceiptType, TableName, KeyNo, department, list))
                return;
            const std::string route(tarvix::text::trimmed(list.text()));
            connection->ExecSQL("UPDATE " + TableName + " SET vSignUsers=" + quoted(route) + " where " + KeyField + "="
                + std::to_string(KeyNo));
            // The UPDATE went past the dataset, so the route is copied into the row in memory.
            // BtnSignClick reads it from there and would otherwise pass an old value to the
            // dialog.
            if (tarvix::dataset::Field* field = MasterDataset->findField("vSignUsers")) {
                MasterDataset->edit();
                field->setAsString(route);
                MasterDataset->post();
            }
            const TSignRoute::TMessage first = TSignRoute(route).FirstStep();
            SendFlowMessage(first.Receivers, first.Text);
        } else if (SignRecordRows && SignRecordRows->active() && !SignRecordRows->isEmpty()) {
            SignRecordRows->append();
            SignRecordRows->fieldByName("vReceiptType").setAsString(ReceiptType);
            SignRecordRows->fieldByName("iReceiptNo").setAsInteger(KeyNo);
            SignRecordRows->fieldByName("vName").setAsString(TSignRoute::kResubmit);
            SignRecordRows->fieldByName("vSigner").setAsString(UserName);
            // Since PassCheck looks at bPass of the last sign record, a resubmission marked as
            // passed locks the record against further edits.
            SignRecordRows->fieldByName("bPass").setAsBoolean(true);
            SignRecordRows->fieldByName("dSignDate").setAsDateTime(tarvix::text::now());
            SignRecordRows->post();
            connection->DoPost(SignRecordRows.get(), "WF_SignRecord", "iNo", false);
            // The stored route is used again from its first step, without asking for signers a
            // second time.
            const TSignRoute::TMessage first = TSignRoute(FieldText(MasterDataset, "vSignUsers")).FirstStep();
            SendFlowMessage(first.Receivers, first.Text);
            ReadSignStatus();
        }
    } catch (const std::exception& error) {
        // The record is stored: the window goes to browse state all the same.
        ShowMessage(error.what());
    }
}

// ---- attachments

std::string TWEditorFlowFm::AttachmentLink(const std::string& Action, std::int32_t Attachment) const
{
    const std::string common = "Mainkind=" + ReceiptType + "&TableName=" + TableName + "&FKeyField=" + KeyField
        + "&NameField=" + ValueField + "&iCustomerNo=" + std::to_string(KeyNo);
    if (Action == "Insert")
        return "app://DocumentFTP?" + common + "&Action=Insert";
    return "app://DocumentFTP?KeyField=" + std::to_string(Attachment) + "&" + common + "&Action=" + Action;
}

void TWEditorFlowFm::NAddClick()
{
    // Attachments follow the sign state only; the database's deletion veto is for the record.
    if (!PassCheck())
        return;
    GetFormServices()->WGC_Navigate(nullptr, AttachmentLink("Insert", 0));
    // The list is read again after the attachment window was called, so that a new file shows up.
    ReadAttachments();
}

void TWEditorFlowFm::NDeleteClick()
{
    // Zero stands for no attachment under the cursor, and the test below then ends the method
    // before PassCheck can show a message.
    const std::int32_t attachment = AttachmentRows && AttachmentRows->active() && !AttachmentRows->isEmpty()
        ? AttachmentRows->fieldByName("iNo").asInteger()
        : 0;
    if (attachment <= 0 || !PassCheck())
        return;
    GetFormServices()->WGC_Navigate(nullptr, AttachmentLink("Delete", attachment));
    ReadAttachments();
}

// Opening asks for no PassCheck, so the attachments of an approved record can still be viewed.
void TWEditorFlowFm::KVBDBGridFTPDblClick()
{
    const std::int32_t attachment = AttachmentRows && AttachmentRows->active() && !AttachmentRows->isEmpty()
        ? AttachmentRows->fieldByName("iNo").asInteger()
        : 0;
    if (attachment > 0)
        GetFormServices()->WGC_Navigate(nullptr, AttachmentLink("OPEN", attachment));
}

// The data source is detached before AttachmentRows is freed, so the grid is not left on a deleted
// dataset. The pointers are null afterwards, which the other methods take as nothing loaded.
void TWEditorFlowFm::FormClose()
{
    TWEditorFm::FormClose();
    DataSourceFTP.setDataSet(nullptr);
    FlowSetupRows.reset();
    SignRecordRows.reset();
    AttachmentRows.reset();
}
