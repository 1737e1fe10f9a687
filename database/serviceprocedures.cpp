/*
 * Procedures that stand at the edge of the system: one records a conversion, the others only check
 * their arguments or return a fixed answer. An empty optional tells the caller that there is no
 * result set, which differs from a result without rows.
 */
#include "database/serviceprocedures.h"

namespace tarvix::database {

using tarvix::db::FieldType;
using tarvix::db::ResultSet;
using tarvix::db::Value;

std::optional<ResultSet> SP_TransDataObjects(
    tarvix::db::Connection& connection, const std::vector<tarvix::db::ProcedureArgument>& arguments)
{
    const ProcedureArguments args("SP_TransDataObjects", arguments, {"OriginType", "OriginNo", "ReceiptType", "KeyNo"});
    // Both keys are converted while the parameter list is built, so a bad one is refused before
    // the insert runs.
    runSql(connection,
        "insert into Sys_CustomerTrans (vCustomerType1, iCustomerNo1, vCustomerType2, iCustomerNo2, dDate) "
        "values (:type1, :no1, :type2, :no2, getdate())",
        {{"type1", Value(args.text(0))}, {"no1", Value(args.integer(1))}, {"type2", Value(args.text(2))},
            {"no2", Value(args.integer(3))}});
    return std::nullopt;
}

std::optional<ResultSet> AutoTaskCount(
    tarvix::db::Connection&, const std::vector<tarvix::db::ProcedureArgument>& arguments)
{
    // Constructing the object is the check: surplus, unknown or repeated arguments throw here.
    const ProcedureArguments args("AutoTaskCount", arguments, {"UserName", "ReceiptType", "TableName"});
    return std::nullopt;
}

std::optional<ResultSet> SP_SendSMS(
    tarvix::db::Connection&, const std::vector<tarvix::db::ProcedureArgument>& arguments)
{
    // The names fix the positional order and are the ones accepted in "@name = value" calls.
    const ProcedureArguments args(
        "SP_SendSMS", arguments, {"ReceiptType", "TableName", "Message", "bCust", "bContact", "Keys", "UserName"});
    ResultSet result;
    result.columns.push_back(resultColumn("vResult", FieldType::Text, 200));
    result.rows.push_back({Value("系统没有配置短信网关，短信未发送。")});
    return result;
}

} // namespace tarvix::database
