/*
 * Serves a small web page that runs one statement and shows its result as an HTML table. handle()
 * first decides by the caller's address, then answers the root path with a file from the working
 * folder and takes any other path as a query. For a query, QueryAsHtml runs the statement,
 * RenderHtmlTable turns the result into markup and handle() wraps that in a page. A failing
 * statement becomes text in the page, not an HTTP error.
 */
#include "server/core/querypage.h"

#include <httplib.h>

#include "platform/remote/httpconnection.h"
#include "platform/text/htmlescape.h"
#include "platform/text/pathresolver.h"
#include "platform/text/textcompare.h"
#include "server/core/dmsrvr.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace tarvix::server {

namespace {

std::string cellText(const db::Value& value)
{
    return value.isBlob() ? "(BLOB)" : value.asText();
}

std::string row(int number, const std::vector<std::string>& cells, const char* tag)
{
    // Odd rows leave the attribute out, so the colour set on the row itself shows through their
    // cells.
    const std::string cellOpen
        = number % 2 == 0 ? std::string("<") + tag + " bgcolor=\"White\">" : std::string("<") + tag + ">";
    std::string html = "<tr bgcolor=\"#e0FFe0\">";
    // Cells are escaped here and nowhere earlier, so callers pass raw text; escaping twice would
    // show the entities themselves.
    for (const auto& cell : cells)
        html += cellOpen + text::htmlEscaped(cell) + "</" + tag + ">";
    return html + "</tr>\n";
}

} // namespace

bool QueryPageAdmits(std::string_view remoteAddress, bool allowRemote)
{
    return allowRemote || remote::isLoopbackAddress(remoteAddress);
}

int QueryPageRows(std::string_view rows)
{
    int n = 0;
    const auto [end, ec] = std::from_chars(rows.data(), rows.data() + rows.size(), n);
    // The number must fill the whole text: "50" gives 50, while "50x", " 50", an empty text or one
    // too large for an int gives 20. "-1" is a number and passes as -1.
    return ec == std::errc() && end == rows.data() + rows.size() ? n : 20;
}

std::string RenderHtmlTable(const db::ResultSet& result, int maxRows)
{
    if (result.columns.empty())
        return {};
    std::string html = "<table bgcolor=\"#0000FF\" border=\"1\">\n<caption>QUERY RESULTS</caption>\n";
    std::vector<std::string> cells;
    for (const auto& column : result.columns)
        cells.push_back(column.name);
    html += row(0, cells, "th");
    // Clamped before the cast: -1 turned into std::size_t would be a huge limit and let every row
    // through.
    const std::size_t limit = maxRows < 0 ? 0 : static_cast<std::size_t>(maxRows);
    for (std::size_t r = 0; r < result.rows.size() && r < limit; ++r) {
        cells.clear();
        for (const auto& value : result.rows[r])
            cells.push_back(cellText(value));
        html += row(static_cast<int>(r) + 1, cells, "td");
    }
    return html + "</table>\n";
}

std::string QueryAsHtml(TdmSrvr& dm, std::string_view statement, int maxRows)
{
    try {
        // maxRows cuts only the rendering; the query is not told of it.
        std::string html = RenderHtmlTable(*dm.Query(statement, {.writes = RunOptions::Writes::Refused}), maxRows);
        return html.empty() ? "0-length table returned" : html;
    } catch (const std::exception& e) {
        return text::htmlEscaped(e.what());
    }
}

QueryPage::QueryPage(TdmSrvr& dm, std::filesystem::path workingFolder, bool allowRemote)
    : dm_(dm)
    , workingFolder_(std::move(workingFolder))
    , allowRemote_(allowRemote)
{ }

void QueryPage::handle(const httplib::Request& request, httplib::Response& response) const
{
    if (!QueryPageAdmits(request.remote_addr, allowRemote_)) {
        response.status = 403;
        return;
    }
    if (request.path == "/") {
        std::filesystem::path file;
        try {
            file = text::PathResolver(workingFolder_).resolve("AjaxExample.htm");
        } catch (const text::PathError&) {
            response.status = 404;
            return;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            response.status = 404;
            return;
        }
        response.set_content(std::string(std::istreambuf_iterator<char>(in), {}), "text/html; charset=utf-8");
        return;
    }
    // httplib gives an empty text for a missing parameter, so a request without Rows shows up to
    // 20 rows.
    const std::string table
        = QueryAsHtml(dm_, request.get_param_value("Query"), QueryPageRows(request.get_param_value("Rows")));
    response.set_content(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>QUERY RESULTS</title></head><body>\n" + table
            + "</body></html>\n",
        "text/html; charset=utf-8");
}

} // namespace tarvix::server
