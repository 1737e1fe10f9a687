/*
 * Edits a customer on top of the shared company card, adding the business, address, memo and
 * automatic transfer inputs. Closing the card stores the city in a system variable, and DoAdd
 * selects it again for the next new customer. CheckInputData asks the server about the owner's
 * quota only when the owner has changed.
 */
#include "plugins/customer/cust_customer.h"

#include "platform/dataset/clientdataset.h"
#include "plugins/base/pluginexports.h"
#include "plugins/customer/custmain.h"
#include "plugins/customer/rules/customerquota.h"
#include "zaru/controls/inputs/pagelayout.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/interfaces/servicesinterface.h"

#include <QLabel>

#include <QTabWidget>

namespace {

// The city the customer card closed last had; the next new customer starts there.
const QString kCityVariable = "CustomerCity";

// Here the column name goes where the other inputs pass their caption, and the column argument
// stays empty. The geometry is set again because Input takes a width but no height.
TFieldMemo* memo(const TPageLayout& page, const char* label, const char* name, const char* column, int x, int row,
    int width, int height)
{
    auto* control = page.Input<TFieldMemo>(label, name, "", x, row, width, column);
    control->setGeometry(page.Cell(x, row, width, height));
    return control;
}

} // namespace

TFMCustomer::TFMCustomer(QWidget* Parent)
    : TCompanyCard(Parent)
{
    setWindowTitle("客户");
    PageControl1->setTabText(0, "公司信息");
    const TPageLayout base(TabSheetBase, 20, 32, 70);
    LayOutCompany(base);
    TreeComboCity = base.Input<TTreeComboBox>("城  市", "TreeComboCity", "", kRight, 5, kWidth, "城市");
    EditBusiness = base.Input<TFieldEdit>("主  营", "EditBusiness", "vBusiness", kLeft, 5, kWidth, "主营");
    MemoAddress = memo(base, "地  址", "MemoAddress", "vAddress", kLeft, 6, kWide, 50);
    MemoMemo = memo(base, "备  注", "MemoMemo", "vMemo", kLeft, 8, kWide, 90);

    // Below the owner, sharing and allowed users.
    auto* label = new QLabel("自动转移记录：", TabSheetFunc);
    label->move(20, 224);
    // Not tied to a column by a hint: ReadMasterData fills it, and as it is read-only the user
    // cannot change it.
    MemoAutoTrans = new QPlainTextEdit(TabSheetFunc);
    MemoAutoTrans->setObjectName("MemoAutoTrans");
    MemoAutoTrans->setReadOnly(true);
    MemoAutoTrans->setGeometry(120, 220, 450, 120);
}

void TFMCustomer::InitTBField()
{
    FunctionName = "业务.客户";
    ReceiptType = "客户";
    TWEditorCustFm::InitTBField();
}

void TFMCustomer::DoAdd()
{
    TWEditorCustFm::DoAdd();
    QString city;
    // Runs after the base has started the new record, so the city chosen here stays. A failed
    // lookup or an empty value leaves the tree as it is.
    if (GetFormServices()->GetSystemVariable(kCityVariable, city) == S_OK && !city.isEmpty())
        SelectCityNode(city);
}

bool TFMCustomer::ReadMasterData()
{
    if (!TCompanyCard::ReadMasterData())
        return false;
    if (EditState == esBrowse) {
        const tarvix::dataset::Field* trans = MasterDataset->findField("vAutoTrans");
        MemoAutoTrans->setPlainText(trans ? QString::fromStdString(trans->asString()) : QString());
    }
    return true;
}

bool TFMCustomer::CheckInputData()
{
    if (!TWEditorCustFm::CheckInputData())
        return false;
    const std::string owner = BtnEditvOwner->text().trimmed().toStdString();
    // A new record has no stored owner, so it compares with an empty text: an empty owner passes
    // at once, a filled one is checked. On an existing record an unchanged owner passes without a
    // server call, even if that owner's quota is already full.
    const tarvix::dataset::Field* stored
        = EditState == esInsert || !MasterDataset ? nullptr : MasterDataset->findField("vOwner");
    if (owner == (stored ? stored->asString() : std::string()))
        return true;
    TCRMClient& client = PlugInClient<TCRMClient>();
    const std::int64_t limit = client.GetMaxCustomerCount(owner);
    // With a limit of 0 the count is not asked for and 0 is passed instead, which saves a call.
    if (TCustomerQuota::MayOwnOneMore(limit, limit == 0 ? 0 : client.GetOwnedCustomerCount(owner)))
        return true;
    ShowMessage(TCustomerQuota::Refusal);
    return false;
}

void TFMCustomer::FormClose()
{
    // An empty tree does not overwrite the remembered city. The text is read before the base
    // closes the form.
    if (!TreeComboCity->Text().isEmpty())
        GetFormServices()->SetSystemVariable(kCityVariable, TreeComboCity->Text());
    TWEditorCustFm::FormClose();
}
