/*
 * Edits one follow-up record of a party and sends a reminder after it is saved. ApplinkInit
 * settles Type, CustomerTable and CustomerNo before the base editor handles the link, since the
 * contact, phone and party queries build on them. The contact list follows the party; choosing a
 * contact refills the phone list, to which the party's own numbers are added. FPartyRow caches the
 * party's row for those numbers, so code that changes CustomerNo must also drop it. DoSave sends
 * the reminder only once the editor is back in the browse state.
 */
#include "plugins/customer/cust_record.h"
#include "plugins/customer/cardlayout.h"
#include "zaru/core/qtext.h"

#include "platform/text/datetime.h"
#include "platform/text/stringlist.h"
#include "plugins/customer/custmain.h"
#include "plugins/customer/rules/recordform.h"
#include "plugins/customer/rules/recordlink.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/dateinputs.h"
#include "zaru/controls/inputs/pagelayout.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/forms/common/applinkparams.h"
#include "zaru/forms/pickers/searchdlg.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimeEdit>
#include <QToolButton>

#include <vector>

namespace {

using namespace CardLayout;

// Gives an empty text for a null, closed or empty dataset and for a missing column, so callers can
// read optional columns without testing first.
std::string columnText(TDataSet* row, const char* name)
{
    if (!row || !row->active() || row->isEmpty())
        return {};
    const tarvix::dataset::Field* field = row->findField(name);
    return field ? field->asString() : std::string();
}

void fill(QComboBox* combo, const TStringList& items)
{
    combo->clear();
    for (std::size_t i = 0; i < items.count(); ++i)
        combo->addItem(q(items.at(i)));
}

} // namespace

TCust_RecordFm::TCust_RecordFm(QWidget* Parent)
    : TWEditorFlowFm(Parent)
{
    setWindowTitle("跟进记录");
    const TPageLayout base(TabSheetBase, 20, 32, 70);
    const int wide = kRight + kWidth - kLeft;

    LabelCustomer = new QLabel("客  户", TabSheetBase);
    LabelCustomer->setObjectName("LabelCustomer");
    LabelCustomer->move(kLeft, 24);
    BtnEditCustomer = new TButtonEdit(TabSheetBase);
    BtnEditCustomer->setObjectName("BtnEditCustomer");
    BtnEditCustomer->setGeometry(base.Cell(kLeft, 0, wide));
    SetTextHint(BtnEditCustomer, "vCustomerName");
    SetHint(BtnEditCustomer, "客户");
    // The party comes only from the picker or the link; copying its name stays possible.
    BtnEditCustomer->AllowKeys = false;
    BtnEditCustomer->AllowCutPaste = false;
    BtnEditCustomer->OnButtonClick = [this](TButtonEdit*) { BtnEditCustomerButtonClick(); };

    ComboCustTel = base.Input<TFieldComboBox>("电  话", "ComboCustTel", "vCustTel", kLeft, 1, kWidth, "电话");
    ComboCustTel->SetStyle(TFieldComboBox::csDropDownList);
    ComboContact = base.Input<TFieldComboBox>("联系人", "ComboContact", "vContact", kRight, 1, kWidth, "联系人");
    ComboContact->SetStyle(TFieldComboBox::csDropDownList);
    // Qt emits activated only for the user's own choice. Selecting a contact in code, as
    // RefreshContacts does, therefore does not reload the phones.
    connect(ComboContact, &QComboBox::activated, this, [this] { ComboContactCloseUp(); });
    ComboTopic = base.Input<TFieldComboBox>("主  题", "ComboTopic", "vTopic", kLeft, 2, kWidth, "主题");
    ComboTopic->SetStyle(TFieldComboBox::csDropDown);

    base.Label("日  期", kRight, 2);
    DateTimePicker = new TDateTextEdit(TabSheetBase);
    DateTimePicker->setObjectName("DateTimePicker");
    DateTimePicker->setGeometry(base.Cell(kRight, 2, kWidth));

    base.Label("提  醒", kLeft, 3);
    EditRemindDate = new TDateTextEdit(TabSheetBase);
    EditRemindDate->setObjectName("EditRemindDate");
    EditRemindDate->setGeometry(base.Cell(kLeft, 3, 150));
    EditRemindTime = new QTimeEdit(TabSheetBase);
    EditRemindTime->setObjectName("EditRemindTime");
    EditRemindTime->setDisplayFormat("hh:mm");
    // Date and time share one input's width: 150 for the date, a gap of 5, and 250 - 155 = 95 for
    // the time, so the pair ends where the inputs above it end.
    EditRemindTime->setGeometry(base.Cell(kLeft + 155, 3, kWidth - 155));

    BtnEditvUserName
        = base.Input<TButtonEdit>("提醒用户", "BtnEditvUserName", "vUserName", kRight, 3, kWidth, "提醒用户");
    BtnEditvUserName->OnButtonClick = [this](TButtonEdit*) { BtnEditvUserNameButtonClick(); };

    base.Label("内  容", kLeft, 4);
    MemoText = new TFieldMemo(TabSheetBase);
    MemoText->setObjectName("MemoText");
    SetHint(MemoText, "vText");
    MemoText->setGeometry(base.Cell(kLeft, 4, wide, 300));
}

IConnection* TCust_RecordFm::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TCust_RecordFm::GetFormServices()
{
    return GetClientServices();
}

void TCust_RecordFm::InitTBField()
{
    FunctionName = "跟进记录";
    TWEditorFlowFm::InitTBField();
    // Set after the base call, so that these values stand over any it assigned.
    TableName = "Cust_Record";
    KeyField = "iNo";
    ReceiptType = "跟进记录";
}

void TCust_RecordFm::ApplinkInit(TObject* Sender, const char* Params, bool& Handled)
{
    FormCreate();
    TPartyLink link = TPartyLink::Parse(Params ? Params : "");
    // The approval messages name only the record, with no action: its own party stands for the
    // link's. Links with an action keep needing their party.
    const TAppLinkParams params(Params ? Params : "");
    // The link's KeyField is the record's own key here. If no such record is found, the link stays
    // as parsed and the refusal test below judges it in that form.
    if (!params.Has("iCustomerNo") && !params.Has("Action"))
        PartyOfStoredRecord(link, TPartyLink::PartyNumber(params.Value("KeyField")));
    Type = link.Type;
    CustomerTable = link.Table;
    // Without a Type in the link the label keeps the text it had, even if the stored record
    // supplied a type.
    if (TAppLinkParams(Params ? Params : "").Has("Type"))
        LabelCustomer->setText(q(Type));
    // The table is looked up only for a link that is not refused already. On refusal the base
    // never sees the link, so no record is opened or added.
    if (link.Refused() || !TPartyLink::PartyTableExists(GetFormConnection(), link.Table)) {
        ShowMessage(link.Refusal());
        Handled = false;
        return;
    }
    // The cached row belongs to the former party. Kept, it would add that party's telephone
    // numbers to the new one's list.
    if (CustomerNo != link.CustomerNo)
        FPartyRow.reset();
    CustomerNo = link.CustomerNo;
    if (link.HasName)
        CustomerName = link.CustomerName;
    TWEditorFlowFm::ApplinkInit(Sender, Params, Handled);
    // Written after the base call, so nothing the base does to the box while opening the record
    // can replace the link's name.
    if (link.HasName)
        BtnEditCustomer->setText(q(link.CustomerName));
    RefreshContacts();
}

// Fills in the party number from the stored record. The type is replaced only when the record has
// one; a key of 0 or below, or one without a record, changes nothing.
void TCust_RecordFm::PartyOfStoredRecord(TPartyLink& Link, std::int32_t Key)
{
    if (Key <= 0)
        return;
    const std::unique_ptr<TClientDataSet> row = GetFormConnection()->OpenQuery(TRecordRules::StoredPartySQL(Key));
    if (!row || !row->active() || row->isEmpty())
        return;
    Link.CustomerNo = row->fieldByName("iCustomerNo").asInteger();
    if (!row->fieldByName("vType").asString().empty())
        Link.Type = row->fieldByName("vType").asString();
}

// Rebuilds the contacts for the current Type and CustomerNo, so both must be set before the call.
// The first contact is selected; without a party the list stays empty.
void TCust_RecordFm::RefreshContacts()
{
    ComboContact->clear();
    if (CustomerNo == 0)
        return;
    TStringList items;
    TClientUtils::SetComboboxItemsBySQL(GetFormConnection(), TRecordRules::ContactsSQL(Type, CustomerNo), items);
    fill(ComboContact, items);
    ComboContact->setCurrentIndex(items.count() > 0 ? 0 : -1);
}

void TCust_RecordFm::BtnEditCustomerButtonClick()
{
    TStringList chosen;
    if (TUtils_SearchDlg::CommShowDlg(GetFormConnection(), TRecordRules::PartyPickSQL(CustomerTable), "编号", chosen)
        > 0) {
        const std::int32_t number = TPartyLink::PartyNumber(chosen.value("编号"));
        // A row whose number reads as 0 is ignored and the present party stays.
        if (number != 0) {
            CustomerNo = number;
            CustomerName = chosen.value("名称");
            BtnEditCustomer->setText(q(CustomerName));
            StatusPanels[2]->setText(q("客户编号：" + std::to_string(CustomerNo)));
            // Dropped before AddPartyNumbers runs below, which then queries the row of the party
            // just picked.
            FPartyRow.reset();
            RefreshContacts();
        }
    }
    AddPartyNumbers();
}

// The contact's own phones go in first and the party's numbers are added afterwards. With no
// contact chosen, only the party's numbers are offered.
void TCust_RecordFm::ComboContactCloseUp()
{
    ComboCustTel->clear();
    if (CustomerNo != 0 && !ComboContact->currentText().isEmpty()) {
        TStringList items;
        TClientUtils::SetComboboxItemsBySQL(GetFormConnection(),
            TRecordRules::ContactPhonesSQL(CustomerNo, ComboContact->currentText().toStdString()), items);
        fill(ComboCustTel, items);
    }
    AddPartyNumbers();
}

void TCust_RecordFm::AddPartyNumbers()
{
    if (CustomerNo == 0)
        return;
    // The row is queried once and reused until a change of party or closing the form resets it.
    if (!FPartyRow) {
        FPartyRow.reset(GetFormConnection()->NewClientDataSet(nullptr));
        GetFormConnection()->RefreshQuery(FPartyRow.get(), TRecordRules::PartyRowSQL(CustomerTable, CustomerNo));
    }
    // The listed phones are copied out first, because the list is cleared and rebuilt from the
    // merged result.
    std::vector<std::string> phones;
    for (int i = 0; i < ComboCustTel->count(); ++i)
        phones.push_back(ComboCustTel->itemText(i).toStdString());
    TRecordRules::AddPartyNumbers(phones, columnText(FPartyRow.get(), "vTel"), columnText(FPartyRow.get(), "vMobile"));
    ComboCustTel->clear();
    for (const std::string& phone : phones)
        ComboCustTel->addItem(q(phone));
    // The first number is selected after each rebuild, so a number the user had chosen earlier
    // does not stay selected.
    if (ComboCustTel->count() > 0)
        ComboCustTel->setCurrentIndex(0);
}

void TCust_RecordFm::DoAdd()
{
    TWEditorFlowFm::DoAdd();
    RefreshData();
    // The defaults come after the base call and the refresh, so neither can overwrite them: today
    // at midnight, and the current user as the one to be reminded.
    DateTimePicker->SetDate(FromQDateTime(ControlToday().startOfDay()));
    BtnEditvUserName->setText(q(UserName));
    MemoText->setFocus();
}

void TCust_RecordFm::ClearData()
{
    TWEditorFlowFm::ClearData();
    DateTimePicker->clear();
    EditRemindDate->clear();
    // A time box cannot be empty, so it goes back to 00:00. Whether there is a reminder is judged
    // by the date alone.
    EditRemindTime->setTime(QTime(0, 0));
}

void TCust_RecordFm::ControlEditState(bool Browse)
{
    TWEditorFlowFm::ControlEditState(Browse);
    // In Qt a disabled parent disables its children, so the page itself must stay enabled for the
    // name to be copied and the text to be read while browsing. The inputs are then switched one
    // by one.
    TabSheetBase->setEnabled(true);
    DateTimePicker->setEnabled(!Browse);
    EditRemindDate->setEnabled(!Browse);
    EditRemindTime->setEnabled(!Browse);
    for (QWidget* input : std::initializer_list<QWidget*> {ComboCustTel, ComboContact, ComboTopic, BtnEditvUserName})
        input->setEnabled(!Browse);
    // The party's name can always be copied; it is picked only while editing.
    BtnEditCustomer->setEnabled(true);
    BtnEditCustomer->Button()->setEnabled(!Browse);
    MemoText->setEnabled(true);
    // Read-only instead of disabled, so a long text can still be scrolled and copied while
    // browsing.
    MemoText->setReadOnly(Browse);
}

void TCust_RecordFm::ReadData()
{
    TWEditorFlowFm::ReadData();
    if (EditState == esBrowse && MasterDataset && MasterDataset->active() && !MasterDataset->isEmpty())
        ShowRecordStatus();
}

bool TCust_RecordFm::ReadMasterData()
{
    const std::int32_t number = TPartyLink::PartyNumber(columnText(MasterDataset, "iCustomerNo"));
    // Compared before CustomerNo is overwritten, since afterwards the change of party could not be
    // seen. Another record of the same party keeps the cached row.
    if (number != CustomerNo)
        FPartyRow.reset();
    CustomerNo = number;
    Type = columnText(MasterDataset, "vType");
    // The contacts are listed before the base reads the record, and KeepShown adds a stored value
    // that is not among them afterwards.
    RefreshContacts();
    if (!TWEditorFlowFm::ReadMasterData())
        return false;
    KeepShown(ComboContact, "vContact");
    KeepShown(ComboCustTel, "vCustTel");
    const tarvix::dataset::Field& date = MasterDataset->fieldByName("dDate");
    if (!date.isNull())
        DateTimePicker->SetDate(date.asDateTime());
    const tarvix::dataset::Field& remind = MasterDataset->fieldByName("dRemindDate");
    if (remind.isNull()) {
        EditRemindDate->clear();
    } else {
        EditRemindDate->SetDate(remind.asDateTime());
        // The column holds date and time in one value, so it is shown in two boxes, the time part
        // going to the second.
        EditRemindTime->setTime(ToQDateTime(remind.asDateTime()).time());
    }
    ShowRecordStatus();
    return true;
}

// Keeps a stored contact or phone visible when the list lacks it: with three entries it is
// appended as index 3 and selected. A value already listed, or an empty one, changes nothing.
void TCust_RecordFm::KeepShown(TFieldComboBox* Combo, const std::string& Column)
{
    const QString stored = q(columnText(MasterDataset, Column.c_str()));
    if (stored.isEmpty() || Combo->findText(stored, Qt::MatchExactly) >= 0)
        return;
    Combo->addItem(stored);
    Combo->setCurrentIndex(Combo->count() - 1);
}

void TCust_RecordFm::ShowRecordStatus()
{
    StatusPanels[0]->setText(q("编号：" + std::to_string(KeyNo)));
    StatusPanels[1]->setText(q("记录：" + columnText(MasterDataset, "vSeller")));
}

bool TCust_RecordFm::HasRemindDate() const
{
    return !EditRemindDate->IsEmpty();
}

// Gives the first reason found, the record's date before the reminder's, or nothing when both
// pass. The reminder's reason is prefixed with "提醒" so the user can tell which box is meant.
std::optional<std::string> TCust_RecordFm::DateRefusal() const
{
    if (DateTimePicker->IsEmpty())
        return "日期未填写！";
    if (std::optional<std::string> refusal = DateTimePicker->Refusal())
        return refusal;
    if (std::optional<std::string> refusal = EditRemindDate->Refusal())
        return "提醒" + *refusal;
    return std::nullopt;
}

bool TCust_RecordFm::SaveMasterData()
{
    if (!TWEditorFlowFm::SaveMasterData())
        return false;
    MasterDataset->fieldByName("vType").setAsString(Type);
    MasterDataset->fieldByName("iCustomerNo").setAsString(std::to_string(CustomerNo));
    MasterDataset->fieldByName("dDate").setAsDateTime(DateTimePicker->Date());
    // Each save writes the current user here, so the status line shows who saved the record last.
    MasterDataset->fieldByName("vSeller").setAsString(UserName);
    tarvix::dataset::Field& remind = MasterDataset->fieldByName("dRemindDate");
    // Date and time are joined as text and parsed into one value; the box shows hours and minutes
    // only, so seconds are not kept. Without a date the column is cleared, which removes an
    // earlier reminder.
    if (HasRemindDate())
        remind.setAsDateTime(tarvix::text::parseDateTime(TRecordRules::RemindDateTime(
            tarvix::text::formatDate(EditRemindDate->Date()), EditRemindTime->text().toStdString())));
    else
        remind.clear();
    return true;
}

bool TCust_RecordFm::CheckCanEdit()
{
    const std::string creator = columnText(MasterDataset, "vCreator");
    std::optional<std::string> refusal;
    // Another user's record is refused without asking for the server's date, and both buttons are
    // switched off. For the user's own record the creation date is weighed against the server's
    // clock, not this computer's; a missing creation date counts as 0.
    if (TRecordRules::OtherAuthor(creator, UserName)) {
        refusal = TRecordRules::EditRefusal(creator, UserName, 0, 0);
        BtnEdit->setEnabled(false);
        BtnDelete->setEnabled(false);
    } else {
        const tarvix::dataset::Field* created = MasterDataset ? MasterDataset->findField("dCreateDate") : nullptr;
        refusal = TRecordRules::EditRefusal(creator, UserName,
            created && !created->isNull() ? created->asDateTime() : 0, GetFormConnection()->GetServerDate());
    }
    if (refusal) {
        ShowMessage(*refusal);
        return false;
    }
    return true;
}

bool TCust_RecordFm::CheckCanDelete()
{
    // Whoever may not edit the record may not delete it either. The base's own test runs only
    // after the edit test has passed.
    return CheckCanEdit() && TWEditorFlowFm::CheckCanDelete();
}

bool TCust_RecordFm::CheckInputData()
{
    if (!TWEditorFlowFm::CheckInputData())
        return false;
    // The text is checked before the dates, and the first refusal ends the check, so the user sees
    // one message at a time.
    if (const std::optional<std::string> refusal = TRecordRules::MemoRefusal(MemoText->toPlainText().toStdString())) {
        ShowMessage(*refusal);
        return false;
    }
    // A date that cannot be read is refused as typed, never saved as another day or dropped.
    if (const std::optional<std::string> refusal = DateRefusal()) {
        ShowMessage(*refusal);
        (DateTimePicker->IsEmpty() || !DateTimePicker->IsReadable() ? DateTimePicker : EditRemindDate)->setFocus();
        return false;
    }
    return true;
}

void TCust_RecordFm::DoSave()
{
    // Taken before the base call, because a successful save changes EditState and the insertion
    // could no longer be recognised.
    const bool inserting = EditState == esInsert;
    TWEditorFlowFm::DoSave();
    // A save that did not go through leaves the editing state and sends nothing.
    if (EditState != esBrowse)
        return;
    // The server dated the new record; the edit test reads that date.
    if (inserting)
        RefreshData();
    ShowRecordStatus();
    // Without a reminder date the save is complete and no message goes out.
    if (!HasRemindDate())
        return;
    // The values come from the dataset, not from the inputs, so the message describes the record
    // as saved. An edited record with a reminder date sends a message on each successful save,
    // just as a new one does.
    const TRecordRules::TReminder reminder = TRecordRules::Reminder(columnText(MasterDataset, "vCustomerName"),
        columnText(MasterDataset, "vTopic"), columnText(MasterDataset, "vType"), CustomerTable, KeyNo,
        TPartyLink::PartyNumber(columnText(MasterDataset, "iCustomerNo")),
        MasterDataset->fieldByName("dRemindDate").asDateTime());
    TClientUtils::SendMsg(
        UserName, BtnEditvUserName->text().toStdString(), reminder.Title, reminder.Text, reminder.Link, reminder.Time);
}

void TCust_RecordFm::BtnEditvUserNameButtonClick()
{
    std::string users;
    // The names already in the box are handed to the dialog, and the box changes only when the
    // dialog reports success.
    if (TUtils_SearchDlg::GetUsers(false, BtnEditvUserName->text().toStdString(), users))
        BtnEditvUserName->setText(q(users));
}

void TCust_RecordFm::FormClose()
{
    // Dropped on closing, so that reopening the form queries the party's numbers afresh.
    FPartyRow.reset();
    TWEditorFlowFm::FormClose();
}
