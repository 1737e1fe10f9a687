/*
 * Builds the supplier card on the shared company card. The common company inputs are laid out
 * first, then the supplier's own in rows 5 to 7 of the same sheet, and the memo gets a sheet to
 * itself.
 */
#include "plugins/customer/cust_supplier.h"

#include "zaru/controls/inputs/pagelayout.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"

TFMSupplier::TFMSupplier(QWidget* Parent)
    : TCompanyCard(Parent)
{
    setWindowTitle("供应商");
    const TPageLayout base(TabSheetBase, 20, 32, 70);
    LayOutCompany(base);
    EditAddress = base.Input<TFieldEdit>("地  址", "EditAddress", "vAddress", kLeft, 5, kWide, "地址");
    EditProductType
        = base.Input<TFieldEdit>("产品类别", "EditProductType", "vProductType", kLeft, 6, kWide, "产品类别");
    TreeComboCity = base.Input<TTreeComboBox>("城  市", "TreeComboCity", "", kLeft, 7, kWidth, "城市");

    TabSheetMemo = AddSheet("备注信息", "TabSheetMemo");
    const TPageLayout memo(TabSheetMemo, 20, 32, 70);
    MemoMemo = memo.Input<TFieldMemo>("备  注", "MemoMemo", "", kLeft, 0, kWide, "vMemo");
    // Placed again over the same cell with a size of 300, since the memo holds several lines.
    MemoMemo->setGeometry(memo.Cell(kLeft, 0, kWide, 300));
}

void TFMSupplier::InitTBField()
{
    // Both names are set before the base call, which then runs with them in place.
    FunctionName = "业务.供应商";
    ReceiptType = "供应商";
    TWEditorFm::InitTBField();
}
