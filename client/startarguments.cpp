#include "client/startarguments.h"

#include "platform/text/inifile.h"
#include "platform/text/stringlist.h"

#include <algorithm>

namespace {

// The platform's Trim: every character up to the blank goes at both ends.
std::string Trimmed(std::string_view text) {
  const auto keep = [](char c) { return static_cast<unsigned char>(c) > ' '; };
  const auto first = std::find_if(text.begin(), text.end(), keep);
  const auto last = std::find_if(text.rbegin(), text.rend(), keep).base();
  return first < last ? std::string(first, last) : std::string();
}

}  // namespace

TStartArguments ReadStartArguments(const std::vector<std::string>& Arguments) {
  TStartArguments result;
  result.Accepted = !Arguments.empty() && Arguments[0].starts_with(StartToken);
  if (Arguments.size() > 1 && !Arguments[1].empty()) {
    // Only a port number overrides; anything else (a "/msg" in its place) leaves the port alone.
    const auto port = tarvix::text::parseInteger(Arguments[1]);
    if (port && *port > 0 && *port <= 65535) result.PortOverride = *port;
  }
  result.Message = CommandLineMessage(Arguments);
  return result;
}

std::string CommandLineMessage(const std::vector<std::string>& Arguments) {
  std::string text;
  for (const std::string& argument : Arguments) text += " " + argument;
  std::replace(text.begin(), text.end(), '/', '\n');
  text = Trimmed(text);
  std::replace(text.begin(), text.end(), ' ', '=');
  tarvix::text::StringList lines;
  lines.setText(Trimmed(text));
  return lines.value("msg");
}
