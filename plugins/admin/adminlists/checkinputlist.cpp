/*
 * Builds the editor panel for the field rules and binds the window to its table. The constructor
 * lays the inputs out in seven rows, each input naming the column it stands for. InitTBField()
 * then names the function, table and key, and CheckInputData() passes the receipt type to the
 * shared check.
 */
#include "plugins/admin/adminlists/checkinputlist.h"

#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/textinputs.h"

TSys_CheckInputFm::TSys_CheckInputFm(QWidget* Parent)
    : TAdminListEditFm(Parent)
{
    setWindowTitle("单据参数设置");
    const TPageLayout page = BaseLayout();
    EditReceiptType = page.Input<TFieldEdit>("单  据", "EditReceiptType", "vReceiptType", kLeft, 0, kWidth);
    EditTableName = page.Input<TFieldEdit>("数据表", "EditTableName", "vTableName", kRight, 0, kWidth);
    EditControlName = page.Input<TFieldEdit>("控  件", "EditControlName", "vControlName", kLeft, 1, kWidth);
    EditCheckField = page.Input<TFieldEdit>("字  段", "EditCheckField", "vCheckField", kRight, 1, kWidth);
    EditCaption = page.Input<TFieldEdit>("标  题", "EditCaption", "vCaption", kLeft, 2, kWidth);
    // A local of the concrete type is needed for SetStyle(), since the member is a plain QComboBox
    // pointer.
    auto* type = page.Input<TFieldComboBox>("输入控制", "ComboFieldType", "vFieldType", kRight, 2, kWidth);
    type->SetStyle(TFieldComboBox::csDropDownList);
    // The empty first entry lets a rule go without an input control.
    type->addItems({"", "字典", "枚举", "枚举字典", "XML字典", "用户"});
    ComboFieldType = type;
    EditMatchDictionary = page.Input<TFieldEdit>("字  典", "EditMatchDictionary", "vMatchDictionary", kLeft, 3, kWide);
    EditFieldChoices = page.Input<TFieldEdit>("枚举值", "EditFieldChoices", "vFieldChoices", kLeft, 4, kWide);
    EditDefaultValue = page.Input<TFieldEdit>("默认值", "EditDefaultValue", "vDefaultValue", kLeft, 5, kWidth);
    // Three boxes share the right half of row 5: 380 + 100 = 480, 480 + 70 = 550, so a change of
    // one width moves the offsets after it.
    CheckInput = Flag(page, "必须输入", "CheckInput", "bCheckInput", kRight, 5, 100);
    CheckSame = Flag(page, "排重", "CheckSame", "bCheckSame", kRight + 100, 5, 70);
    CheckRecordEdit = Flag(page, "记录修改", "CheckRecordEdit", "bRecordEdit", kRight + 170, 5, 100);
    EditAllowedUsers = AllowedUsersEdit(page, "EditAllowedUsers", kLeft, 6, kWide);
    FitRows(7);
}

void TSys_CheckInputFm::InitTBField()
{
    FunctionName = "系统管理.单据参数设置";
    // FunctionName is set before the base call and the other names after it, so these win over
    // anything the base assigns.
    TWListEditFm::InitTBField();
    ReceiptType = "单据参数设置";
    TableName = "Sys_CheckInput";
    KeyField = "iNo";
}

bool TSys_CheckInputFm::CheckInputData()
{
    return Accept(TAdminInputChecks::CheckInput(EditReceiptType->text().toStdString()));
}
