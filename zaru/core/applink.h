#pragma once

// App links: "app://" + a link name, optionally "?" + parameters. The registry parses them; the
// record view and the browser window hand every app link the user clicks to one handler.

#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/core/zaru_global.h"

#include <string>
#include <string_view>

struct TAppLink {
  std::string Name;
  std::string Params;

  friend bool operator==(const TAppLink&, const TAppLink&) = default;
};

// Parameters longer than this many characters are cut.
inline constexpr int MaxAppLinkParams = 10000;

// Every "app://" (any letter case, wherever it stands) and every "/" go; the rest splits at the
// first "?". Links travel through HTML pages, whose editors add slashes freely.
ZARU_EXPORT TAppLink ParseAppLink(std::string_view url);

// The address starts with "app://" in any letter case.
ZARU_EXPORT bool IsAppLink(std::string_view url);

// The handler shared by every record view and browser window; the registry installs its own when
// it is created.
ZARU_EXPORT void SetAppLinkHandler(TAppNavigate2 handler);

// For a control about to navigate: an app link goes to the handler (when one is installed) with
// the control as sender, and the answer says the control must cancel its own navigation.
ZARU_EXPORT bool HandOffAppLink(TObject* sender, const std::string& url);
