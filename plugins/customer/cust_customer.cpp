#include "plugins/customer/cust_customer.h"

#include "plugins/customer/custmain.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/pagelayout.h"
#include "zaru/controls/inputs/textinputs.h"

#include <QTabWidget>

namespace {

constexpr int kLeft = 20, kRight = 380, kWidth = 250;

TFieldComboBox* choice(const TPageLayout& page, const char* label, const char* name, const char* column,
    const char* caption, int x, int row)
{
    auto* combo = page.Input<TFieldComboBox>(label, name, column, x, row, kWidth, caption);
    combo->SetStyle(TFieldComboBox::csDropDownList);
    return combo;
}

} // namespace

TFMCustomer::TFMCustomer(QWidget* Parent)
    : TWEditorCustFm(Parent)
{
    setWindowTitle("客户");
    PageControl1->setTabText(PageControl1->indexOf(TabSheetBase), "公司信息");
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
    EditBusiness = base.Input<TFieldEdit>("主  营", "EditBusiness", "vBusiness", kLeft, 5, wide, "主营");
    MemoAddress = base.Input<TFieldMemo>("地  址", "MemoAddress", "", kLeft, 6, wide, "vAddress");
    MemoAddress->setGeometry(base.Cell(kLeft, 6, wide, 50));
    MemoMemo = base.Input<TFieldMemo>("备  注", "MemoMemo", "", kLeft, 8, wide, "vMemo");
    MemoMemo->setGeometry(base.Cell(kLeft, 8, wide, 90));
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
