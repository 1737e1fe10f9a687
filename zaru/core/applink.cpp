/*
 * Recognises app links, splits them into name and parameters, and passes them to one handler kept
 * for the whole process.
 */
#include "zaru/core/applink.h"

#include "platform/text/textcompare.h"
#include "zaru/core/expr/exprtext.h"

#include <utility>

namespace {

// A local static is built on first use, so a handler can be set whatever the order in which other
// static objects start.
TAppNavigate2& linkHandler() {
  static TAppNavigate2 handler;
  return handler;
}

}  // namespace

TAppLink ParseAppLink(std::string_view url) {
  std::string text = exprtext::ReplaceTextIgnoreCase(url, "app://", "");
  std::erase(text, '/');
  TAppLink link;
  const std::size_t question = text.find('?');
  if (question == std::string::npos) {
    link.Name = std::move(text);
    return link;
  }
  link.Name = text.substr(0, question);
  link.Params = exprtext::CopyChars(std::string_view(text).substr(question + 1), 1, MaxAppLinkParams);
  return link;
}

bool IsAppLink(std::string_view url) { return tarvix::text::sameText(url.substr(0, 6), "app://"); }

void SetAppLinkHandler(TAppNavigate2 handler) { linkHandler() = std::move(handler); }

bool HandOffAppLink(TObject* sender, const std::string& url) {
  if (!IsAppLink(url)) return false;
  // Without a handler the answer is still true, so the control cancels its navigation either way.
  if (const TAppNavigate2& handler = linkHandler()) handler(sender, url);
  return true;
}
