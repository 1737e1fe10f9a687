#pragma once

// What the client's command line says: argument 1 must begin with the start token (the update
// launcher passes it from setup.ini [MainApp] Param), argument 2 may override the server port,
// and any argument may carry "/msg" and a text to show before the login.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The client's identity on the command line: free of "/", "=" and blanks, so it survives the
// launcher's splitting and the message parsing.
inline constexpr std::string_view StartToken = "TarvixMoxbel-5E3A91C4";

struct TStartArguments {
  bool Accepted = false;          // argument 1 begins with the start token
  std::int32_t PortOverride = 0;  // 0: the configured port stays
  std::string Message;            // the "/msg" text; empty: nothing to show
};

// Arguments is the command line without the program name.
TStartArguments ReadStartArguments(const std::vector<std::string>& Arguments);

// All arguments joined, each after one blank; every "/" starts a line and every blank becomes
// "=", so "/msg Hello" reads as the line msg=Hello. The value of the name "msg", letter case
// aside.
std::string CommandLineMessage(const std::vector<std::string>& Arguments);
