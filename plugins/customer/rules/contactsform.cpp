/*
 * Matches a contact's stored numbers to the lines of the phone card. The kinds' lines stay at the
 * front of the list and FKindCount remembers how many there are, so Clear can drop the extra lines
 * behind them.
 */
#include "plugins/customer/rules/contactsform.h"

#include "platform/text/sqlquote.h"

#include <algorithm>

TPhoneLines::TPhoneLines(const std::vector<std::string>& Kinds)
    : FKindCount(Kinds.size())
{
    for (const std::string& kind : Kinds)
        FLines.push_back({kind, 0, {}});
}

void TPhoneLines::Clear()
{
    FLines.resize(FKindCount);
    for (TLine& line : FLines) {
        line.Key = 0;
        line.Number.clear();
    }
}

void TPhoneLines::Read(const std::vector<TLine>& Rows)
{
    // Drops the previous contact's keys and numbers first, or a kind without a row would keep
    // them.
    Clear();
    // Marks the rows placed on a kind's line. With kinds A and B, the rows A1, A2, C3 give the
    // lines A1, blank B, A2, C3.
    std::vector<bool> shown(Rows.size(), false);
    for (TLine& line : FLines) {
        if (line.Kind.empty())
            continue;
        const auto found
            = std::find_if(Rows.begin(), Rows.end(), [&](const TLine& row) { return row.Kind == line.Kind; });
        if (found != Rows.end()) {
            line.Key = found->Key;
            line.Number = found->Number;
            shown[static_cast<std::size_t>(found - Rows.begin())] = true;
        }
    }
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (!shown[i])
            FLines.push_back(Rows[i]);
}

std::string TPhoneLines::RolesSQL(const std::string& Type)
{
    return "SELECT vPositionRole FROM Dic_PositionRole where vType=" + tarvix::text::quoted(Type);
}
