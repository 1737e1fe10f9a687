/*
 * Turns an app link's parameter string into a browser request, and a DataString into what a POST
 * needs: raw bytes, decoded fields, or a page that submits itself. The page is built from the
 * decoded fields, not from the raw body, so the browser does the final encoding.
 */
#include "client/browserrequest.h"

#include "client/navigationmanage.h"
#include "platform/text/encoding.h"
#include "platform/text/stringlist.h"

#include <QString>
#include <QUrl>

#include <algorithm>

namespace {

// The double quote is escaped too, which the quoted attributes in AutoPostPage depend on.
std::string Escaped(const std::string& Text) { return QString::fromStdString(Text).toHtmlEscaped().toStdString(); }

}  // namespace

TBrowserRequest ParseBrowserRequest(const std::string& Params) {
  tarvix::text::StringList pairs;
  std::string lines = Params;
  // Each pair becomes a line of its own, so a value cannot itself contain "#".
  std::replace(lines.begin(), lines.end(), '#', '\n');
  pairs.setText(lines);
  TBrowserRequest request;
  request.Action = pairs.value("Action");
  request.Caption = pairs.value("Caption");
  request.URL = BrowserAddress(pairs.value("URL"));
  request.HttpType = pairs.value("httpType");
  if (request.HttpType.empty()) request.HttpType = "GET";
  request.DataString = ExpandProperties(pairs.value("DataString"));
  return request;
}

std::string BrowserAddress(const std::string& Url) {
  // Expansion comes first so that backslashes inside the property values are turned as well.
  std::string address = ExpandProperties(Url);
  std::replace(address.begin(), address.end(), '\\', '/');
  return address;
}

QByteArray PostBody(const std::string& DataString) {
  return QByteArray::fromStdString(tarvix::text::toGb18030(DataString));
}

std::vector<std::pair<std::string, std::string>> PostFields(const std::string& DataString) {
  std::vector<std::pair<std::string, std::string>> fields;
  const auto decoded = [](const std::string& part) {
    std::string bytes = tarvix::text::toGb18030(part);
    // Must precede percent decoding, or an escaped plus would be lost: "a+b%2B" becomes "a b+".
    std::replace(bytes.begin(), bytes.end(), '+', ' ');
    return tarvix::text::fromGb18030(QByteArray::fromPercentEncoding(QByteArray::fromStdString(bytes)).toStdString());
  };
  std::size_t start = 0;
  // Empty pieces are skipped and only the first "=" splits: "a=b=c&&d" gives a with "b=c", and d
  // with an empty value.
  while (start <= DataString.size()) {
    const std::size_t end = std::min(DataString.find('&', start), DataString.size());
    const std::string pair = DataString.substr(start, end - start);
    if (!pair.empty()) {
      const std::size_t equal = pair.find('=');
      fields.emplace_back(decoded(pair.substr(0, equal)),
                          equal == std::string::npos ? std::string() : decoded(pair.substr(equal + 1)));
    }
    start = end + 1;
  }
  return fields;
}

std::string AutoPostPage(const std::string& Address, const std::string& DataString) {
  std::string page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb18030\"></head>"
      "<body onload=\"document.forms[0].submit()\"><form method=\"post\" accept-charset=\"GB18030\" "
      "enctype=\"application/x-www-form-urlencoded\" action=\"" +
      Escaped(Address) + "\">";
  for (const auto& [name, value] : PostFields(DataString))
    page += "<input type=\"hidden\" name=\"" + Escaped(name) + "\" value=\"" + Escaped(value) + "\">";
  page += "<noscript><input type=\"submit\"></noscript></form></body></html>";
  // Converted as a whole at the end so the bytes match the charset the page declares.
  return tarvix::text::toGb18030(page);
}
