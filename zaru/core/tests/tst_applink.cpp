#include "zaru/core/applink.h"

#include <gtest/gtest.h>

#include <QObject>

#include <string>
#include <vector>

namespace {

// The table fixes the scheme's case, the split at the first question mark, and the length limit.
TEST(ParseAppLink, SplitsNameAndParameters) {
  // One character over the limit, so exactly one must be cut.
  const std::string longParams(MaxAppLinkParams + 1, 'a');
  std::string longChinese;
  // The loop includes its upper bound, giving one character too many. Each takes three bytes in
  // UTF-8, so the expected cut is at three times the limit in bytes.
  for (int i = 0; i <= MaxAppLinkParams; ++i) longChinese += "中";
  struct Case {
    std::string url;
    TAppLink link;
  };
  const Case cases[] = {
      {"app://Customer?ID=12&Action=EDIT", {"Customer", "ID=12&Action=EDIT"}},
      {"APP://customer", {"customer", ""}},
      {"customer", {"customer", ""}},
      {"app://Browser?path=a/b/c", {"Browser", "path=abc"}},
      {"app://Browser/?x=1", {"Browser", "x=1"}},
      {"App://Open?url=aPP://x", {"Open", "url=x"}},
      {"app://A?x=1?y=2", {"A", "x=1?y=2"}},
      {"app://客户?名称=甲&Action=INSERT", {"客户", "名称=甲&Action=INSERT"}},
      {"app://", {"", ""}},
      {"app://?ID=1", {"", "ID=1"}},
      {"", {"", ""}},
      {"app://Long?" + longParams, {"Long", longParams.substr(0, MaxAppLinkParams)}},
      {"app://Long?" + longChinese, {"Long", longChinese.substr(0, 3 * MaxAppLinkParams)}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAppLink(c.url), c.link) << c.url.substr(0, 60);
}

TEST(IsAppLink, LooksAtTheFirstSixCharacters) {
  struct Case {
    const char* url;
    bool appLink;
  };
  // An address with one slash, or with the scheme further along, is no match.
  const Case cases[] = {
      {"app://Customer", true},  {"APP://", true},       {"aPp://x?y=1", true}, {"app:/Customer", false},
      {"http://app://x", false}, {"about:blank", false}, {"app", false},        {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAppLink(c.url), c.appLink) << c.url;
}

TEST(HandOffAppLink, AppLinksGoToTheHandlerAndCancelNavigation) {
  QObject control;
  struct Seen {
    TObject* sender;
    std::string url;
  };
  std::vector<Seen> seen;

  EXPECT_TRUE(HandOffAppLink(&control, "app://Customer?ID=1")) << "no handler: dropped, still cancelled";

  SetAppLinkHandler([&](TObject* sender, const std::string& url) { seen.push_back({sender, url}); });
  EXPECT_FALSE(HandOffAppLink(&control, "http://example.com/"));
  EXPECT_FALSE(HandOffAppLink(&control, "about:blank"));
  EXPECT_TRUE(HandOffAppLink(&control, "APP://Customer?ID=1"));
  // The lambda refers to the local list, so it must not stay installed.
  SetAppLinkHandler({});
  EXPECT_TRUE(HandOffAppLink(&control, "app://Customer"));

  // Five calls were made, but two had other schemes and two had no handler.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].sender, &control);
  EXPECT_EQ(seen[0].url, "APP://Customer?ID=1");
}

}  // namespace
