/*
 * Adapts the text functions to the callback form that SQL calls need and lists them for
 * installation on a connection. Each callback settles NULL arguments first, then passes texts on
 * and wraps the result in a Value. Only depcontrol uses the calling connection, to look up the
 * codes it compares.
 */
#include "database/functionregistry.h"

#include "database/dbfunctions.h"
#include "platform/text/pinyin.h"

#include <stdexcept>

namespace tarvix::database {

using tarvix::db::Connection;
using tarvix::db::ScalarFunction;
using tarvix::db::Value;

namespace {

Value callIntersectStr(Connection&, std::span<const Value> args)
{
    if (args[0].isNull() || args[1].isNull())
        return Value(0);
    return Value(intersectStr(args[0].asText(), args[1].asText()));
}

Value callDepControl(Connection& connection, std::span<const Value> args)
{
    if (args[0].isNull() || args[1].isNull())
        return Value(0);
    // One query fetches both users' columns; if either name is unknown the join has no row and the
    // answer is 0.
    auto statement
        = connection.prepare("SELECT o.vDepartCode, u.vControlDepart FROM Sys_SystemUser o, Sys_SystemUser u "
                             "WHERE o.vUserName = ?1 AND u.vUserName = ?2");
    statement->bind(1, Value(args[0].asText()));
    statement->bind(2, Value(args[1].asText()));
    if (!statement->step())
        return Value(0);
    return Value(depControl(statement->value(0).asText(), statement->value(1).asText()));
}

Value callDepControlCodes(Connection&, std::span<const Value> args)
{
    if (args[0].isNull() || args[1].isNull())
        return Value(0);
    return Value(depControl(args[0].asText(), args[1].asText()));
}

Value callStrToPY(Connection&, std::span<const Value> args)
{
    if (args[0].isNull())
        return Value();
    return Value(tarvix::text::strToPY(args[0].asText()));
}

Value callGroupDate(Connection&, std::span<const Value> args)
{
    // The date is tested first, so a NULL date gives NULL even when the period is NULL or unknown.
    if (args[0].isNull())
        return Value();
    if (args[1].isNull())
        throw std::invalid_argument("GroupDate: the period is NULL");
    return Value(groupDate(args[0].asText(), args[1].asText()));
}

} // namespace

std::vector<ScalarFunction> databaseFunctions()
{
    // The callbacks index args directly, so the number beside each name must match what its
    // callback reads.
    return {
        {"intersectstr", 2, true, callIntersectStr},
        {"depcontrol", 2, false, callDepControl},
        {"depcontrolcodes", 2, true, callDepControlCodes},
        {"strtopy", 1, true, callStrToPY},
        {"groupdate", 2, true, callGroupDate},
    };
}

} // namespace tarvix::database
