/*
 * Builds the editor panel for function settings and binds the window to a view. The function's
 * name is shown but cannot be typed over, while the other inputs can be edited. Of all the inputs,
 * only the menu caption goes through CheckInputData().
 */
#include "plugins/admin/adminlists/functionslist.h"

#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/textinputs.h"

TSys_FunctionsFm::TSys_FunctionsFm(QWidget* Parent)
    : TAdminListEditFm(Parent)
{
    setWindowTitle("功能参数设置");
    const TPageLayout page = BaseLayout();
    EditvFunctionName = page.Input<TFieldEdit>("功  能", "EditvFunctionName", "vFunctionName", kLeft, 0, kWidth);
    EditvFunctionName->setReadOnly(true);
    EditvAlias = page.Input<TFieldEdit>("菜单名称", "EditvAlias", "vAlias", kRight, 0, kWidth);
    EditvReceiptLink = page.Input<TFieldEdit>("动作链接", "EditvReceiptLink", "vReceiptLink", kLeft, 1, kWidth);
    CheckBoxbActionRight = Flag(page, "动作权限控制", "CheckBoxbActionRight", "bActionRight", kRight, 1);
    // Flag() makes a box 120 wide by default, so the offset of 130 leaves 10 pixels between the
    // two.
    CheckBoxbIsWorkFlow = Flag(page, "自定义审批流", "CheckBoxbIsWorkFlow", "bIsWorkFlow", kRight + 130, 1);
    EditvGuide = page.Input<TFieldEdit>("提示文字", "EditvGuide", "vGuide", kLeft, 2, kWide);
    EditvTableName = page.Input<TFieldEdit>("数据表", "EditvTableName", "vTableName", kLeft, 3, kWidth);
    EditvCodeField = page.Input<TFieldEdit>("关键字", "EditvCodeField", "vCodeField", kRight, 3, kWidth);
    EditvValueField = page.Input<TFieldEdit>("名称字段", "EditvValueField", "vValueField", kLeft, 4, kWidth);
    EditvOrderField = page.Input<TFieldEdit>("排序字段", "EditvOrderField", "vOrderField", kRight, 4, kWidth);
    auto* order = page.Input<TFieldComboBox>("排序方式", "ComboBoxvOrderType", "vOrderType", kLeft, 5, 120);
    order->SetStyle(TFieldComboBox::csDropDownList);
    // The leading space is part of each entry's text, so code that compares the value must expect
    // " ASC", not "ASC".
    order->addItems({" ASC", " DESC"});
    ComboBoxvOrderType = order;
    FitRows(6);
}

void TSys_FunctionsFm::InitTBField()
{
    FunctionName = "系统管理.功能参数设置";
    // The base call needs no more than FunctionName from here; the assignments after it replace
    // any receipt type, table and key it may have set.
    TWListEditFm::InitTBField();
    ReceiptType = "功能参数设置";
    TableName = "View_Sys_Functions";
    KeyField = "iNo";
}

bool TSys_FunctionsFm::CheckInputData()
{
    return Accept(TAdminInputChecks::Functions(EditvAlias->text().toStdString()));
}
