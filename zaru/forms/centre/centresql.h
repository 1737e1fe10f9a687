#pragma once

// What the centre window composes as text: the rights macro that stands for the records the user
// may see, the where condition of its pages, the key sets of the bulk actions and their
// statements, the greeting of a short message and the links it sends. Plain text, so the window
// and the bulk actions only run it.

#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <string>
#include <vector>

// Who asks: the values the rights macro carries.
struct TCentreUser {
    std::string UserName;
    std::string Group; // role codes run together
    std::string DepartCode;
    std::string ControlDepart;
};

class ZARU_EXPORT TCentreSQL {
public:
    TCentreSQL() = delete;

    // The block the server replaces by the function's named statement with the user's rights
    // applied; its lines end with CR LF.
    static std::string RightsMacro(
        const std::string& FunctionName, const std::string& TableName, const TCentreUser& User);
    // The search condition, or " 1=1 " when it is blank, and the fixed condition of a link once:
    // " AND " + column + "=" + the value, quoted unless it already holds a quote.
    static std::string Where(
        const std::string& SearchWhere, const std::string& ParamField, const std::string& ParamValue);
    // Every key the window lists under the condition.
    static std::string AllKeys(const std::string& KeyField, const std::string& RightsMacro, const std::string& Where);

    // The records a transfer may change: the keys, and only the user's own or shared ones unless
    // the user is an administrator ("A0" among the roles).
    static std::string TransCondition(
        const std::string& KeyField, const std::string& Keys, const std::string& UserName, const std::string& Groups);
    // One audit row per record with its old and its new owner.
    static std::string TransAuditSQL(const std::string& ReceiptType, const std::string& TableName,
        const std::string& KeyField, const std::string& NewOwner, const std::string& UserName,
        const std::string& Condition);
    static std::string TransUpdateSQL(
        const std::string& TableName, const std::string& NewOwner, const std::string& Condition);
    // Grants the users of the picker ("a;b;") in the form the data-right filter reads (",a,b,"):
    // overwriting writes that list, '' without a name; appending adds each name to the records
    // that do not list it yet, one statement a name, so none without a name.
    static std::vector<std::string> AssignSQL(const std::string& TableName, const std::string& KeyField,
        const std::string& Keys, const std::string& PickedUsers, bool Append);
    static std::string ShareSQL(
        const std::string& TableName, const std::string& KeyField, const std::string& Keys, bool Share);
    // The database's short-message procedure; the flags are written -1 and 0.
    static std::string SMSProcSQL(const std::string& ReceiptType, const std::string& TableName, const std::string& Text,
        bool ToFirst, bool ToContacts, const std::string& Keys, const std::string& UserName);
    // The start of a message to one customer: its name, then "先生，" or "女士，" by the sex.
    static std::string SMSGreeting(const std::string& Name, const std::string& Sex);
    // The statement that answers the mobile list of one record: the function's guide text, the
    // key and the quoted user.
    static std::string GuideMobilesSQL(const std::string& Guide, const std::string& Key, const std::string& UserName);

    // The record editor: Action is the pressed button's hint ("Insert", "Edit", "Delete"), empty
    // for a double-click.
    static std::string RecordLink(const std::string& ReceiptLink, const std::string& Action, std::int32_t Key,
        const std::string& ListDatasetName);
    static std::string WebDetailLink(const std::string& ReceiptType, const std::string& WebSite,
        const std::string& Webpage, const std::string& KeyField, std::int32_t Key, const std::string& UserName);
    // The whole list statement, its line breaks written as "##".
    static std::string ExportListLink(const std::string& RightsMacro, const std::string& Where);
    // What the parameters of that link carry: the statement with its line breaks back, and the
    // title of its sheet, the item name of the function the rights macro names ("客户中心").
    struct TExportList {
        std::string SQL;
        std::string Title;
    };
    static TExportList ParseExportListLink(const std::string& Params);
    static std::string ExportDetailLink(const std::string& ReceiptType, std::int32_t Key);
};
