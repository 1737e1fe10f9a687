/*
 * Editor for rights on single tabs: the constructor lays out the inputs, DoAdd presets the right
 * of a new record, and CheckInputData passes the receipt type and tab caption to the shared check.
 * Share, groups and users are not looked at there.
 */
#include "plugins/admin/adminlists/pagerightslist.h"

#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/textinputs.h"

TSys_DicPageFM::TSys_DicPageFM(QWidget* Parent)
    : TAdminListEditFm(Parent)
{
    setWindowTitle("页签权限设置");
    const TPageLayout page = BaseLayout();
    EditvReceiptType = page.Input<TFieldEdit>("功  能", "EditvReceiptType", "vReceiptType", kLeft, 0, kWidth);
    EditvPageCaption = page.Input<TFieldEdit>("页  签", "EditvPageCaption", "vPageCaption", kRight, 0, kWidth);
    auto* right = page.Input<TFieldComboBox>("权  限", "ComboBoxvFunctionName", "vFunctionName", kLeft, 1, 120);
    right->SetStyle(TFieldComboBox::csDropDownList);
    right->addItems({"查看", "修改"});
    ComboBoxvFunctionName = right;
    CheckBoxbShare = Flag(page, "共  享", "CheckBoxbShare", "bShare", kRight, 1);
    EditvAllowedGroups = AllowedGroupsEdit(page, "EditvAllowedGroups", kLeft, 2, kWide);
    EditvAllowedUsers = AllowedUsersEdit(page, "EditvAllowedUsers", kLeft, 3, kWide);
    FitRows(4);
}

void TSys_DicPageFM::InitTBField()
{
    FunctionName = "系统管理.页签权限设置";
    ReceiptType = "页签权限设置";
    TWListEditFm::InitTBField();
}

void TSys_DicPageFM::DoAdd()
{
    TWListEditFm::DoAdd();
    // The text must match an item added in the constructor: on a box that is not editable,
    // setCurrentText without a match leaves the selection as it was.
    ComboBoxvFunctionName->setCurrentText("查看");
}

bool TSys_DicPageFM::CheckInputData()
{
    return Accept(
        TAdminInputChecks::PageRight(EditvReceiptType->text().toStdString(), EditvPageCaption->text().toStdString()));
}
