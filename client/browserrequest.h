#pragma once

// What the browser functions take from their app links: the parameters ("#"-separated
// name=value pairs), the address with the user's properties put in and "\" turned into "/" (the
// registry drops "/" from link parameters), and the body of a POST as GB18030 bytes, as a form
// in a Chinese page posts it.

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

struct TBrowserRequest {
  std::string Action;
  std::string Caption;
  std::string URL;       // expanded and with "/" for "\"
  std::string HttpType;  // "GET" when the link names none
  std::string DataString;  // expanded
};

TBrowserRequest ParseBrowserRequest(const std::string& Params);
// The address of a link: properties expanded, every "\" a "/".
std::string BrowserAddress(const std::string& Url);

// The POST body: the DataString's characters as GB18030 bytes.
QByteArray PostBody(const std::string& DataString);
inline constexpr const char* PostContentType = "application/x-www-form-urlencoded";

// The fields of a DataString ("a=1&b=%D6%D0"), percent-escapes decoded from GB18030.
std::vector<std::pair<std::string, std::string>> PostFields(const std::string& DataString);
// A page that posts the fields to the address as soon as it is opened, written in GB18030.
std::string AutoPostPage(const std::string& Address, const std::string& DataString);
