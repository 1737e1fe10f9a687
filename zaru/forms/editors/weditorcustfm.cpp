/*
 * Adds ownership, sharing and conversion to the base record editor. The rights page is filled from
 * the master row after a read and written back to it during a save, both only while its tab is
 * visible. A conversion starts in the origin's window, which registers its dataset under a name
 * and navigates to a link kept in the menu item's hint. The target window receives that link in
 * ApplinkDoAdd, copies the origin's matching fields into its controls and marks the conversion as
 * pending. Its first successful DoSave then records the conversion, and FormClose gives the
 * registered name back.
 */
#include "zaru/forms/editors/weditorcustfm.h"
#include "zaru/core/qtext.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/textcompare.h"
#include "zaru/controls/inputs/containers.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/forms/common/applinkparams.h"
#include "zaru/forms/common/userlist.h"
#include "zaru/forms/editors/custtrans.h"
#include "zaru/forms/pickers/searchdlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

// Builds the rights page and puts the conversion button right after the print button. The base
// constructor has to run first, because PanelButtons, its layout and BtnPrint come from there. The
// button starts hidden and GetTrans decides when it shows.
TWEditorCustFm::TWEditorCustFm(QWidget* Parent)
    : TWEditorFm(Parent)
{
    TabSheetFunc = AddSheet("权限", "TabSheetFunc");
    // Each box is 60 high and the tops are 10, 80 and 150, which leaves a gap of 10 between them.
    const auto group = [this](const char* Caption, const char* Name, int Top) {
        auto* box = new TFieldGroupBox(Caption, TabSheetFunc);
        box->setObjectName(Name);
        box->setGeometry(10, Top, 560, 60);
        return box;
    };
    // The column name goes into the edit's text hint, not its caption, so it must match the master
    // table's column.
    const auto picker = [](QWidget* Box, const char* Name, const char* Column, int Width) {
        auto* edit = new TButtonEdit(Box);
        edit->setObjectName(Name);
        SetTextHint(edit, Column);
        edit->setGeometry(12, 24, Width, 24);
        return edit;
    };
    RzGroupBox1 = group("拥有者", "RzGroupBox1", 10);
    BtnEditvOwner = picker(RzGroupBox1, "BtnEditvOwner", "vOwner", 250);
    RzGroupBox2 = group("共享", "RzGroupBox2", 80);
    CheckBoxShare = new QCheckBox("共享", RzGroupBox2);
    CheckBoxShare->setObjectName("CheckBoxShare");
    CheckBoxShare->setGeometry(12, 24, 200, 24);
    RzGroupBox3 = group("授权用户", "RzGroupBox3", 150);
    BtnEditvAllowedUsers = picker(RzGroupBox3, "BtnEditvAllowedUsers", "vAllowedUsers", 530);

    // Picked, never typed: keys, cut, paste and drops change nothing.
    for (TButtonEdit* edit : {BtnEditvOwner, BtnEditvAllowedUsers}) {
        edit->AllowKeys = false;
        edit->AllowCutPaste = false;
        edit->setAcceptDrops(false);
    }
    BtnEditvOwner->OnButtonClick = [this](TButtonEdit*) { BtnEditvOwnerButtonClick(); };
    BtnEditvAllowedUsers->OnButtonClick = [this](TButtonEdit*) { BtnEditvAllowedUsersButtonClick(); };

    BtnTrans = new QToolButton(PanelButtons);
    BtnTrans->setObjectName("BtnTrans");
    BtnTrans->setText("转换");
    BtnTrans->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BtnTrans->setAutoRaise(true);
    BtnTrans->setPopupMode(QToolButton::MenuButtonPopup);
    auto* bar = static_cast<QHBoxLayout*>(PanelButtons->layout());
    bar->insertWidget(bar->indexOf(BtnPrint) + 1, BtnTrans);
    PopupMenuTrans = new QMenu(this);
    PopupMenuTrans->setObjectName("PopupMenuTrans");
    BtnTrans->setMenu(PopupMenuTrans);
    // The menu opens on the button's release, as the print menu does.
    connect(BtnTrans, &QToolButton::clicked, this,
        [this] { PopupMenuTrans->popup(BtnTrans->mapToGlobal(QPoint(0, BtnTrans->height() + 2))); });
    BtnTrans->hide();
}

TWEditorCustFm::~TWEditorCustFm() = default;

// isEnabledTo checks the widgets from the group up to the page but leaves out the page itself.
// Plain isEnabled would answer false whenever the page is disabled, whatever right the user holds.
bool TWEditorCustFm::RightGranted(const QWidget* Group) const
{
    // The group's own setting: the page itself is disabled while browsing.
    return Group->isEnabledTo(TabSheetFunc);
}

// With the tab hidden, the rights are neither loaded by ReadMasterData nor written by
// SaveMasterData, so the stored columns stay as they are.
bool TWEditorCustFm::RightsShown() const
{
    return PageControl1->isTabVisible(PageControl1->indexOf(TabSheetFunc));
}

// The enabled flag of each group doubles as the record of the right: SaveMasterData reads it back
// through RightGranted for the owner and the allowed users. Enabling a group for another reason
// would therefore also let its value be saved.
void TWEditorCustFm::InitPageData()
{
    TWEditorFm::InitPageData();
    IServicesInterface* services = GetFormServices();
    RzGroupBox1->setEnabled(services->CheckFunctionName("业务.*资料转移"));
    RzGroupBox2->setEnabled(services->CheckFunctionName("业务.*资料共享"));
    RzGroupBox3->setEnabled(services->CheckFunctionName("业务.*资料分配"));
}

void TWEditorCustFm::ControlEditState(bool Browse)
{
    TWEditorFm::ControlEditState(Browse);
    // A conversion needs a stored record as its origin, so the button is off while editing and for
    // KeyNo 0.
    BtnTrans->setEnabled(Browse && !HiddenByCode(BtnTrans) && KeyNo > 0);
}

// A new record starts out owned by the current user, unshared and with no allowed users.
void TWEditorCustFm::ClearData()
{
    TWEditorFm::ClearData();
    BtnEditvOwner->setText(q(UserName));
    CheckBoxShare->setChecked(false);
    BtnEditvAllowedUsers->clear();
}

// Loads the rights after the base has read the row, and returns the base's result unchanged. A
// column missing from the table reads as empty text or as not shared. GetTrans runs in every case,
// so the menu never keeps items made for the previous record.
bool TWEditorCustFm::ReadMasterData()
{
    const bool read = TWEditorFm::ReadMasterData();
    if (RightsShown() && MasterDataset && MasterDataset->active() && !MasterDataset->isEmpty()) {
        const auto text = [this](const char* name) {
            const tarvix::dataset::Field* field = MasterDataset->findField(name);
            return field ? field->asString() : std::string();
        };
        BtnEditvOwner->setText(q(text("vOwner")));
        const tarvix::dataset::Field* share = MasterDataset->findField("bShare");
        CheckBoxShare->setChecked(share && share->asBoolean());
        // The table keeps names between commas and the picker uses semicolons: ",li,wang," is
        // shown as "li;wang;". SaveMasterData converts the other way.
        BtnEditvAllowedUsers->setText(q(TUserList::CommaToSemicolon(text("vAllowedUsers"))));
    }
    GetTrans();
    return read;
}

// Runs after the base has accepted its own fields, and stops if it did not. The columns are
// optional, so a table without one of them simply skips it.
bool TWEditorCustFm::SaveMasterData()
{
    if (!TWEditorFm::SaveMasterData())
        return false;
    if (!RightsShown())
        return true;
    const std::string owner = BtnEditvOwner->text().trimmed().toStdString();
    // An empty owner box leaves the stored owner alone, so a record cannot lose its owner here.
    // The list of allowed users below has no such test and can be emptied.
    if (tarvix::dataset::Field* field = MasterDataset->findField("vOwner");
        field && RightGranted(RzGroupBox1) && !owner.empty())
        field->setAsString(owner);
    if (tarvix::dataset::Field* field = MasterDataset->findField("vAllowedUsers"); field && RightGranted(RzGroupBox3))
        field->setAsString(TUserList::SemicolonToComma(BtnEditvAllowedUsers->text().toStdString()));
    if (tarvix::dataset::Field* field = MasterDataset->findField("bShare"))
        field->setAsBoolean(CheckBoxShare->isChecked());
    return true;
}

void TWEditorCustFm::BtnEditvOwnerButtonClick()
{
    std::string user;
    // A confirmed but empty choice is ignored, so the owner shown before stays.
    if (TUtils_SearchDlg::GetUsers(false, BtnEditvOwner->text().toStdString(), user) && !user.empty())
        BtnEditvOwner->setText(q(user));
}

void TWEditorCustFm::BtnEditvAllowedUsersButtonClick()
{
    std::string users;
    // Here an empty choice is taken over, which is how the whole list is cleared.
    if (TUtils_SearchDlg::GetUsers(true, BtnEditvAllowedUsers->text().toStdString(), users))
        BtnEditvAllowedUsers->setText(q(users));
}

// ---- conversions

void TWEditorCustFm::GetTrans()
{
    // Clearing comes first so that a rebuild, after a read or a save, does not add the items
    // twice.
    PopupMenuTrans->clear();
    // The first call passes no dataset name and only asks whether there is anything to offer. That
    // way the dataset is registered only for a record that can be converted.
    const bool offered = KeyNo != 0 && !TCustTrans::Items(FunctionRow, ReceiptType, KeyNo, "").empty();
    if (!offered) {
        BtnTrans->hide();
        return;
    }
    // One name serves the window until it closes. Later rebuilds find it set and do not register
    // the dataset again.
    if (MasterDatasetName.isEmpty()) {
        bool registered = false;
        GuardedCheck(GetFormServices()->RegisterDataset(MasterDataset, MasterDatasetName, registered));
    }
    // The items are built again, this time with the registered name, which the target window needs
    // to find this dataset.
    for (const TCustTrans::TItem& item :
        TCustTrans::Items(FunctionRow, ReceiptType, KeyNo, MasterDatasetName.toStdString())) {
        QAction* action = PopupMenuTrans->addAction(q(item.Caption));
        // The hint carries the link for BtnTransClick, and the caption is what the repeat check
        // looks for. Changing either text on the action changes what the click does.
        SetHint(action, item.Link);
        connect(action, &QAction::triggered, this, [this, action] { BtnTransClick(action); });
    }
    BtnTrans->setVisible(!PopupMenuTrans->actions().isEmpty());
    BtnTrans->setEnabled(EditState == esBrowse && KeyNo > 0);
}

// Asks the server first whether this record already went through the conversion of this caption.
// One row in the answer is enough to refuse; otherwise the link in the hint is opened.
void TWEditorCustFm::BtnTransClick(QAction* Item)
{
    if (!Item)
        return;
    std::unique_ptr<TClientDataSet> found(GetFormConnection()->NewClientDataSet(nullptr));
    GetFormConnection()->RefreshQuery(
        found.get(), TCustTrans::RepeatSQL(ReceiptType, KeyNo, Item->text().toStdString()));
    if (found->active() && !found->isEmpty()) {
        ShowMessage("不允许重复转换!");
        return;
    }
    GetFormServices()->WGC_Navigate(nullptr, HintOf(Item));
}

// Prepares a new record from a conversion link in two independent parts: it notes the origin for
// the later record of the conversion, then copies the origin's values if its dataset can be
// reached. If the dataset is missing, closed or empty, the function ends early, but a valid origin
// key stays pending.
void TWEditorCustFm::ApplinkDoAdd(const std::string& Params)
{
    std::string link = Params;
    // Parameters may arrive one per line. "OriginType=A" and "OriginNo=12" on two lines become
    // "OriginType=A&OriginNo=12", the form TAppLinkParams is given.
    std::replace(link.begin(), link.end(), '\n', '&');
    const TAppLinkParams params(link);
    OriginType = params.Value("OriginType");
    OriginNo = params.Value("OriginNo");
    // Reset first, so a second link in the same window does not inherit the pending state of the
    // one before.
    FTransPending = false;
    if (!OriginType.empty() && !OriginNo.empty()) {
        if (TCustTrans::OriginKey(OriginNo))
            FTransPending = true;
        else
            ShowMessage("来源编号无效：" + OriginNo + "，不记录转换！");
    }
    OriginDataset = nullptr;
    const std::string name = params.Value("OriginDataset");
    if (name.empty())
        return;
    TDataSet* origin = nullptr;
    if (GetFormServices()->GetDataset(q(name), origin) != S_OK || !origin || !origin->active() || origin->isEmpty())
        return;
    OriginDataset = origin;
    // append needs an open dataset with its columns. The query selects by the current KeyNo and is
    // used here for the field list.
    if (!MasterDataset->active()) {
        std::string sql;
        GetDataSetMasterSQL(sql);
        GetFormConnection()->RefreshQuery(MasterDataset, sql);
    }
    MasterDataset->append();
    for (std::size_t i = 0; i < MasterDataset->fieldCount(); ++i) {
        tarvix::dataset::Field& field = MasterDataset->field(i);
        // The key is skipped so that the new record does not carry the origin's key. Other fields
        // are matched by name, and those the origin lacks keep what append gave them.
        if (tarvix::text::sameText(field.fieldName(), KeyField))
            continue;
        if (const tarvix::dataset::Field* from = origin->findField(field.fieldName()))
            field.setAsVariant(from->asVariant());
    }
    // ReadMasterData runs in browse state and takes its values from the appended row, so it must
    // come before the cancel below. The state is then set to insert, so the next save creates a
    // record.
    EditState = esBrowse;
    ReadMasterData();
    EditState = esInsert;
    // The copy only fills the controls: the save appends the record itself.
    MasterDataset->cancel();
    StatusPanels[2]->setText(q("来源:" + OriginType));
}

// Browse state after the base call is the sign that the save went through. If the window is still
// editing, the menu is left alone and a pending conversion waits for the next save.
void TWEditorCustFm::DoSave()
{
    TWEditorFm::DoSave();
    // A record saved for the first time offers its conversions at once.
    if (EditState == esBrowse)
        GetTrans();
    if (FTransPending && EditState == esBrowse && KeyNo > 0) {
        // The flag drops before the attempt, so an exception in SaveTrans cannot lead to a second
        // recording on a later save.
        FTransPending = false;
        // The record is stored; a conversion that cannot be recorded is named, not retried.
        try {
            SaveTrans();
        } catch (const std::exception& error) {
            ShowMessage(error.what());
        }
    }
}

// Parses the origin key again and does nothing if it is not valid, so a direct call without a
// proper origin is harmless to the tables. The DeleteAfterTrans option is handed to RecordSQL,
// which shapes the statement.
void TWEditorCustFm::SaveTrans()
{
    const std::optional<std::int32_t> origin = TCustTrans::OriginKey(OriginNo);
    if (!origin)
        return;
    GetFormConnection()->ExecSQL(
        TCustTrans::RecordSQL(TClientUtils::GetOptionValue(GetFormServices(), "DeleteAfterTrans", ""), OriginType,
            *origin, ReceiptType, KeyNo));
}

// With table T, key field iNo and KeyNo 12 this gives " SELECT * FROM T WHERE iNo = 12".
void TWEditorCustFm::GetDataSetMasterSQL(std::string& SQL)
{
    SQL = " SELECT * FROM " + TableName + " WHERE " + KeyField + " = " + std::to_string(KeyNo);
}

// The services are fetched before the base closes the form, and only if a name was registered.
// Clearing the name afterwards lets a later GetTrans register again and keeps a second close from
// unregistering twice.
void TWEditorCustFm::FormClose()
{
    IServicesInterface* services = MasterDatasetName.isEmpty() ? nullptr : GetFormServices();
    TWEditorFm::FormClose();
    if (services) {
        bool done = false;
        services->UnRegisterDataset(MasterDatasetName, done);
        MasterDatasetName.clear();
    }
}
