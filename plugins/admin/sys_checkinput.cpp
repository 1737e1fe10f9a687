/*
 * Edits one record of Sys_CheckInput, the settings for a single input field of a receipt window.
 * The constructor lays out the inputs in two columns and binds each to its database column by
 * name. InitTBField tells the base list-and-edit form which table and key to work on, the two
 * getters supply the plug-in's connection and services, and CheckInputData decides whether the
 * input is acceptable.
 */
#include "plugins/admin/sys_checkinput.h"

#include "plugins/admin/systemmain.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/pagelayout.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/core/dialogs.h"
#include "zaru/forms/pickers/searchdlg.h"


namespace {

constexpr int kLeft = 20, kRight = 380, kRowHeight = 30, kTop = 12, kWidth = 260;

} // namespace

TSys_CheckInputFm::TSys_CheckInputFm(QWidget* Parent)
    : TWListEditFm(Parent)
{
    setWindowTitle("单据参数设置");
    const TPageLayout page(TabSheetBase, kTop, kRowHeight, 70);
    // A wide input spans both columns: 380 + 260 - 20 = 620, so its right edge lines up with that
    // of the second column.
    const int wide = kRight + kWidth - kLeft;
    EditReceiptType = page.Input<TFieldEdit>("单  据", "EditReceiptType", "vReceiptType", kLeft, 0, kWidth);
    EditTableName = page.Input<TFieldEdit>("数据表", "EditTableName", "vTableName", kRight, 0, kWidth);
    EditControlName = page.Input<TFieldEdit>("控  件", "EditControlName", "vControlName", kLeft, 1, kWidth);
    EditCheckField = page.Input<TFieldEdit>("字  段", "EditCheckField", "vCheckField", kRight, 1, kWidth);
    EditCaption = page.Input<TFieldEdit>("标  题", "EditCaption", "vCaption", kLeft, 2, kWidth);
    auto* type = page.Input<TFieldComboBox>("输入控制", "ComboFieldType", "vFieldType", kRight, 2, kWidth);
    type->SetStyle(TFieldComboBox::csDropDownList);
    type->addItems({"", "字典", "枚举", "枚举字典", "XML字典", "用户"});
    ComboFieldType = type;
    EditMatchDictionary = page.Input<TFieldEdit>("字  典", "EditMatchDictionary", "vMatchDictionary", kLeft, 3, wide);
    EditFieldChoices = page.Input<TFieldEdit>("枚举值", "EditFieldChoices", "vFieldChoices", kLeft, 4, wide);
    EditDefaultValue = page.Input<TFieldEdit>("默认值", "EditDefaultValue", "vDefaultValue", kLeft, 5, kWidth);
    // Check boxes name their column in Hint.
    const auto flag = [&](const char* caption, const char* name, const char* column, int offset) {
        auto* box = new TFieldCheckBox(caption, TabSheetBase);
        box->setObjectName(name);
        box->setGeometry(page.Cell(kRight + offset, 5, 110));
        SetHint(box, column);
        return box;
    };
    CheckInput = flag("必须输入", "CheckInput", "bCheckInput", 0);
    CheckSame = flag("排重", "CheckSame", "bCheckSame", 110);
    CheckRecordEdit = flag("记录修改", "CheckRecordEdit", "bRecordEdit", 220);
    EditAllowedUsers = page.Input<TButtonEdit>("授权用户", "EditAllowedUsers", "vAllowedUsers", kLeft, 6, wide);
    // Typing and pasting are off, so the names come from the user picker. It receives the present
    // text, and cancelling it leaves that text as it was.
    EditAllowedUsers->AllowKeys = false;
    EditAllowedUsers->AllowCutPaste = false;
    EditAllowedUsers->OnButtonClick = [](TButtonEdit* edit) {
        std::string users;
        if (TUtils_SearchDlg::GetUsers(true, edit->text().toStdString(), users))
            edit->setText(QString::fromStdString(users));
    };
    // Leaves room for eight rows plus a margin: 12 + 8 * 30 + 30 = 282. Adding rows below the
    // present seven means adjusting this.
    PageControlMaster->setFixedHeight(kTop + 8 * kRowHeight + 30);
}

IConnection* TSys_CheckInputFm::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TSys_CheckInputFm::GetFormServices()
{
    return GetClientServices();
}

void TSys_CheckInputFm::InitTBField()
{
    // This is the same text as the form's entry in the plug-in's function table. It is set before
    // the base method runs; the names below come after it, so they replace whatever the base
    // assigns to them.
    FunctionName = "系统管理.单据参数设置";
    TWListEditFm::InitTBField();
    ReceiptType = "单据参数设置";
    TableName = "Sys_CheckInput";
    KeyField = "iNo";
}

bool TSys_CheckInputFm::CheckInputData()
{
    // Spaces alone count as empty. The receipt type is the one mandatory field here, and on
    // refusal it gets the focus.
    if (EditReceiptType->text().trimmed().isEmpty()) {
        MessageBoxDlg("单据类型不能为空", "错误提示", TMsgDlgType::mtWarning, mbOK);
        EditReceiptType->setFocus();
        return false;
    }
    return true;
}
