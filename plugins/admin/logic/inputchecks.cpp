/*
 * Decides whether the input of an administration window can be accepted, and describes the refusal
 * when it cannot. A check tests its fields in a fixed order and returns at the first failure, so
 * the user gets one message at a time; std::nullopt means the input passed. The checks only build
 * values, and ShowRefusal is what opens a box. GroupNameTaken, GroupCodesUsedUp and
 * ReceiptPrefixTaken refuse unconditionally, so the caller must have found the conflict first.
 */
#include "plugins/admin/logic/inputchecks.h"

#include "database/computerlimits.h"
#include "platform/text/trim.h"

namespace {

// Text made only of white space counts as missing; the caller's string itself is not trimmed.
bool blank(const std::string& text)
{
    return tarvix::text::trimmed(text).empty();
}

// Fills in the title and warning icon that the checks share, so that a check supplies only its
// message and the name of the control to focus.
TInputRefusal refusal(const std::string& message, const std::string& control)
{
    return {message, "错误提示", TMsgDlgType::mtWarning, control};
}

} // namespace

void ShowRefusal(const TInputRefusal& Refusal)
{
    MessageBoxDlg(Refusal.Message, Refusal.Title, Refusal.DlgType, mbOK);
}

TInputCheck TAdminInputChecks::UserCard(
    const std::string& Password, const std::string& Confirmation, const std::string& Department)
{
    // Compared exactly and untrimmed: "abc" and "abc " are refused, while two empty passwords
    // match and pass on to the department test.
    if (Password != Confirmation)
        return refusal("密码跟确认密码不符！", "EditvPassword");
    if (blank(Department))
        return refusal("请选择部门！", "TreeComboDepart");
    return std::nullopt;
}

TInputCheck TAdminInputChecks::GroupName(const std::string& Name)
{
    if (blank(Name))
        return refusal("角色名称不能为空！", "EditvGroupName");
    return std::nullopt;
}

TInputRefusal TAdminInputChecks::GroupNameTaken()
{
    return refusal("角色名称不能重复！", "EditvGroupName");
}

TInputRefusal TAdminInputChecks::GroupCodesUsedUp()
{
    return refusal("角色编码已用完，不能新建角色！", "EditvGroupName");
}

TInputCheck TAdminInputChecks::Notice(
    const std::string& Kind, const std::string& Publishers, bool MustSign, const std::string& Signer)
{
    if (blank(Kind))
        return refusal("类别不能为空", "EditvKind");
    if (blank(Publishers))
        return refusal("发布人不能为空", "ComboBoxUserName");
    // A blank signer is refused only when MustSign is set; otherwise Signer is ignored.
    if (MustSign && blank(Signer))
        return refusal("审批人不能为空", "ComboBoxSigner");
    return std::nullopt;
}

TInputCheck TAdminInputChecks::ReceiptNo(
    const std::string& Function, const std::string& Prefix, const std::string& DateFormat, const std::string& Sample)
{
    if (blank(Function))
        return refusal("功能未填写！", "EditvReceiptName");
    // Prefix, date format and sample share one message, so the control name is what shows the user
    // which of them is missing.
    if (blank(Prefix))
        return refusal("格式不完整！", "EditvMark");
    if (blank(DateFormat))
        return refusal("格式不完整！", "ComboBoxvTime");
    if (blank(Sample))
        return refusal("格式不完整！", "ComboLength");
    return std::nullopt;
}

TInputRefusal TAdminInputChecks::ReceiptPrefixTaken(const std::string& OtherRule)
{
    return refusal("格式前缀与" + OtherRule + "相同！", "EditvMark");
}

TInputCheck TAdminInputChecks::WorkFlow(const std::string& ReceiptType)
{
    if (blank(ReceiptType))
        return refusal("单据类型不能为空", "EditvReceiptType");
    return std::nullopt;
}

TInputCheck TAdminInputChecks::Functions(const std::string& MenuName)
{
    if (blank(MenuName))
        return refusal("必须设置菜单名称", "EditvAlias");
    return std::nullopt;
}

TInputCheck TAdminInputChecks::CheckInput(const std::string& ReceiptType)
{
    if (blank(ReceiptType))
        return refusal("单据类型不能为空", "EditReceiptType");
    return std::nullopt;
}

TInputCheck TAdminInputChecks::PageRight(const std::string& Function, const std::string& PageCaption)
{
    if (blank(Function))
        return refusal("功能未填写！", "EditvReceiptType");
    if (blank(PageCaption))
        return refusal("页签未填写！", "EditvPageCaption");
    return std::nullopt;
}

TInputCheck TAdminInputChecks::PopupMenu(const std::string& Module)
{
    // Built without the helper because this box has its own title, "Prompt".
    if (blank(Module))
        return TInputRefusal {"请选择模块！", "Prompt", TMsgDlgType::mtWarning, "ComboFunctionName"};
    return std::nullopt;
}

TInputCheck TAdminInputChecks::Computer(const std::string& LimitTime, const std::string& LimitWeek)
{
    // A blank limit means no limit, so it is accepted before the format is looked at; the same
    // holds for the week limit below.
    if (!blank(LimitTime) && !tarvix::database::withinTimeLimit(LimitTime, 0))
        return refusal("时间限制格式错误，应如 08:00-18:00，多个时段用逗号分开", "EditvLimitTime");
    if (!blank(LimitWeek) && !tarvix::database::weekLimitDays(LimitWeek))
        return refusal("星期限制格式错误，应如 1-5（1 为星期一，7 为星期日）", "EditvLimitWeek");
    return std::nullopt;
}
