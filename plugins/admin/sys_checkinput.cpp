#include "plugins/admin/sys_checkinput.h"

#include "plugins/admin/systemmain.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/core/dialogs.h"
#include "zaru/forms/pickers/searchdlg.h"

#include <QLabel>

namespace {

constexpr int kLeft = 20, kRight = 380, kEditOffset = 70, kRowHeight = 30, kTop = 12, kWidth = 260;

template <class C>
C* input(QWidget* page, const char* label, const char* name, const char* column, int x, int row, int width = kWidth)
{
    (new QLabel(label, page))->move(x, kTop + row * kRowHeight + 4);
    auto* control = new C(page);
    control->setObjectName(name);
    control->setGeometry(x + kEditOffset, kTop + row * kRowHeight, width, 24);
    SetTextHint(control, column);
    return control;
}

TFieldCheckBox* flag(QWidget* page, const char* caption, const char* name, const char* column, int x, int row)
{
    auto* box = new TFieldCheckBox(caption, page);
    box->setObjectName(name);
    box->setGeometry(x, kTop + row * kRowHeight, 110, 24);
    SetHint(box, column);
    return box;
}

} // namespace

TSys_CheckInputFm::TSys_CheckInputFm(QWidget* Parent)
    : TWListEditFm(Parent)
{
    setWindowTitle("单据参数设置");
    QWidget* page = TabSheetBase;
    const int wide = kRight + kWidth - kLeft;
    EditReceiptType = input<TFieldEdit>(page, "单  据", "EditReceiptType", "vReceiptType", kLeft, 0);
    EditTableName = input<TFieldEdit>(page, "数据表", "EditTableName", "vTableName", kRight, 0);
    EditControlName = input<TFieldEdit>(page, "控  件", "EditControlName", "vControlName", kLeft, 1);
    EditCheckField = input<TFieldEdit>(page, "字  段", "EditCheckField", "vCheckField", kRight, 1);
    EditCaption = input<TFieldEdit>(page, "标  题", "EditCaption", "vCaption", kLeft, 2);
    auto* type = input<TFieldComboBox>(page, "输入控制", "ComboFieldType", "vFieldType", kRight, 2);
    type->SetStyle(TFieldComboBox::csDropDownList);
    type->addItems({"", "字典", "枚举", "枚举字典", "XML字典", "用户"});
    ComboFieldType = type;
    EditMatchDictionary = input<TFieldEdit>(page, "字  典", "EditMatchDictionary", "vMatchDictionary", kLeft, 3, wide);
    EditFieldChoices = input<TFieldEdit>(page, "枚举值", "EditFieldChoices", "vFieldChoices", kLeft, 4, wide);
    EditDefaultValue = input<TFieldEdit>(page, "默认值", "EditDefaultValue", "vDefaultValue", kLeft, 5);
    CheckInput = flag(page, "必须输入", "CheckInput", "bCheckInput", kRight + kEditOffset, 5);
    CheckSame = flag(page, "排重", "CheckSame", "bCheckSame", kRight + kEditOffset + 110, 5);
    CheckRecordEdit = flag(page, "记录修改", "CheckRecordEdit", "bRecordEdit", kRight + kEditOffset + 220, 5);
    EditAllowedUsers = input<TButtonEdit>(page, "授权用户", "EditAllowedUsers", "vAllowedUsers", kLeft, 6, wide);
    EditAllowedUsers->AllowKeys = false;
    EditAllowedUsers->AllowCutPaste = false;
    EditAllowedUsers->OnButtonClick = [](TButtonEdit* edit) {
        std::string users;
        if (TUtils_SearchDlg::GetUsers(true, edit->text().toStdString(), users))
            edit->setText(QString::fromStdString(users));
    };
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
    FunctionName = "系统管理.单据参数设置";
    TWListEditFm::InitTBField();
    ReceiptType = "单据参数设置";
    TableName = "Sys_CheckInput";
    KeyField = "iNo";
}

bool TSys_CheckInputFm::CheckInputData()
{
    if (EditReceiptType->text().trimmed().isEmpty()) {
        MessageBoxDlg("单据类型不能为空", "错误提示", TMsgDlgType::mtWarning, mbOK);
        EditReceiptType->setFocus();
        return false;
    }
    return true;
}
