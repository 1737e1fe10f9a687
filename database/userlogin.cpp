/*
 * Answers a login request with one result row: it looks up the account by name, then checks the
 * password, the frozen flag and last the computer. For the computer check it finds the name of the
 * approved-computers table, turns the registered rows into ComputerRule values and lets
 * computerRefusal try them in order against user, computer, adapter address and time. An empty
 * refusal text means success, and both the flag and the account values in the result follow from
 * it. The database reads share one transaction.
 */
#include "database/userlogin.h"

#include "database/computerlimits.h"

#include "platform/db/dberror.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace tarvix::database {

using tarvix::db::FieldType;
using tarvix::db::ResultSet;
using tarvix::db::Value;
using tarvix::text::trimmed;

namespace {

// Drops everything but letters and digits and upper-cases the rest, so different notations of one
// address compare equal: "00-1a-2b" and "00:1A:2B" both give "001A2B".
std::string normalizedMac(std::string_view mac)
{
    std::string r;
    for (unsigned char c : mac)
        if (std::isalnum(c))
            r += static_cast<char>(std::toupper(c));
    return r;
}

// Empty items never match, so the comma and blank in "a, b" still give two names, and an empty
// list holds nobody.
bool listHolds(std::string_view list, std::string_view user)
{
    std::string item;
    auto flush = [&] {
        bool hit = !item.empty() && tarvix::text::sameText(item, user);
        item.clear();
        return hit;
    };
    for (char c : list) {
        if (c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c))) {
            if (flush())
                return true;
        } else {
            item += c;
        }
    }
    // The last name has no separator after it and is compared here.
    return flush();
}

// The approved computers are the table of the function that edits them, as its Sys_Functions row
// names it; a database without that row keeps the table the schema made for them.
std::string approvedComputersTable(tarvix::db::Connection& connection)
{
    auto row = runSql(connection, "select vTableName from Sys_Functions where vFunctionName = :name",
        {{"name", Value(std::string(kApprovedComputersFunction))}});
    const std::string table = row->rows.empty() || row->rows.front()[0].isNull()
        ? std::string()
        : std::string(trimmed(row->rows.front()[0].asText()));
    if (table.empty())
        return "Sys_Computer";
    // A table name cannot be bound as a parameter and is joined into the select text, so only
    // letters, digits and underscores pass, with no digit first. front() relies on the empty name
    // having returned above.
    const bool plain = !std::isdigit(static_cast<unsigned char>(table.front()))
        && std::all_of(table.begin(), table.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    if (!plain)
        throw tarvix::db::DbError(tarvix::db::DbError::Kind::Procedure,
            std::string(kApprovedComputersFunction) + "的数据表名不合法：" + table);
    return table;
}

// Adding 5 makes Monday 0 before the final + 1: day 0 gives 5 + 1 = 6, Saturday, and day 2 gives 0
// + 1 = 1, Monday. The + 7 is for days before day 0, where % yields a negative remainder.
int isoWeekday(tarvix::text::DateTime now)
{
    const auto day = static_cast<long long>(std::floor(now)); // day 0 is a Saturday
    return static_cast<int>(((day + 5) % 7 + 7) % 7) + 1;
}

} // namespace

// The rules are alternatives: the first to pass every test admits, and a failing one leaves at
// most its reason behind.
std::string computerRefusal(const std::vector<ComputerRule>& rules, std::string_view user, std::string_view computer,
    std::string_view macAddress, tarvix::text::DateTime now)
{
    const std::string name(computer);
    const std::string mac = normalizedMac(macAddress);
    const auto parts = tarvix::text::decodeDateTime(now);
    const int minute = parts.hour * 60 + parts.minute;
    const int weekday = isoWeekday(now);

    // The refusal of the rule that came closest to admitting: later stages name a better reason.
    int stage = 0;
    std::string refusal = "计算机 " + name + "（MAC地址 " + std::string(macAddress) + "）未注册，不允许登录！";
    // Only a higher stage replaces the text. With one rule failing on the user (1) and another on
    // the time (5), the time is reported whichever comes first; between equal stages the earlier
    // rule's text stays.
    auto note = [&](int reached, std::string text) {
        if (reached > stage) {
            stage = reached;
            refusal = std::move(text);
        }
    };
    for (const auto& rule : rules) {
        if (!rule.registered)
            continue;
        // A rule for another computer or adapter leaves no note, so if no rule gets past these two
        // tests the "not registered" text stands.
        if (!trimmed(rule.computerName).empty() && !tarvix::text::sameText(trimmed(rule.computerName), name))
            continue;
        if (!normalizedMac(rule.macAddress).empty() && normalizedMac(rule.macAddress) != mac)
            continue;
        if (!rule.allUsers && !listHolds(rule.userNames, user)) {
            note(1, "用户 " + std::string(user) + " 不允许在计算机 " + name + " 上登录！");
            continue;
        }
        if (!trimmed(rule.limitWeek).empty()) {
            const auto days = weekLimitDays(rule.limitWeek);
            // An unreadable limit closes the rule instead of counting as no limit; a later rule
            // can still admit.
            if (!days) {
                note(2, "计算机注册的星期限制格式错误: " + rule.limitWeek);
                continue;
            }
            // Bit n of the mask stands for weekday n, so on a Wednesday bit 3 (value 8) is tested.
            if (!(*days & (1u << weekday))) {
                note(3, "计算机 " + name + " 今天不允许登录（星期限制: " + rule.limitWeek + "）！");
                continue;
            }
        }
        if (!trimmed(rule.limitTime).empty()) {
            const auto inside = withinTimeLimit(rule.limitTime, minute);
            if (!inside) {
                note(4, "计算机注册的时间限制格式错误: " + rule.limitTime);
                continue;
            }
            if (!*inside) {
                note(5, "计算机 " + name + " 当前时间不允许登录（时间限制: " + rule.limitTime + "）！");
                continue;
            }
        }
        return {};
    }
    return refusal;
}

std::optional<ResultSet> SP_Sys_UserLogin(tarvix::db::Connection& connection,
    const std::vector<tarvix::db::ProcedureArgument>& arguments, const ProcedureClock& clock)
{
    const ProcedureArguments args(
        "SP_Sys_UserLogin", arguments, {"UserName", "Password", "ComputerName", "MacAddress"});
    const std::string user = args.text(0);

    tarvix::db::Transaction transaction(connection, false);
    auto account = runSql(connection,
        "select iUserNo, vUserName, vName, vPassword, vDepartCode, vDepartment, vGroup, "
        "vControlDepart, vKey, vPosition, vTel, vMobile, vMail, bIsUse "
        "from Sys_SystemUser where vUserName = :user",
        {{"user", Value(user)}});

    std::string refusal;
    if (account->rows.empty()) {
        refusal = "用户 " + user + " 不存在！";
    } else {
        const auto& row = account->rows.front();
        if (row[account->columnIndex("vPassword")].asText() != args.text(1)) {
            refusal = "密码错误！";
        } else if (row[account->columnIndex("bIsUse")].asInteger() == 1) {
            // Reached only with the right password: a wrong one on a frozen account gets the
            // password text.
            refusal = "用户 " + user + " 已被冻结，不允许登录！";
        } else {
            auto stored = runSql(connection,
                "select vComputerName, vMacAddress, vUserName, vLimitTime, vLimitWeek, "
                "bRegistered, bAllUsers from "
                    + approvedComputersTable(connection) + " where bRegistered = 1 order by iNo");
            std::vector<ComputerRule> rules;
            // Read by position: indexes 0 to 6 follow the select list above and the field order of
            // ComputerRule, so the three must change together.
            for (const auto& r : stored->rows)
                rules.push_back({r[0].asText(), r[1].asText(), r[2].asText(), r[3].asText(), r[4].asText(),
                    r[5].asInteger() != 0, r[6].asInteger() != 0});
            refusal = computerRefusal(
                rules, row[account->columnIndex("vUserName")].asText(), args.text(2), args.text(3), clock());
        }
    }
    transaction.commit();

    ResultSet result;
    result.columns.push_back(resultColumn("Result", FieldType::Boolean));
    result.columns.push_back(resultColumn("Msg", FieldType::Text, 200));
    // The account columns are added even when no row was found, so accepted and refused logins
    // return the same 2 + 14 columns.
    result.columns.insert(result.columns.end(), account->columns.begin(), account->columns.end());
    std::vector<Value> row {Value(refusal.empty() ? 1 : 0), Value(refusal)};
    // rows.front() exists here, since a missing account has already set a refusal.
    if (refusal.empty())
        row.insert(row.end(), account->rows.front().begin(), account->rows.front().end());
    else
        row.resize(result.columns.size());
    result.rows.push_back(std::move(row));
    return result;
}

} // namespace tarvix::database
