#include "plugins/customer/cust_supplier.h"

#include "plugins/customer/custmain.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/controls/inputs/textinputs.h"

#include <QLabel>

namespace {

// Labels at the left of each column, inputs 70 pixels right of their label.
constexpr int kLeft = 20, kRight = 380, kEditOffset = 70, kRowHeight = 32, kTop = 20;

template <class C>
C* input(QWidget* page, const char* label, const char* name, const char* column, const char* caption, int x, int row,
    int width = 250)
{
    auto* text = new QLabel(label, page);
    text->move(x, kTop + row * kRowHeight + 4);
    auto* control = new C(page);
    control->setObjectName(name);
    control->setGeometry(x + kEditOffset, kTop + row * kRowHeight, width, 24);
    SetTextHint(control, column);
    SetHint(control, caption);
    return control;
}

TFieldComboBox* choice(
    QWidget* page, const char* label, const char* name, const char* column, const char* caption, int x, int row)
{
    auto* combo = input<TFieldComboBox>(page, label, name, column, caption, x, row);
    combo->SetStyle(TFieldComboBox::csDropDownList);
    return combo;
}

} // namespace

TFMSupplier::TFMSupplier(QWidget* Parent)
    : TWEditorFm(Parent)
{
    setWindowTitle("供应商");
    QWidget* base = TabSheetBase;
    const int wide = kRight + 250 - kLeft;
    EditCustomerName = input<TFieldEdit>(base, "名  称", "EditCustomerName", "vCustomerName", "名称", kLeft, 0, wide);
    EditShortName = input<TFieldEdit>(base, "简  称", "EditShortName", "vShortName", "简称", kLeft, 1);
    ComboCustomerKind = choice(base, "级  别", "ComboCustomerKind", "vCustomerKind", "级别", kRight, 1);
    ComboIndustry = choice(base, "行  业", "ComboIndustry", "vIndustry", "行业", kLeft, 2);
    ComboSource = choice(base, "来  源", "ComboSource", "vSource", "来源", kRight, 2);
    EditTel = input<TFieldEdit>(base, "电  话", "EditTel", "vTel", "电话", kLeft, 3);
    EditFax = input<TFieldEdit>(base, "传  真", "EditFax", "vFax", "传真", kRight, 3);
    EditMail = input<TFieldEdit>(base, "邮  箱", "EditMail", "vMail", "邮箱", kLeft, 4);
    EditWeb = input<TFieldEdit>(base, "网  址", "EditWeb", "vWeb", "网址", kRight, 4);
    EditAddress = input<TFieldEdit>(base, "地  址", "EditAddress", "vAddress", "地址", kLeft, 5, wide);
    EditProductType
        = input<TFieldEdit>(base, "产品类别", "EditProductType", "vProductType", "产品类别", kLeft, 6, wide);

    TabSheetMemo = AddSheet("备注信息", "TabSheetMemo");
    auto* memo = new TFieldMemo(TabSheetMemo);
    memo->setObjectName("MemoMemo");
    (new QLabel("备  注", TabSheetMemo))->move(kLeft, kTop + 4);
    memo->setGeometry(kLeft + kEditOffset, kTop, wide, 300);
    SetHint(memo, "vMemo");
    MemoMemo = memo;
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
