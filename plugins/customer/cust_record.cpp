#include "plugins/customer/cust_record.h"

#include "plugins/customer/custmain.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/dateinputs.h"
#include "zaru/controls/inputs/pagelayout.h"
#include "zaru/controls/inputs/textinputs.h"

namespace {

constexpr int kLeft = 20, kRight = 380, kWidth = 250;

TFieldComboBox* editableChoice(const TPageLayout& page, const char* label, const char* name, const char* column,
    const char* caption, int x, int row)
{
    auto* combo = page.Input<TFieldComboBox>(label, name, column, x, row, kWidth, caption);
    combo->SetStyle(TFieldComboBox::csDropDown);
    return combo;
}

} // namespace

TCust_RecordFm::TCust_RecordFm(QWidget* Parent)
    : TWEditorFlowFm(Parent)
{
    setWindowTitle("跟进记录");
    const TPageLayout base(TabSheetBase, 20, 32, 70);
    const int wide = kRight + kWidth - kLeft;
    EditCustomerName = base.Input<TFieldEdit>("客  户", "EditCustomerName", "vCustomerName", kLeft, 0, wide, "客户");
    ComboCustTel = editableChoice(base, "电  话", "ComboCustTel", "vCustTel", "电话", kLeft, 1);
    ComboContact = editableChoice(base, "联系人", "ComboContact", "vContact", "联系人", kRight, 1);
    ComboTopic = editableChoice(base, "主  题", "ComboTopic", "vTopic", "主题", kLeft, 2);
    DateDate = base.Input<TDateTextEdit>("日  期", "DateDate", "dDate", kRight, 2, kWidth, "日期");
    MemoText = base.Input<TFieldMemo>("内  容", "MemoText", "", kLeft, 3, wide, "vText");
    MemoText->setGeometry(base.Cell(kLeft, 3, wide, 120));
    DateRemind = base.Input<TDateTextEdit>("提  醒", "DateRemind", "dRemindDate", kLeft, 7, kWidth, "提醒");
    EditUserName = base.Input<TFieldEdit>("提醒用户", "EditUserName", "vUserName", kRight, 7, kWidth, "提醒用户");
}

IConnection* TCust_RecordFm::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TCust_RecordFm::GetFormServices()
{
    return GetClientServices();
}

void TCust_RecordFm::InitTBField()
{
    FunctionName = "跟进记录";
    ReceiptType = "跟进记录";
    TWEditorFlowFm::InitTBField();
}
