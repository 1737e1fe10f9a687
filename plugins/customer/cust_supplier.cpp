#include "plugins/customer/cust_supplier.h"

#include "platform/dataset/clientdataset.h"
#include "plugins/customer/cardcity.h"
#include "plugins/customer/custmain.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/pagelayout.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"


namespace {

// Labels at the left of each column, inputs 70 pixels right of their label.
constexpr int kLeft = 20, kRight = 380, kWidth = 250;

TFieldComboBox* choice(const TPageLayout& page, const char* label, const char* name, const char* column,
    const char* caption, int x, int row)
{
    auto* combo = page.Input<TFieldComboBox>(label, name, column, x, row, kWidth, caption);
    combo->SetStyle(TFieldComboBox::csDropDownList);
    return combo;
}

} // namespace

TFMSupplier::TFMSupplier(QWidget* Parent)
    : TWEditorFm(Parent)
{
    setWindowTitle("供应商");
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
    EditAddress = base.Input<TFieldEdit>("地  址", "EditAddress", "vAddress", kLeft, 5, wide, "地址");
    EditProductType
        = base.Input<TFieldEdit>("产品类别", "EditProductType", "vProductType", kLeft, 6, wide, "产品类别");
    TreeComboCity = base.Input<TTreeComboBox>("城  市", "TreeComboCity", "", kLeft, 7, kWidth, "城市");
    CardCity::TidyWebAddressOnLeaving(EditWeb);

    TabSheetMemo = AddSheet("备注信息", "TabSheetMemo");
    const TPageLayout memo(TabSheetMemo, 20, 32, 70);
    MemoMemo = memo.Input<TFieldMemo>("备  注", "MemoMemo", "", kLeft, 0, wide, "vMemo");
    MemoMemo->setGeometry(memo.Cell(kLeft, 0, wide, 300));
}

IConnection* TFMSupplier::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TFMSupplier::GetFormServices()
{
    return GetClientServices();
}

void TFMSupplier::InitTBField()
{
    FunctionName = "业务.供应商";
    ReceiptType = "供应商";
    TWEditorFm::InitTBField();
}

void TFMSupplier::SelectCityNode(const QString& Text)
{
    CardCity::SelectCityNode(TreeComboCity, Text);
}

bool TFMSupplier::ReadMasterData()
{
    if (!TWEditorFm::ReadMasterData())
        return false;
    if (EditState == esBrowse)
        CardCity::ReadCity(TreeComboCity, MasterDataset);
    return true;
}

bool TFMSupplier::SaveMasterData()
{
    if (!TWEditorFm::SaveMasterData())
        return false;
    CardCity::SaveCity(TreeComboCity, MasterDataset);
    return true;
}
