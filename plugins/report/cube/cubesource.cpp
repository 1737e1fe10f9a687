/*
 * Answers a cube's questions about a view by running statements on the connection and copying the
 * rows into plain strings and vectors, so no open dataset leaves these methods. ViewText fetches
 * the stored source through JoinedViewText, and ViewSQLFromText turns such a source into a
 * bracketed subquery named v for one user.
 */
#include "plugins/report/cube/cubesource.h"
#include "plugins/report/cube/reportconnection.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

void ReplaceAll(std::string& Text, const std::string& From, const std::string& To)
{
    // The search resumes behind the inserted text, so a replacement that itself contains From is
    // not replaced again and the loop ends.
    for (std::size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
        Text.replace(at, From.size(), To);
}

std::size_t FindNoCase(const std::string& Text, std::string_view Word)
{
    const auto it = std::search(Text.begin(), Text.end(), Word.begin(), Word.end(), [](char a, char b) {
        // toupper needs a non-negative value, hence the casts for bytes above 127.
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
    return it == Text.end() ? std::string::npos : static_cast<std::size_t>(it - Text.begin());
}


} // namespace

std::string ViewSQLFromText(std::string Text, const TCubeUser& User)
{
    // Drops what precedes the query, such as "CREATE VIEW x AS"; without a SELECT nothing is left
    // between the brackets.
    const std::size_t select = FindNoCase(Text, "SELECT");
    Text.erase(0, select == std::string::npos ? Text.size() : select);
    ReplaceAll(Text, "[%UserName%]", User.UserName);
    ReplaceAll(Text, "[%Group%]", User.Group);
    ReplaceAll(Text, "[%DepartCode%]", User.DepartCode);
    ReplaceAll(Text, "[%ControlDepart%]", User.ControlDepart);
    return " (" + Text + ") v ";
}

std::string JoinedViewText(tarvix::dataset::ClientDataSet& Rows)
{
    std::string text;
    if (!Rows.active() || Rows.fieldCount() == 0)
        return text;
    // The pieces are joined with no separator, because a split can fall in the middle of a word.
    for (Rows.first(); !Rows.eof(); Rows.next())
        text += Rows.field(0).asString();
    return text;
}

ConnectionCubeSource::ConnectionCubeSource(IConnection* Connection, TCubeUser User)
    : FConnection(Connection)
    , FUser(std::move(User))
{ }

std::vector<TViewColumn> ConnectionCubeSource::ViewColumns(const std::string& ViewName)
{
    // "top 0" brings no rows but still describes the columns, which is all that is read here.
    const auto rows = RequiredConnection(FConnection).OpenQuery("select top 0 * from " + ViewName);
    std::vector<TViewColumn> columns;
    for (std::size_t i = 0; i < rows->fieldCount(); ++i)
        columns.push_back({rows->field(i).fieldName(), rows->field(i).dataType()});
    return columns;
}

std::vector<std::string> ConnectionCubeSource::ColumnValues(const std::string& SQL)
{
    std::vector<std::string> values;
    // Drops nulls but keeps empty strings, which are values too.
    for (std::optional<std::string>& value : AllColumnValues(SQL))
        if (value)
            values.push_back(std::move(*value));
    return values;
}

std::vector<std::optional<std::string>> ConnectionCubeSource::AllColumnValues(const std::string& SQL)
{
    const auto rows = RequiredConnection(FConnection).OpenQuery(SQL);
    std::vector<std::optional<std::string>> values;
    if (rows->fieldCount() == 0)
        return values;
    // A null keeps its place as nullopt, so the result has one entry per row.
    for (rows->first(); !rows->eof(); rows->next())
        values.push_back(rows->field(0).isNull() ? std::nullopt : std::optional(rows->field(0).asString()));
    return values;
}

std::string ConnectionCubeSource::ViewText(const std::string& ViewName)
{
    // The catalogue may split a long text over several rows; they are joined in their order.
    const auto rows = RequiredConnection(FConnection)
                          .OpenQuery("SELECT t.text FROM sysobjects a INNER JOIN syscomments t ON a.id = t.id "
                                     "WHERE a.xtype = 'v' AND a.name = "
                              + tarvix::text::quoted(ViewName) + " ORDER BY t.colid");
    return JoinedViewText(*rows);
}
