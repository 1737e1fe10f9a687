/*
 * Edits one contact and its phone numbers, which are shown as lines held in FLines and copied to
 * the detail grid. InitPageData builds FLines from the phone kinds; until then clearing and
 * reading the details leave the grid alone. Type and CustomerNo say whose contact it is: they come
 * from the stored record when one is read, otherwise from the link, and SaveMasterData writes them
 * back. The list of roles depends on Type, so FillRoles runs after each point where Type is set.
 */
#include "plugins/customer/cust_contacts.h"
#include "plugins/customer/cardlayout.h"
#include "zaru/core/qtext.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/stringlist.h"
#include "plugins/customer/custmain.h"
#include "plugins/customer/rules/recordlink.h"
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/dateinputs.h"
#include "zaru/controls/inputs/pagelayout.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/forms/common/applinkparams.h"

#include <QAction>
#include <QLabel>

namespace {

using namespace CardLayout;

struct TPhoneColumn {
    const char* Name;
    const char* Caption;
    int Width;
};
// The names are the ones LinesToGrid writes its cells by. The iNo column is 0 wide: it carries the
// stored row's key without showing it.
const TPhoneColumn kPhoneColumns[]
    = {{"A0", "", 12}, {"iNo", "iNo", 0}, {"vPhoneKind", "类  别", 120}, {"vPhoneNumber", "号  码", 420}};

} // namespace

TCust_ContactsFm::TCust_ContactsFm(QWidget* Parent)
    : TWEditorMDFm(Parent)
{
    setWindowTitle("联系人");
    const TPageLayout base(TabSheetBase, 20, 32, 70);
    EditContact = base.Input<TFieldEdit>("姓  名", "EditContact", "vContact", kLeft, 0, kWidth, "姓名");
    base.Label("性  别", kRight, 0);
    RadioMale = new TFieldRadioButton(TabSheetBase);
    RadioMale->setObjectName("RadioMale");
    RadioMale->setText("男");
    // The two buttons and the check box are made by hand instead of through Input, so their column
    // name is given as the hint.
    SetHint(RadioMale, "vSex");
    RadioMale->setGeometry(base.Cell(kRight, 0, 60));
    RadioFemale = new TFieldRadioButton(TabSheetBase);
    RadioFemale->setObjectName("RadioFemale");
    RadioFemale->setText("女");
    SetHint(RadioFemale, "vSex");
    RadioFemale->setGeometry(base.Cell(kRight + 70, 0, 60));
    ComboPositionRole
        = base.Input<TFieldComboBox>("角  色", "ComboPositionRole", "vPositionRole", kLeft, 1, kWidth, "角色");
    ComboPositionRole->SetStyle(TFieldComboBox::csDropDownList);
    EditContactEn = base.Input<TFieldEdit>("称  呼", "EditContactEn", "vContactEn", kRight, 1, kWidth, "称呼");
    EditBirthDay = base.Input<TDateTextEdit>("出生日期", "EditBirthDay", "dBirthDay", kLeft, 2, kWidth, "出生日期");
    EditDepartment = base.Input<TFieldEdit>("部  门", "EditDepartment", "vDepartment", kRight, 2, kWidth, "部门");
    EditPosition = base.Input<TFieldEdit>("职  业", "EditPosition", "vPosition", kLeft, 3, kWidth, "职业");
    CheckFirst = new TFieldCheckBox(TabSheetBase);
    CheckFirst->setObjectName("CheckFirst");
    CheckFirst->setText("首选联系人");
    SetHint(CheckFirst, "bFirst");
    CheckFirst->setGeometry(base.Cell(kRight, 3, kWidth));

    const int count = static_cast<int>(std::size(kPhoneColumns));
    // Adds only the columns still lacking, so those the grid already has are reused and renamed
    // below.
    while (KVBStringGridDetail->GridCols().Count() < count)
        KVBStringGridDetail->GridCols().Add();
    for (int i = 0; i < count; ++i) {
        TGridCol* column = KVBStringGridDetail->GridCols()[i];
        column->SetColName(kPhoneColumns[i].Name);
        column->SetCaption(kPhoneColumns[i].Caption);
        column->SetAlignment(TAlignment::taLeftJustify);
        // Only the last column, the number at index 3, can be typed in; the kind and the key come
        // from FLines. A column added after it would take over that role.
        column->SetReadOnly(i != count - 1);
        KVBStringGridDetail->SetColumnWidth(i, kPhoneColumns[i].Width);
    }
    KVBStringGridDetail->SetPassReadonly(true);
    // The lines are fixed by the kinds and the stored rows, so the commands that add, insert,
    // delete or load lines are hidden.
    for (QAction* lines : {NAddDetail, NInsertDetail, NDelDetail, NLoad})
        lines->setVisible(false);
}

IConnection* TCust_ContactsFm::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TCust_ContactsFm::GetFormServices()
{
    return GetClientServices();
}

void TCust_ContactsFm::InitTBField()
{
    FunctionName = "业务.*联系人";
    ReceiptType = "联系人";
    TWEditorMDFm::InitTBField();
    // Set after the base call, so these values replace whatever it gave the same members.
    // FillRoles also builds on TableName, so this has to run before the roles are filled.
    TableName = "Cust_Contacts";
    KeyField = "iContactNo";
    DetailTable = "Cust_PhoneBook";
    DetailKeyField = "iNo";
    DetailLinkField = "iContactNo";
    DetailRequiredColumn = "vPhoneNumber";
    ReceiptType = "联系人";
}

// The inner block closes the query's dataset as soon as the kinds are copied. The lines are then
// shown at once, before any stored row is read.
void TCust_ContactsFm::InitPageData()
{
    TWEditorMDFm::InitPageData();
    std::vector<std::string> kinds;
    {
        const std::unique_ptr<TClientDataSet> rows = GetFormConnection()->OpenQuery(TPhoneLines::KindsSQL());
        for (rows->first(); !rows->eof(); rows->next())
            kinds.push_back(rows->field(0).asString());
    }
    FLines = std::make_unique<TPhoneLines>(kinds);
    LinesToGrid();
}

void TCust_ContactsFm::FillRoles()
{
    TStringList roles;
    // The first argument includes Type, so each type has a name of its own: type "客户" gives
    // "Cust_Contacts.vType.客户".
    TClientUtils::SetItemsBySQL(
        TableName + ".vType." + Type, "vPositionRole", TPhoneLines::RolesSQL(Type), roles, true);
    ComboPositionRole->clear();
    for (std::size_t i = 0; i < roles.count(); ++i)
        ComboPositionRole->addItem(q(roles.at(i)));
}

void TCust_ContactsFm::ApplinkInit(TObject* Sender, const char* Params, bool& Handled)
{
    TWEditorMDFm::ApplinkInit(Sender, Params, Handled);
    // The base call may already have read a record, and ReadMasterData then set Type and
    // CustomerNo. The record's values win, and the link's are not looked at.
    if (!Type.empty())
        return;
    const TAppLinkParams params(Params ? Params : "");
    Type = params.Value("Type");
    CustomerNo = TPartyLink::PartyNumber(params.Value("iCustomerNo"));
    if (CustomerNo != 0) {
        FillRoles();
        return;
    }
    // A party number of 0 counts as no party: the user is told which type is lacking and the link
    // is reported as not handled.
    ShowMessage("未指定" + Type + "！");
    Handled = false;
}

bool TCust_ContactsFm::ReadMasterData()
{
    // Type has to be taken from the record before FillRoles, which queries by it, and the roles
    // are listed before the base reads the record.
    Type = MasterDataset->fieldByName("vType").asString();
    CustomerNo = MasterDataset->fieldByName("iCustomerNo").asInteger();
    FillRoles();
    return TWEditorMDFm::ReadMasterData();
}

bool TCust_ContactsFm::SaveMasterData()
{
    if (!TWEditorMDFm::SaveMasterData())
        return false;
    // Neither field has an input on this card, so both are written here from the members.
    MasterDataset->fieldByName("vType").setAsString(Type);
    MasterDataset->fieldByName("iCustomerNo").setAsInteger(CustomerNo);
    return true;
}

void TCust_ContactsFm::ClearDetailData()
{
    // A new contact starts without the rows of the one shown before.
    if (EditState == esInsert && DetailDataset && DetailDataset->active())
        while (!DetailDataset->isEmpty()) {
            // Deleting moves the cursor, so each round goes back to the first row until none is
            // left.
            DetailDataset->first();
            DetailDataset->deleteRecord();
        }
    if (!FLines)
        return;
    FLines->Clear();
    LinesToGrid();
}

void TCust_ContactsFm::ReadDetailData()
{
    // Without FLines or an open detail dataset there is nothing to match, and the grid keeps its
    // present lines.
    if (!FLines || !DetailDataset || !DetailDataset->active())
        return;
    std::vector<TPhoneLines::TLine> stored;
    for (DetailDataset->first(); !DetailDataset->eof(); DetailDataset->next())
        stored.push_back({DetailDataset->fieldByName("vPhoneKind").asString(),
            DetailDataset->fieldByName("iNo").asInteger(), DetailDataset->fieldByName("vPhoneNumber").asString()});
    FLines->Read(stored);
    LinesToGrid();
}

void TCust_ContactsFm::LinesToGrid()
{
    const auto& lines = FLines->Lines();
    KVBStringGridDetail->SetRowCount(static_cast<int>(lines.size()) + 1);
    for (int row = 1; row <= static_cast<int>(lines.size()); ++row) {
        const TPhoneLines::TLine& line = lines[row - 1];
        KVBStringGridDetail->SetCellValS(row, "vPhoneKind", q(line.Kind));
        // A key of 0 marks a line with no stored row behind it and is shown as an empty cell.
        KVBStringGridDetail->SetCellValS(row, "iNo", line.Key ? QString::number(line.Key) : QString());
        KVBStringGridDetail->SetCellValS(row, "vPhoneNumber", q(line.Number));
    }
}

void TCust_ContactsFm::SaveDetailDataOther(int Row)
{
    TWEditorMDFm::SaveDetailDataOther(Row);
    DetailDataset->fieldByName("vContact").setAsString(EditContact->text().trimmed().toStdString());
    DetailDataset->fieldByName("iCustomerNo").setAsInteger(CustomerNo);
}

bool TCust_ContactsFm::CheckCanDeleteDetail(int)
{
    return false;
}
