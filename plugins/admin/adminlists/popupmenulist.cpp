/*
 * Editor for print menu entries. The constructor creates the module box without items;
 * InitPageData fills it from the choices stored in a field rule, looked up by this window's
 * ReceiptType. InitTBField must therefore have run before InitPageData. CheckInputData tests the
 * chosen module alone.
 */
#include "plugins/admin/adminlists/popupmenulist.h"

#include "platform/text/sqlquote.h"
#include "platform/text/stringlist.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/core/clientutils.h"

TSys_PopupmenuFm::TSys_PopupmenuFm(QWidget* Parent)
    : TAdminListEditFm(Parent)
{
    setWindowTitle("打印菜单设置");
    const TPageLayout page = BaseLayout();
    auto* module = page.Input<TFieldComboBox>("模  块", "ComboFunctionName", "vFunctionName", kLeft, 0, kWidth);
    module->SetStyle(TFieldComboBox::csDropDownList);
    ComboFunctionName = module;
    EditvCode = page.Input<TFieldEdit>("编  码", "EditvCode", "vCode", kRight, 0, kWidth);
    EditCaption = page.Input<TFieldEdit>("标  题", "EditCaption", "Caption", kLeft, 1, kWidth);
    EditHint = page.Input<TFieldEdit>("附  注", "EditHint", "Hint", kRight, 1, kWidth);
    CheckBoxbShare = Flag(page, "共  享", "CheckBoxbShare", "bShare", kLeft, 2);
    CheckBoxbSignExcel = Flag(page, "审核后导出", "CheckBoxbSignExcel", "bSignExcel", kRight, 2);
    EditvAllowedGroups = AllowedGroupsEdit(page, "EditvAllowedGroups", kLeft, 3, kWide);
    EditvAllowedUsers = AllowedUsersEdit(page, "EditvAllowedUsers", kLeft, 4, kWide);
    FitRows(5);
}

void TSys_PopupmenuFm::InitTBField()
{
    FunctionName = "系统管理.打印菜单";
    TWListEditFm::InitTBField();
    // InitPageData puts this text into its query, so changing it here means changing vReceiptType
    // in the matching Sys_CheckInput row too.
    ReceiptType = "打印菜单";
}

void TSys_PopupmenuFm::InitPageData()
{
    TWListEditFm::InitPageData();
    TStringList modules;
    // The control name in the condition is the object name given to the box in the constructor;
    // the two must stay equal. Quotes in ReceiptType are doubled so that none ends the SQL literal
    // early.
    TClientUtils::SetItemsBySQL(TableName, "vFunctionName",
        "Select vFieldChoices from Sys_CheckInput where vReceiptType='" + tarvix::text::quotesDoubled(ReceiptType)
            + "' and vControlName='ComboFunctionName'",
        modules, true);
    // Emptied first, so a second call replaces the modules rather than listing them twice.
    ComboFunctionName->clear();
    for (std::size_t i = 0; i < modules.count(); ++i)
        ComboFunctionName->addItem(QString::fromStdString(modules.at(i)));
    // Filling an empty box selects its first item; this takes the choice back so the user has to
    // make it.
    ComboFunctionName->setCurrentIndex(-1);
}

bool TSys_PopupmenuFm::CheckInputData()
{
    return Accept(TAdminInputChecks::PopupMenu(ComboFunctionName->currentText().toStdString()));
}
