#include "plugins/customer/cust_customer.h"

#include "platform/dataset/clientdataset.h"
#include "plugins/base/pluginexports.h"
#include "plugins/customer/cardcity.h"
#include "plugins/customer/custmain.h"
#include "plugins/customer/rules/customerquota.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/pagelayout.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/interfaces/servicesinterface.h"

#include <QLabel>

#include <QTabWidget>

namespace {

// Labels at the left of each column, inputs 70 pixels right of their label.
constexpr int kLeft = 20, kRight = 380, kWidth = 250;
// The city the customer card closed last had; the next new customer starts there.
const QString kCityVariable = "CustomerCity";

TFieldComboBox* choice(const TPageLayout& page, const char* label, const char* name, const char* column,
    const char* caption, int x, int row)
{
    auto* combo = page.Input<TFieldComboBox>(label, name, column, x, row, kWidth, caption);
    combo->SetStyle(TFieldComboBox::csDropDownList);
    return combo;
}

TFieldMemo* memo(
    const TPageLayout& page, const char* label, const char* name, const char* column, int row, int width, int height)
{
    auto* control = page.Input<TFieldMemo>(label, name, "", kLeft, row, width, column);
    control->setGeometry(page.Cell(kLeft, row, width, height));
    return control;
}

} // namespace

TFMCustomer::TFMCustomer(QWidget* Parent)
    : TWEditorCustFm(Parent)
{
    setWindowTitle("客户");
    PageControl1->setTabText(0, "公司信息");
    const TPageLayout base(TabSheetBase, 20, 32, 70);
    const int wide = kRight + kWidth - kLeft;
    EditCustomerName = base.Input<TFieldEdit>("名  称", "EditCustomerName", "vCustomerName", kLeft, 0, wide, "名称");
    EditShortName = base.Input<TFieldEdit>("简  称", "EditShortName", "vShortName", kLeft, 1, kWidth, "简称");
    ComboCustomerKind = choice(base, "级  别", "ComboCustomerKind", "vCustomerKind", "级别", kRight, 1);
    ComboIndustry = choice(base, "行  业", "ComboIndustry", "vIndustry", "行业", kLeft, 2);
    ComboSource = choice(base, "来  源", "ComboSource", "vSource", "来源", kRight, 2);
    EditTel = base.Input<TFieldEdit>("电  话", "EditTel", "vTel", kLeft, 3, kWidth, "电话");
    EditFax = base.Input<TFieldEdit>("传  真", "EditFax", "vFax", kRight, 3, kWidth, "传真");
    EditMail = base.Input<TFieldEdit>("邮  箱", "EditMail", "vMail", kLeft, 4, kWidth, "邮箱");
    EditWeb = base.Input<TFieldEdit>("网  址", "EditWeb", "vWeb", kRight, 4, kWidth, "网址");
    CardCity::TidyWebAddressOnLeaving(EditWeb);
    TreeComboCity = base.Input<TTreeComboBox>("城  市", "TreeComboCity", "", kRight, 5, kWidth, "城市");
    EditBusiness = base.Input<TFieldEdit>("主  营", "EditBusiness", "vBusiness", kLeft, 5, kWidth, "主营");
    MemoAddress = memo(base, "地  址", "MemoAddress", "vAddress", 6, wide, 50);
    MemoMemo = memo(base, "备  注", "MemoMemo", "vMemo", 8, wide, 90);

    // Below the owner, sharing and allowed users.
    auto* label = new QLabel("自动转移记录：", TabSheetFunc);
    label->move(20, 224);
    MemoAutoTrans = new QPlainTextEdit(TabSheetFunc);
    MemoAutoTrans->setObjectName("MemoAutoTrans");
    MemoAutoTrans->setReadOnly(true);
    MemoAutoTrans->setGeometry(120, 220, 450, 120);
}

IConnection* TFMCustomer::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TFMCustomer::GetFormServices()
{
    return GetClientServices();
}

void TFMCustomer::InitTBField()
{
    FunctionName = "业务.客户";
    ReceiptType = "客户";
    TWEditorCustFm::InitTBField();
}

void TFMCustomer::SelectCityNode(const QString& Text)
{
    CardCity::SelectCityNode(TreeComboCity, Text);
}

void TFMCustomer::DoAdd()
{
    TWEditorCustFm::DoAdd();
    QString city;
    if (GetFormServices()->GetSystemVariable(kCityVariable, city) == S_OK && !city.isEmpty())
        SelectCityNode(city);
}

bool TFMCustomer::ReadMasterData()
{
    if (!TWEditorCustFm::ReadMasterData())
        return false;
    if (EditState == esBrowse) {
        CardCity::ReadCity(TreeComboCity, MasterDataset);
        const tarvix::dataset::Field* trans = MasterDataset->findField("vAutoTrans");
        MemoAutoTrans->setPlainText(trans ? QString::fromStdString(trans->asString()) : QString());
    }
    return true;
}

bool TFMCustomer::SaveMasterData()
{
    if (!TWEditorCustFm::SaveMasterData())
        return false;
    CardCity::SaveCity(TreeComboCity, MasterDataset);
    return true;
}

bool TFMCustomer::CheckInputData()
{
    if (!TWEditorCustFm::CheckInputData())
        return false;
    const std::string owner = BtnEditvOwner->text().trimmed().toStdString();
    const tarvix::dataset::Field* stored
        = EditState == esInsert || !MasterDataset ? nullptr : MasterDataset->findField("vOwner");
    if (owner == (stored ? stored->asString() : std::string()))
        return true;
    TCRMClient& client = PlugInClient<TCRMClient>();
    const std::int64_t limit = client.GetMaxCustomerCount(owner);
    if (TCustomerQuota::MayOwnOneMore(limit, limit == 0 ? 0 : client.GetOwnedCustomerCount(owner)))
        return true;
    ShowMessage(TCustomerQuota::Refusal);
    return false;
}

void TFMCustomer::FormClose()
{
    if (!TreeComboCity->Text().isEmpty())
        GetFormServices()->SetSystemVariable(kCityVariable, TreeComboCity->Text());
    TWEditorCustFm::FormClose();
}
