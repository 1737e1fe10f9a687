/*
 * Builds the user card in code and moves one user row between it and the master dataset. Most
 * inputs name their column and are left to the base editor. The department, the roles and the
 * managed departments are handled here: ReadMasterData fills them once the base has read the row,
 * and SaveMasterData writes them once the base call has succeeded. InitPageData has to load the
 * two trees before ReadMasterData can tick anything in them. Deleting, and saving a changed login
 * name, first put the stored name, not the typed one, to CheckUserData.
 */
#include "plugins/admin/systemuserform.h"

#include "platform/dataset/clientdataset.h"
#include "plugins/admin/inputrefusal.h"
#include "plugins/admin/systemmain.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/pagelayout.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/core/clientutils.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kLeft = 20, kRight = 330, kWidth = 220;

std::string textOf(const QString& text)
{
    return text.toStdString();
}

// A column the dataset lacks is skipped silently; the rest of the row is still written.
void setColumn(TDataSet* DataSet, const char* Name, const std::string& Value)
{
    if (tarvix::dataset::Field* field = DataSet->findField(Name))
        field->setAsString(Value);
}

// A missing, closed or empty dataset and an unknown column all give empty text, so callers need no
// checks but cannot tell these cases from a stored empty value.
std::string columnText(TDataSet* DataSet, const char* Name)
{
    if (!DataSet || !DataSet->active() || DataSet->isEmpty())
        return {};
    const tarvix::dataset::Field* field = DataSet->findField(Name);
    return field ? field->asString() : std::string();
}

// The tree fills its sheet.
TCheckTree* fullSheetTree(QWidget* Sheet, const char* Name)
{
    // The tree and its layout have the sheet as parent and are freed with it.
    auto* tree = new TCheckTree(Sheet);
    tree->setObjectName(Name);
    auto* layout = new QVBoxLayout(Sheet);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(tree);
    return tree;
}

} // namespace

TSys_SystemUserFm::TSys_SystemUserFm(QWidget* Parent)
    : TWEditorFm(Parent)
{
    setWindowTitle("系统用户");
    const TPageLayout page(TabSheetBase, 20, 32, 70);
    EditvUserName = page.Input<TFieldEdit>("用户名", "EditvUserName", "vUserName", kLeft, 0, kWidth);
    EditvName = page.Input<TFieldEdit>("姓  名", "EditvName", "vName", kRight, 0, kWidth);
    // The department is "code|name"; it is read and saved by the card itself.
    TreeComboDepart = page.Input<TTreeComboBox>("部  门", "TreeComboDepart", "", kLeft, 1, kWidth, "部门");
    auto* position = page.Input<TFieldComboBox>("职  位", "ComboPosition", "vPosition", kRight, 1, kWidth);
    ComboPosition = position;
    EditvPassword = page.Input<TFieldEdit>("密  码", "EditvPassword", "vPassword", kLeft, 2, kWidth);
    EditvPassword->setEchoMode(QLineEdit::Password);
    // The confirmation shows and writes the same column.
    EditRevPassword = page.Input<TFieldEdit>("确认密码", "EditRevPassword", "vPassword", kRight, 2, kWidth);
    EditRevPassword->setEchoMode(QLineEdit::Password);
    EditKey = page.Input<TFieldEdit>("识别码", "EditKey", "vKey", kLeft, 3, kWidth);
    auto* frozen = new TFieldCheckBox("冻结用户", TabSheetBase);
    frozen->setObjectName("CheckBoxbNotUse");
    frozen->setGeometry(page.Cell(kRight, 3, kWidth));
    SetHint(frozen, "bIsUse");
    CheckBoxbNotUse = frozen;
    EditvTel = page.Input<TFieldEdit>("电  话", "EditvTel", "vTel", kLeft, 4, kWidth);
    EditvMobile = page.Input<TFieldEdit>("手  机", "EditvMobile", "vMobile", kRight, 4, kWidth);
    EditvMail = page.Input<TFieldEdit>("邮  箱", "EditvMail", "vMail", kLeft, 5, kWidth);
    EditvFax = page.Input<TFieldEdit>("传  真", "EditvFax", "vFax", kRight, 5, kWidth);

    TabSheetGroup = AddSheet("角色", "TabSheetGroup");
    CheckTreeGroup = fullSheetTree(TabSheetGroup, "CheckTreeGroup");
    TabSheetDepart = AddSheet("管辖部门", "TabSheetDepart");
    CheckTreeDepartCode = fullSheetTree(TabSheetDepart, "CheckTreeDepartCode");
    resize(680, 440);
}

IConnection* TSys_SystemUserFm::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TSys_SystemUserFm::GetFormServices()
{
    return GetClientServices();
}

void TSys_SystemUserFm::InitTBField()
{
    FunctionName = "系统管理.系统用户";
    TWEditorFm::InitTBField();
    ReceiptType = "系统用户";
    TableName = "Sys_SystemUser";
    KeyField = "iUserNo";
    ValueField = "vUserName";
}

void TSys_SystemUserFm::InitPageData()
{
    TWEditorFm::InitPageData();
    // The nodes read "code|name", such as "A1|客服", while the user row keeps the codes alone.
    TClientUtils::LoadCheckTree(
        GetFormConnection(), CheckTreeGroup, "SELECT vGroupID, vGroupName FROM Sys_Group ORDER BY vGroupID");
    TClientUtils::LoadCheckTree(
        GetFormConnection(), CheckTreeDepartCode, "SELECT vCode, vDepartment FROM Dic_Department ORDER BY vCode");
}

void TSys_SystemUserFm::ClearData()
{
    TWEditorFm::ClearData();
    // The trees name no column, so their ticks are cleared here; any left over would go into the
    // next user's vGroup and vControlDepart on saving.
    CheckTreeGroup->UncheckAll();
    CheckTreeDepartCode->UncheckAll();
}

bool TSys_SystemUserFm::ReadMasterData()
{
    if (!TWEditorFm::ReadMasterData())
        return false;
    const std::string code = columnText(MasterDataset, "vDepartCode");
    const std::string name = columnText(MasterDataset, "vDepartment");
    // "0202" and "销售二部" give "0202|销售二部"; with both empty the text is empty too, not a lone bar.
    const QString department = code.empty() && name.empty() ? QString() : QString::fromStdString(code + "|" + name);
    // If no node can be selected, the stored text is shown as it is, so saving the card writes the
    // same code and name back.
    if (!TreeComboDepart->SelectNode(department))
        TreeComboDepart->SetText(department);
    // Start from no ticks, so those of a row read earlier cannot mix with this row's.
    CheckTreeGroup->UncheckAll();
    CheckTreeDepartCode->UncheckAll();
    TClientUtils::SetCheckTree(CheckTreeGroup, columnText(MasterDataset, "vGroup"));
    TClientUtils::SetCheckTree(CheckTreeDepartCode, columnText(MasterDataset, "vControlDepart"));
    return true;
}

bool TSys_SystemUserFm::SaveMasterData()
{
    if (!TWEditorFm::SaveMasterData())
        return false;
    const std::string department = textOf(TreeComboDepart->Text());
    // The first bar divides the text: "0202|销售二部" is saved as code 0202 and name 销售二部. Without a
    // bar the whole text becomes the code and the name is emptied.
    const std::size_t bar = department.find('|');
    setColumn(MasterDataset, "vDepartCode", department.substr(0, bar));
    setColumn(MasterDataset, "vDepartment", bar == std::string::npos ? std::string() : department.substr(bar + 1));
    setColumn(MasterDataset, "vGroup", TClientUtils::GetCheckTreeItems(CheckTreeGroup));
    setColumn(MasterDataset, "vControlDepart", TClientUtils::GetCheckTreeItems(CheckTreeDepartCode));
    return true;
}

std::string TSys_SystemUserFm::StoredUserName() const
{
    return columnText(MasterDataset, "vUserName");
}

bool TSys_SystemUserFm::CheckCanDelete()
{
    return CheckUserData(StoredUserName());
}

bool TSys_SystemUserFm::CheckInputData()
{
    // An unchanged name skips the procedure, so a user who must keep his name can still get a new
    // telephone number. The comparison is exact: "Sales" for a stored "sales" counts as a change.
    if (EditState == esEdit) {
        const std::string stored = StoredUserName();
        if (textOf(EditvUserName->text()) != stored && !CheckUserData(stored)) {
            EditvUserName->setFocus();
            return false;
        }
    }
    // Both password boxes write the same column, so a difference between them shows only in the
    // box texts, before saving.
    return AcceptInput(this,
        TAdminInputChecks::UserCard(
            textOf(EditvPassword->text()), textOf(EditRevPassword->text()), textOf(TreeComboDepart->Text())));
}
