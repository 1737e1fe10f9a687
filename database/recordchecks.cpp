/*
 * Answers whether a party or a user may be removed by counting, in one select, the rows that still
 * refer to it. Nonzero counts become a refusal text, and the status column is derived from whether
 * that text is empty, so the two agree. The procedures report in opposite ways: CheckCanDelete
 * puts the message first and 0 means allowed, CheckUserData puts the status first and 1 means
 * allowed.
 */
#include "database/recordchecks.h"

namespace tarvix::database {

using tarvix::db::FieldType;
using tarvix::db::ResultSet;
using tarvix::db::Value;

std::optional<ResultSet> CheckCanDelete(
    tarvix::db::Connection& connection, const std::vector<tarvix::db::ProcedureArgument>& arguments)
{
    const ProcedureArguments args("CheckCanDelete", arguments, {"ReceiptType", "KeyNo"});
    // The key is converted before the transaction opens, so one that is not a whole number is
    // refused without a query.
    const tarvix::db::NamedValues values {{"type", Value(args.text(0))}, {"key", Value(args.integer(1))}};

    tarvix::db::Transaction transaction(connection, false);
    // Rows marked as deleted do not hold the party back.
    auto counts = runSql(connection,
        "select (select count(*) from Cust_Contacts where vType = :type and iCustomerNo = :key "
        "and bDeleted = 0), "
        "(select count(*) from Cust_Record where vType = :type and iCustomerNo = :key "
        "and bDeleted = 0)",
        values);
    transaction.commit();

    const auto contacts = counts->rows.front()[0].asInteger();
    const auto records = counts->rows.front()[1].asInteger();
    std::string refusal;
    if (contacts > 0 || records > 0) {
        // Two contacts and three records give "该记录还有 2 个联系人、 3 条跟进记录，不允许删除！"; with only one kind
        // the separator is left out.
        refusal = "该记录还有";
        if (contacts > 0)
            refusal += " " + std::to_string(contacts) + " 个联系人";
        if (contacts > 0 && records > 0)
            refusal += "、";
        if (records > 0)
            refusal += " " + std::to_string(records) + " 条跟进记录";
        refusal += "，不允许删除！";
    }

    ResultSet result;
    result.columns.push_back(resultColumn("vMessage", FieldType::Text, 200));
    result.columns.push_back(resultColumn("iResult", FieldType::Integer));
    result.rows.push_back({Value(refusal), Value(refusal.empty() ? 0 : 1)});
    return result;
}

std::optional<ResultSet> CheckUserData(
    tarvix::db::Connection& connection, const std::vector<tarvix::db::ProcedureArgument>& arguments)
{
    const ProcedureArguments args("CheckUserData", arguments, {"UserName"});
    const std::string user = args.text(0);

    tarvix::db::Transaction transaction(connection, false);
    // The counts have no bDeleted condition, unlike those in CheckCanDelete, so rows marked as
    // deleted count as owned too.
    auto counts = runSql(connection,
        "select (select count(*) from Cust_Customer where vOwner = :user), "
        "(select count(*) from Cust_Supplier where vOwner = :user), "
        "(select count(*) from Cust_Contacts where vOwner = :user), "
        "(select count(*) from Cust_Record where vOwner = :user)",
        {{"user", Value(user)}});
    transaction.commit();

    // The order must match the four subselects above, since the index picks both the count and its
    // label. Two customers and one contact read "客户 2 条、联系人 1 条".
    static const char* const kinds[] = {"客户", "供应商", "联系人", "跟进记录"};
    std::string owned;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto n = counts->rows.front()[i].asInteger();
        if (n > 0)
            owned += std::string(owned.empty() ? "" : "、") + kinds[i] + " " + std::to_string(n) + " 条";
    }
    const std::string refusal
        = owned.empty() ? std::string() : "用户 " + user + " 名下还有" + owned + "，不允许修改用户名或删除！";

    ResultSet result;
    result.columns.push_back(resultColumn("bResult", FieldType::Boolean));
    result.columns.push_back(resultColumn("vMessage", FieldType::Text, 200));
    result.rows.push_back({Value(refusal.empty() ? 1 : 0), Value(refusal)});
    return result;
}

} // namespace tarvix::database
