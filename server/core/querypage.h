#pragma once

#include "platform/db/resultset.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace tarvix::server {

class TdmSrvr;

// Whether the query page answers a caller at that address: the server's own machine always,
// any other only when Setup.ini allows it (the page asks no login).
bool QueryPageAdmits(std::string_view remoteAddress, bool allowRemote);

// The Rows parameter: a number, else 20.
int QueryPageRows(std::string_view rows);

// The result as an HTML table: caption "QUERY RESULTS", table background "#0000FF", row
// background "#e0FFe0", every cell of even-numbered rows (the heading is row 0) "White", at most
// maxRows data rows. Names and values are HTML-escaped. "" when the result has no columns.
std::string RenderHtmlTable(const db::ResultSet& result, int maxRows);

// The statement's table, "0-length table returned" for an empty rendering, or the error's
// message; the statement runs on a connection that refuses changes.
std::string QueryAsHtml(TdmSrvr& dm, std::string_view statement, int maxRows);

// Answers "/" with AjaxExample.htm of the working folder and "/QUERY" (any case) with the
// table of its Query parameter, in UTF-8.
class QueryPage {
public:
    QueryPage(TdmSrvr& dm, std::filesystem::path workingFolder, bool allowRemote);
    void handle(const httplib::Request& request, httplib::Response& response) const;

private:
    TdmSrvr& dm_;
    std::filesystem::path workingFolder_;
    bool allowRemote_;
};

} // namespace tarvix::server
