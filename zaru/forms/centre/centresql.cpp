#include "zaru/forms/centre/centresql.h"

#include "platform/text/sqlquote.h"
#include "platform/text/trim.h"
#include "zaru/forms/common/userlist.h"

#include <algorithm>
#include <cctype>

using tarvix::text::quoted;
using tarvix::text::quotesDoubled;

// ParseExportListLink searches for the opening "[$FunctionName=" and ends the name at the line
// break, so the first line's form must stay in step with it.
std::string TCentreSQL::RightsMacro(
    const std::string& FunctionName, const std::string& TableName, const TCentreUser& User)
{
    return "[$FunctionName=" + FunctionName + "\r\n" + "Table=" + TableName + "\r\n" + "UserName=" + User.UserName
        + "\r\n" + "Group=" + User.Group + "\r\n" + "DepartCode=" + User.DepartCode + "\r\n"
        + "ControlDepart=" + User.ControlDepart + "$]";
}

std::string TCentreSQL::Where(
    const std::string& SearchWhere, const std::string& ParamField, const std::string& ParamValue)
{
    // A blank search becomes a true condition, so that " AND ..." can follow and the result always
    // fits after "where".
    std::string where = tarvix::text::trimmed(SearchWhere).empty() ? std::string(" 1=1 ") : SearchWhere;
    if (!ParamField.empty() && !ParamValue.empty())
        where += " AND " + ParamField + "="
            + (ParamValue.find('\'') != std::string::npos ? ParamValue : quoted(ParamValue));
    return where;
}

std::string TCentreSQL::AllKeys(const std::string& KeyField, const std::string& RightsMacro, const std::string& Where)
{
    return " Select " + KeyField + " From (" + RightsMacro + ") a where " + Where;
}

// Starts with its own " Where ", so callers append it directly. The parentheses around the "or"
// tests keep them inside the key restriction; without them every shared record of the table would
// match. Records failing the ownership tests are skipped without an error.
std::string TCentreSQL::TransCondition(
    const std::string& KeyField, const std::string& Keys, const std::string& UserName, const std::string& Groups)
{
    return " Where " + KeyField + " in (" + Keys + ") and (vOwner='" + quotesDoubled(UserName)
        + "' or bShare=1 or charindex('A0','" + quotesDoubled(Groups) + "')>0 )";
}

std::string TCentreSQL::TransAuditSQL(const std::string& ReceiptType, const std::string& TableName,
    const std::string& KeyField, const std::string& NewOwner, const std::string& UserName, const std::string& Condition)
{
    // Insert-select writes one audit row per matching record, with vOwner still holding the
    // previous owner.
    return " Insert into Sys_RecordEdit(vReceiptType, vTableName, vCheckField, iKeyvalue, vValue, vValueEdit, "
           "vEditor, dEditDate)  Select "
        + quoted(ReceiptType) + "," + quoted(TableName) + ", 'vOwner', " + KeyField + ", vOwner," + quoted(NewOwner)
        + ", " + quoted(UserName) + ",  Getdate() From " + TableName + " " + Condition;
}

std::string TCentreSQL::TransUpdateSQL(
    const std::string& TableName, const std::string& NewOwner, const std::string& Condition)
{
    return " Update " + TableName + " Set vOwner = " + quoted(NewOwner) + Condition;
}

std::vector<std::string> TCentreSQL::AssignSQL(const std::string& TableName, const std::string& KeyField,
    const std::string& Keys, const std::string& PickedUsers, bool Append)
{
    const std::vector<std::string> names = TUserList::Names(PickedUsers);
    const std::string where = " Where " + KeyField + " in (" + Keys + " )";
    // Overwriting with nobody revokes every grant: the list becomes ''.
    if (!Append)
        return {" Update " + TableName + " Set vAllowedUsers = " + quoted(TUserList::CommaList(names)) + where};
    std::vector<std::string> statements;
    // The stored list keeps a comma on both sides of every name: adding b turns '' into ',b,' and
    // ',a,' into ',a,b,'. The search for ',b,' therefore matches whole names, does not mistake
    // ',ab,' for b, and leaves a record that already has the grant alone. isnull is needed because
    // a null list would make both the concatenation and the test null.
    for (const std::string& name : names) {
        // The name lands inside longer literals with commas around it, so its quotes are doubled
        // without adding outer ones.
        const std::string inner = quotesDoubled(name);
        statements.push_back(" Update " + TableName
            + " Set vAllowedUsers = case when isnull(vAllowedUsers,'')='' then ',' else vAllowedUsers end + '" + inner
            + ",'" + where + " and charindex('," + inner + ",', isnull(vAllowedUsers,''))=0");
    }
    return statements;
}

std::string TCentreSQL::ShareSQL(
    const std::string& TableName, const std::string& KeyField, const std::string& Keys, bool Share)
{
    return " Update " + TableName + " Set bShare = " + (Share ? " 1 " : " 0 ") + " Where " + KeyField + " in (" + Keys
        + " )";
}

std::string TCentreSQL::SMSProcSQL(const std::string& ReceiptType, const std::string& TableName,
    const std::string& Text, bool ToFirst, bool ToContacts, const std::string& Keys, const std::string& UserName)
{
    // The procedure receives true as -1 and false as 0. Keys is passed as one quoted text, whether
    // it is a list or a whole subquery.
    const auto flag = [](bool value) { return std::string(value ? "-1" : "0"); };
    return " Exec SP_SendSMS " + quoted(ReceiptType) + "," + quoted(TableName) + "," + quoted(Text) + ","
        + flag(ToFirst) + "," + flag(ToContacts) + "," + quoted(Keys) + "," + quoted(UserName);
}

// Only the two exact values add a form of address; anything else, including empty, gives the bare
// name.
std::string TCentreSQL::SMSGreeting(const std::string& Name, const std::string& Sex)
{
    if (Sex == "男")
        return Name + "先生，";
    if (Sex == "女")
        return Name + "女士，";
    return Name;
}

// Guide is the start of a statement and takes the key and the quoted user as its arguments: key 17
// and user li append " 17,'li'".
std::string TCentreSQL::GuideMobilesSQL(const std::string& Guide, const std::string& Key, const std::string& UserName)
{
    return Guide + " " + Key + "," + quoted(UserName);
}

std::string TCentreSQL::RecordLink(
    const std::string& ReceiptLink, const std::string& Action, std::int32_t Key, const std::string& ListDatasetName)
{
    std::string link = "app://" + ReceiptLink + "?Action=" + Action + "&KeyField=" + std::to_string(Key);
    if (!ListDatasetName.empty())
        link += "&ListDataset=" + ListDatasetName;
    return link;
}

std::string TCentreSQL::WebDetailLink(const std::string& ReceiptType, const std::string& WebSite,
    const std::string& Webpage, const std::string& KeyField, std::int32_t Key, const std::string& UserName)
{
    return "app://Browser?Caption=" + ReceiptType + "#URL=" + WebSite + "\\" + Webpage + "?" + KeyField + "="
        + std::to_string(Key) + "&Username=" + UserName;
}

std::string TCentreSQL::ExportListLink(const std::string& RightsMacro, const std::string& Where)
{
    std::string macro;
    for (std::size_t i = 0; i < RightsMacro.size(); ++i) {
        const char c = RightsMacro[i];
        // CR LF, a lone CR and a lone LF each become one "##", so the five line ends of a
        // RightsMacro text give five marks. Where is appended unencoded.
        if (c == '\r' || c == '\n') {
            macro += "##";
            if (c == '\r' && i + 1 < RightsMacro.size() && RightsMacro[i + 1] == '\n')
                ++i;
        } else {
            macro += c;
        }
    }
    return "app://XLSExport?SQLExport=Select * from (" + macro + ") a where " + Where;
}

// Finds the key in any letter case but cuts the value from the original text, which keeps its
// case. Lowering works byte by byte, so positions agree in both strings. Without the key, SQL and
// Title come back empty.
TCentreSQL::TExportList TCentreSQL::ParseExportListLink(const std::string& Params)
{
    // The statement may hold "&" and "=", so everything after the key is its value.
    static const std::string key = "sqlexport=";
    std::string lower = Params;
    std::transform(
        lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t at = lower.find(key);
    if (at == std::string::npos)
        return {};
    TExportList list;
    const std::string text = Params.substr(at + key.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At the last character the comparison sees only one byte, so a single closing "#" is kept
        // as text.
        if (text.compare(i, 2, "##") == 0) {
            list.SQL += "\r\n";
            ++i;
        } else {
            list.SQL += text[i];
        }
    }
    static const std::string macro = "[$FunctionName=";
    const std::size_t name = list.SQL.find(macro);
    if (name != std::string::npos) {
        const std::size_t start = name + macro.size();
        // If no end mark follows, the huge count makes substr run to the end of the text.
        std::string function = list.SQL.substr(start, list.SQL.find_first_of("\r\n$", start) - start);
        // Keeps what follows the last dot: "Sales.Order" gives "Order", and a name without a dot
        // is used whole.
        list.Title = function.substr(function.find('.') == std::string::npos ? 0 : function.rfind('.') + 1);
    }
    return list;
}

std::string TCentreSQL::ExportDetailLink(const std::string& ReceiptType, std::int32_t Key)
{
    return "app://ExecuteReport?ReportName=" + ReceiptType + ".明细&Paras=p1=" + std::to_string(Key);
}
