#pragma once

// The input checks of the administration windows, one per window that refuses input. A refusal
// names its message, the box's title and icon, and the control that gets the focus; the windows
// show it and keep their state.

#include "zaru/core/dialogs.h"

#include <optional>
#include <string>

struct TInputRefusal {
    std::string Message;
    std::string Title = "错误提示";
    TMsgDlgType DlgType = TMsgDlgType::mtWarning;
    std::string Control;
};

using TInputCheck = std::optional<TInputRefusal>;

// Shows a refusal in its box; the caller moves the focus.
void ShowRefusal(const TInputRefusal& Refusal);

class TAdminInputChecks {
public:
    // User card, after the login-name step: the password and its confirmation, the department.
    static TInputCheck UserCard(
        const std::string& Password, const std::string& Confirmation, const std::string& Department);
    // Role dialog: a name of blanks only.
    static TInputCheck GroupName(const std::string& Name);
    static TInputRefusal GroupNameTaken();
    static TInputRefusal GroupCodesUsedUp();

    static TInputCheck Notice(
        const std::string& Kind, const std::string& Publishers, bool MustSign, const std::string& Signer);
    // Receipt-number rules before the prefix is looked up.
    static TInputCheck ReceiptNo(const std::string& Function, const std::string& Prefix, const std::string& DateFormat,
        const std::string& Sample);
    // The prefix is already the rule OtherRule's.
    static TInputRefusal ReceiptPrefixTaken(const std::string& OtherRule);
    static TInputCheck WorkFlow(const std::string& ReceiptType);
    static TInputCheck Functions(const std::string& MenuName);
    static TInputCheck CheckInput(const std::string& ReceiptType);
    static TInputCheck PageRight(const std::string& Function, const std::string& PageCaption);
    static TInputCheck PopupMenu(const std::string& Module);
    // Approved computers: time and week limits the login can read, or none.
    static TInputCheck Computer(const std::string& LimitTime, const std::string& LimitWeek);
};
