/*
 * Issues receipt numbers from rules kept in a settings table. The rule is looked up, its date part
 * is built from the clock, and the counter is advanced and read back, with one write transaction
 * around all of it. The finished text is put together after the commit.
 */
#include "database/receiptno.h"

#include <cctype>
#include <cstdio>

namespace tarvix::database {

using tarvix::db::FieldType;
using tarvix::db::ResultSet;
using tarvix::db::Value;

// Walks the format in runs of one letter, so "yyyy-mm" in October 2013 is read as "yyyy", "-" and
// "mm" and gives "2013-10". A run of M or D gives two digits whatever its length, and fewer than
// four Y give the two-digit year.
std::string receiptDatePart(std::string_view format, tarvix::text::DateTime date)
{
    const auto parts = tarvix::text::decodeDateTime(date);
    std::string r;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[i])));
        std::size_t run = 1;
        while (i + run < format.size() && std::toupper(static_cast<unsigned char>(format[i + run])) == c)
            ++run;
        char digits[8];
        if (c == 'Y') {
            std::snprintf(digits, sizeof digits, run >= 4 ? "%04d" : "%02d", run >= 4 ? parts.year : parts.year % 100);
            r += digits;
        } else if (c == 'M' || c == 'D') {
            std::snprintf(digits, sizeof digits, "%02d", c == 'M' ? parts.month : parts.day);
            r += digits;
        } else {
            // Copied from the format itself, not from the upper-cased c, so other letters keep
            // their case.
            r.append(format.substr(i, run));
        }
        i += run;
    }
    return r;
}

std::optional<ResultSet> GetReceiptNo(tarvix::db::Connection& connection,
    const std::vector<tarvix::db::ProcedureArgument>& arguments, const ProcedureClock& clock)
{
    const ProcedureArguments args("GetReceiptNo", arguments, {"ReceiptName"});

    ResultSet result;
    result.columns.push_back(resultColumn("vReceiptNo", FieldType::Text, 100));

    tarvix::db::Transaction transaction(connection, true);
    auto rule = runSql(connection,
        "select top 1 iNo, vMark, vTime, vLink from Sys_ReceiptNoSetting "
        "where vReceiptName = :name order by iNo",
        {{"name", Value(args.text(0))}});
    // An unknown name still returns the column, with no row under it.
    if (rule->rows.empty()) {
        transaction.commit();
        return result;
    }
    const auto& r = rule->rows.front();
    const std::string datePart = receiptDatePart(r[2].asText(), clock());

    // The counter is read back after the update, in the same write transaction, so the number
    // issued is the one this call advanced past.
    runSql(connection,
        "update Sys_ReceiptNoSetting set "
        "iCurrentValue = case when isnull(vGenDate, '') = :d and iCurrentValue >= 1 then iCurrentValue + 1 else 2 end, "
        "vGenDate = :d where iNo = :id",
        {{"d", Value(datePart)}, {"id", r[0]}});
    // The column holds the next number, so the issued one is one less. A stored 7 with an
    // unchanged date part becomes 8 and issues 7; a changed date part stores 2 and issues 1.
    auto counter = runSql(
        connection, "select iCurrentValue - 1, iLength from Sys_ReceiptNoSetting where iNo = :id", {{"id", r[0]}});
    transaction.commit();

    std::string number = std::to_string(counter->rows.front()[0].asInteger());
    // Padding only lengthens: with a length of 4, 7 becomes 0007 while 12345 stays whole.
    const auto length = counter->rows.front()[1].asInteger();
    if (length > 0 && number.size() < static_cast<std::size_t>(length))
        number.insert(0, static_cast<std::size_t>(length) - number.size(), '0');
    result.rows.push_back({Value(r[1].asText() + datePart + r[3].asText() + number)});
    return result;
}

} // namespace tarvix::database
