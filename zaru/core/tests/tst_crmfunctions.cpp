/*
 * Checks the function registry through its public calls: registering names, finding and opening
 * functions by name, alias or link, keeping history, translating labels, building menus and
 * clearing plug-ins. Most tests fill a local TCRMFunctions, while the handlers it calls out to are
 * static and shared by every registry. The fixture therefore clears those slots around each test
 * and installs a class handler that writes to `opened`, so a test can compare what would have been
 * opened. Tests that need query, shell, fallback or history-button handlers install them on top,
 * with lambdas that refer to their own locals and so must not be called after the test body ends.
 * The last test works on the process-wide instance, which needs its host context set first.
 */
#include "zaru/core/crmfunctions.h"

#include "platform/text/encoding.h"
#include "zaru/core/applink.h"
#include "zaru/core/tests/registrytesting.h"
#include "zaru/core/tests/testapp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A task editor that counts its live instances.
class FollowUpEditor : public QObject, public ITaskEditor {
  Q_OBJECT
 public:
  // Q_INVOKABLE puts the constructor into the meta-object, so code that holds only the
  // staticMetaObject passed to RegisterTaskEditor can create the editor through
  // QMetaObject::newInstance.
  Q_INVOKABLE FollowUpEditor() { ++live; }
  ~FollowUpEditor() override { --live; }
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<ITaskEditor>(this, iid, obj);
  }
  // Neither count method counts or deletes anything, so releasing an interface pointer does not
  // end the editor's life. Whoever owns the QObject has to delete it, and `live` shows whether
  // that happened.
  std::int32_t _AddRef() noexcept override { return -1; }
  std::int32_t _Release() noexcept override { return -1; }
  // The mixed-case text shows that an editor's answer is passed on unaltered, whereas a format
  // stored as an attribute comes back upper-cased.
  void GetTaskLinkFormat(std::string& Text) override { Text = "<a href=app://FollowUp?Kind=Task>跟进任务</a>"; }

  // Shared by all instances and not reset between tests, so a leaked editor would also upset later
  // checks. It is 0 whenever no editor exists.
  static inline int live = 0;
};

// Can be created from its meta-object but offers no ITaskEditor, which covers the path where a
// registered editor class yields no link text.
class NotAnEditor : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE NotAnEditor() = default;
};

namespace {

namespace fs = std::filesystem;

// The classes the link tests register; with DLLClassExecuteProc installed they are never made.
const TClass CustomerClass = &QObject::staticMetaObject;
// Each constant is a different meta-object, so the class recorded in `opened` tells which
// registration was reached. What the Qt classes themselves do plays no part.
const TClass BrowserClass = &QWidget::staticMetaObject;
const TClass OptionsClass = &QLabel::staticMetaObject;
const TClass PasswordClass = &QTimer::staticMetaObject;

// One call of the class handler, without its first argument. The class and sender are compared as
// pointers and the parameters as text; the defaulted operator== lets EXPECT_EQ compare whole
// vectors, which also checks the order and number of calls.
struct Opened {
  TClass cls;
  TObject* sender;
  std::string params;
  friend bool operator==(const Opened&, const Opened&) = default;
};

class RegistryTest : public ::testing::Test {
 protected:
  // The order matters: TestApp() runs before any test creates a widget, and the recorder is
  // installed after the clearing, which would otherwise remove it.
  void SetUp() override {
    TestApp();
    ClearRegistrySlots();
    // The handler captures the fixture, and GoogleTest makes a new fixture for each test. Left in
    // its static slot, it would write through a dangling pointer, so TearDown has to clear it.
    TCRMFunctions::SetDLLClassExecuteProc([this](TObject*, TClass cls, TObject* sender, const std::string& params) {
      opened.push_back({cls, sender, params});
    });
  }
  void TearDown() override { ClearRegistrySlots(); }

  // Calls in the order they were made. It grows over the whole test unless the test clears it
  // between cases.
  std::vector<Opened> opened;
};

// ---- registration

using Registration = std::function<bool(TCRMFunctions&, const std::string&)>;

// Wraps one registration method so that methods with different parameters can be driven by the
// same loop. The name labels failures and also serves as a unique function name in the order test.
struct Kind {
  const char* name;
  Registration add;
};

// The sequence matters: the expected orders in
// HostRegistrationsKeepTheirOrderPlugInsSetNoAttribute are matched to this table by index. A new
// row needs a new entry there as well.
const Kind kKinds[] = {
    {"RegisterFunction",
     [](TCRMFunctions& r, const std::string& n) { return r.RegisterFunction(n, BrowserClass, "1.1"); }},
    {"RegisterQuery", [](TCRMFunctions& r, const std::string& n) { return r.RegisterQuery(n, "select 1", "1.2"); }},
    {"RegisterTabSheet",
     [](TCRMFunctions& r, const std::string& n) { return r.RegisterTabSheet(n, BrowserClass, ""); }},
    {"RegisterModalForm",
     [](TCRMFunctions& r, const std::string& n) { return r.RegisterModalForm(n, BrowserClass, "1.3"); }},
    {"RegisterDLLModalForm",
     [](TCRMFunctions& r, const std::string& n) { return r.RegisterDLLModalForm(n.c_str(), BrowserClass, nullptr); }},
    {"RegisterDLLTabSheet",
     [](TCRMFunctions& r, const std::string& n) { return r.RegisterDLLTabSheet(n.c_str(), BrowserClass, nullptr); }},
    {"RegisterDLLClass",
     [](TCRMFunctions& r, const std::string& n) { return r.RegisterDLLClass(n.c_str(), CustomerClass, nullptr); }},
    {"RegisterDLLMDIForm",
     [](TCRMFunctions& r, const std::string& n) { return r.RegisterDLLMDIForm(n.c_str(), BrowserClass, nullptr); }},
    {"RegisterOptionFrame",
     [](TCRMFunctions& r, const std::string& n) { return r.RegisterOptionFrame(n.c_str(), BrowserClass, nullptr); }},
};

// Runs each of the 9 kinds against all 9, with 3 name pairs, 243 combinations in total. This shows
// that all kinds share one set of names, so a query cannot reuse the name of a form.
TEST_F(RegistryTest, EveryRegistrationRefusesANameAlreadyTaken) {
  struct Pair {
    const char* first;
    const char* second;
  };
  // An identical name, a name differing only in letter case, and a mixed name where the Latin
  // letters fold while the Chinese characters still have to match.
  const Pair pairs[] = {
      {"报表管理.报表中心", "报表管理.报表中心"},
      {"Report.Center", "REPORT.center"},
      {"系统管理.Options", "系统管理.oPTIONS"},
  };
  for (const Kind& first : kKinds)
    for (const Kind& second : kKinds)
      for (const Pair& p : pairs) {
        // A new registry for each combination keeps names left by earlier rounds from causing the
        // refusal.
        TCRMFunctions registry;
        ASSERT_TRUE(first.add(registry, p.first)) << first.name;
        // A try block is used instead of EXPECT_THROW because the message matters too: it quotes
        // the name as spelled in the second, refused call.
        try {
          second.add(registry, p.second);
          ADD_FAILURE() << first.name << " then " << second.name << ": " << p.second << " accepted";
        } catch (const ECRMFunctionError& e) {
          EXPECT_EQ(std::string(e.what()), std::string("重复定义的功能名称:") + p.second) << second.name;
        }
        // A refused registration must leave the list as it was: one entry, still under the first
        // spelling.
        ASSERT_EQ(registry.GetList().size(), 1u);
        EXPECT_EQ(registry.GetList()[0]->GetFunctionName(), p.first);
      }
}

TEST_F(RegistryTest, HostRegistrationsKeepTheirOrderPlugInsSetNoAttribute) {
  TCRMFunctions registry;
  for (const Kind& kind : kKinds) kind.add(registry, kind.name);
  // An empty string here means that no ORDER attribute is expected. RegisterTabSheet was given ""
  // as its order, and that counts as none, just like the plug-in kinds that take no order. The
  // lookup then returns the default "none", upper-cased to "NONE".
  const std::vector<std::string> orders = {"1.1", "1.2", "", "1.3", "", "", "", "", ""};
  ASSERT_EQ(registry.GetList().size(), orders.size());
  for (std::size_t i = 0; i < orders.size(); ++i)
    EXPECT_EQ(registry.GetList()[i]->GetAttribValue("ORDER", "none"), orders[i].empty() ? "NONE" : orders[i])
        << kKinds[i].name;
}

TEST_F(RegistryTest, AttributesReadBackUpperCasedAndAnEmptyValueRemovesThem) {
  TCRMFunctions registry;
  registry.RegisterDLLClass("客户管理.客户", CustomerClass, nullptr);
  // The pointer is fetched once and read after every change, so it also shows that attributes are
  // altered on the existing entry rather than on a replacement.
  TCRMAbstractor* f = registry.GetFunction("客户管理.客户");
  registry.RegisterFunctionAttribute("客户管理.客户", "Applink", "customer");
  EXPECT_EQ(f->GetAttribValue("AppLink"), "CUSTOMER") << "Applink and AppLink are one attribute";
  // Both attribute methods write to the same place, and a second value overwrites the first.
  registry.RegisterFunctionAttr("客户管理.客户", "APPLINK", "Client");
  EXPECT_EQ(f->GetAttribValue("applink"), "CLIENT");
  registry.RegisterFunctionAttribute("客户管理.客户", "DefaultAppLink", "Action=Edit&名称=甲");
  // Upper-casing affects the Latin letters and leaves the Chinese characters alone. Values whose
  // letter case matters therefore cannot be stored as attributes.
  EXPECT_EQ(f->GetAttribValue("DefaultAppLink"), "ACTION=EDIT&名称=甲");
  registry.RegisterFunctionAttribute("客户管理.客户", "AppLink", "");
  // The default passed by the caller is upper-cased as well, so "gone" comes back as "GONE".
  EXPECT_EQ(f->GetAttribValue("AppLink", "gone"), "GONE");
  // Setting an attribute on an unknown name is silently ignored: it neither throws nor creates an
  // entry.
  registry.RegisterFunctionAttribute("没有的功能", "AppLink", "x");
  EXPECT_EQ(registry.GetList().size(), 1u);
}

TEST_F(RegistryTest, UnRegisterFunctionWantsTheExactName) {
  TCRMFunctions registry;
  registry.RegisterDLLClass("Sales.Customer", CustomerClass, nullptr);
  registry.RegisterDLLClass("Sales.Supplier", CustomerClass, nullptr);
  // Removal compares letter case, unlike registration and lookup. A name that GetFunction would
  // find can therefore still be refused here.
  EXPECT_FALSE(registry.UnRegisterFunction("SALES.CUSTOMER"));
  EXPECT_FALSE(registry.UnRegisterFunction("没有的功能"));
  EXPECT_TRUE(registry.UnRegisterFunction("Sales.Customer"));
  ASSERT_EQ(registry.GetList().size(), 1u);
  EXPECT_EQ(registry.GetList()[0]->GetFunctionName(), "Sales.Supplier");
  EXPECT_FALSE(registry.QueryFunction("Sales.Customer"));
  // The name is free again.
  EXPECT_TRUE(registry.RegisterDLLClass("Sales.Customer", CustomerClass, nullptr));
}

TEST_F(RegistryTest, LookupsByNameAndAlias) {
  TCRMFunctions registry;
  std::vector<std::string> ran;
  TCRMFunctions::SetQueryExeucteProc(
      [&](const std::string& caption, const std::string& query, bool) { ran.push_back(caption + ":" + query); });
  registry.RegisterQuery("Query.NoAlias", "select 1", "");
  registry.RegisterQuery("Query.Stock", "select 2", "");
  // The alias splits at the dot and at the blank into 库存, STOCK and LIST, upper-cased because it
  // is an attribute. Item 1 gives the caption STOCK. Query.NoAlias takes its caption from its own
  // name and so keeps its letter case.
  registry.RegisterFunctionAttribute("Query.Stock", "Alias", "库存.Stock list");

  struct Case {
    const char* name;
    bool called;
    const char* ran;
  };
  const Case cases[] = {
      {"query.stock", true, "STOCK:select 2"},  // the caption is item 1 of the alias
      {"库存.STOCK LIST", true, "STOCK:select 2"},
      {"query.noalias", true, "NoAlias:select 1"},
      {"", false, ""},  // an empty name is nobody's alias
      {"Query.Missing", false, ""},
  };
  for (const Case& c : cases) {
    ran.clear();
    EXPECT_EQ(registry.CallFunction(c.name), c.called) << c.name;
    EXPECT_EQ(ran, c.called ? std::vector<std::string>{c.ran} : std::vector<std::string>{}) << c.name;
  }
  // Index 1 is the second query registered. Finding it by name and by alias must give the very
  // object the list owns, not a copy.
  EXPECT_EQ(registry.GetFunction("QUERY.STOCK"), registry.GetList()[1].get());
  EXPECT_EQ(registry.GetFuncByAlias("库存.stock LIST"), registry.GetList()[1].get());
  EXPECT_EQ(registry.GetFuncByAlias(""), nullptr);
  EXPECT_TRUE(registry.QueryFunction("QUERY.NOALIAS"));
  // A query that has no form and a name that is not registered both give null, so a caller cannot
  // tell them apart by this result.
  EXPECT_EQ(registry.GetActiveForm("Query.Stock"), nullptr);
  EXPECT_EQ(registry.GetActiveForm("Query.Missing"), nullptr);
}

// ---- links

TEST_F(RegistryTest, LinksReachTheFunctionWhoseAppLinkIsTheirName) {
  TCRMFunctions registry;
  // Registered first and without an AppLink: an empty link name must not reach it.
  registry.RegisterDLLClass("修改密码", PasswordClass, nullptr);
  registry.RegisterDLLClass("客户管理.客户", CustomerClass, nullptr);
  registry.RegisterFunctionAttribute("客户管理.客户", "AppLink", "customer");
  registry.RegisterDLLClass("网页", BrowserClass, nullptr);
  registry.RegisterFunctionAttribute("网页", "Applink", "Browser");
  registry.RegisterDLLClass("客户管理.客户副本", OptionsClass, nullptr);
  // The same link name as 客户管理.客户 once letter case is ignored. The earlier registration wins, so
  // OptionsClass appears in none of the expected results, and the duplicate is not refused as a
  // duplicate function name would be.
  registry.RegisterFunctionAttribute("客户管理.客户副本", "AppLink", "CUSTOMER");

  // Five characters over the limit, so the cut shows: the handler gets exactly the first
  // MaxAppLinkParams characters and no error is raised.
  const std::string longParams(MaxAppLinkParams + 5, 'x');
  QObject sender;
  // A case lists both outcomes, and at most one of them is filled: a link either opens a function
  // or is offered to the fallback handler, which receives the name and the parameters separately.
  struct Case {
    const char* name;
    bool throughNavigate;
    std::string url;
    std::vector<Opened> opened;      // without a fallback handler
    std::vector<std::string> extra;  // what the fallback handler receives when there is one
  };
  const Case cases[] = {
      {"link with parameters",
       true,
       "app://Customer?ID=12&Action=EDIT",
       {{CustomerClass, &sender, "ID=12&Action=EDIT"}},
       {}},
      {"Navigate, capitals", true, "APP://customer", {{CustomerClass, &sender, ""}}, {}},
      {"AppNavigate, bare name", false, "customer", {{CustomerClass, &sender, ""}}, {}},
      {"slashes go", true, "app://Browser?path=a/b/c", {{BrowserClass, &sender, "path=abc"}}, {}},
      {"trailing slash", true, "app://Browser/", {{BrowserClass, &sender, ""}}, {}},
      {"over-long parameters",
       false,
       "app://Browser?" + longParams,
       {{BrowserClass, &sender, longParams.substr(0, MaxAppLinkParams)}},
       {}},
      {"unknown name", true, "app://Nobody?x=1", {}, {"Nobody|x=1"}},
      {"empty name", true, "app://?ID=1", {}, {"|ID=1"}},
      {"empty link", false, "", {}, {"|"}},
  };
  // The round without a fallback has to come first, because the handler stays in its static slot
  // once set. The second round also shows that a link claimed by a function is not passed to the
  // fallback.
  for (bool withFallback : {false, true}) {
    std::vector<std::string> extra;
    if (withFallback)
      TCRMFunctions::SetExtraAppLinkExecuteProc([&](TObject* s, const std::string& link, const std::string& params) {
        EXPECT_EQ(s, &sender);
        extra.push_back(link + "|" + params);
      });
    for (const Case& c : cases) {
      // Both records are emptied before each case, so an expected empty vector proves that this
      // very link reached nobody.
      opened.clear();
      extra.clear();
      if (c.throughNavigate)
        registry.Navigate(&sender, c.url);
      else
        registry.AppNavigate(&sender, c.url);
      EXPECT_EQ(opened, c.opened) << c.name;
      EXPECT_EQ(extra, withFallback ? c.extra : std::vector<std::string>{}) << c.name;
    }
  }
}

TEST_F(RegistryTest, OtherAddressesGoToTheShell) {
  TCRMFunctions registry;
  registry.Navigate(nullptr, "http://example.com/");  // nobody listens: nothing happens
  std::vector<std::string> shell;
  TCRMFunctions::SetNavigateProc([&](TObject*, const std::string& url) { shell.push_back(url); });
  registry.Navigate(nullptr, "http://example.com/");
  registry.WGC_Navigate(nullptr, "Start.htm");
  // An app link that no function claims stays inside the program; it is missing from the two
  // addresses the shell handler receives.
  registry.Navigate(nullptr, "app://Unclaimed");
  EXPECT_EQ(shell, (std::vector<std::string>{"http://example.com/", "Start.htm"}));
}

TEST_F(RegistryTest, OptionPagesOpenInTheOptionsWindow) {
  TCRMFunctions registry;
  // The window that holds the option pages. The page below is registered with BrowserClass, so the
  // class recorded in `opened` shows that opening the page leads here instead.
  registry.RegisterDLLClass("系统选项", OptionsClass, nullptr);
  registry.RegisterFunctionAttribute("系统选项", "AppLink", "sysoption");
  registry.RegisterOptionFrame("选项编辑.客户选项", BrowserClass, nullptr);
  registry.CallFunction("选项编辑.客户选项");
  registry.AppNavigate(nullptr, "x");  // no function: unclaimed
  // Parameters given to an option page are discarded. Only the last part of its name is passed on,
  // as "PageControl=客户选项", so this call leaves the same record as CallFunction above.
  registry.GetFunction("选项编辑.客户选项")->AppLinkExecute(nullptr, "ignored=1");
  const Opened page{OptionsClass, nullptr, "PageControl=客户选项"};
  EXPECT_EQ(opened, (std::vector<Opened>{page, page}));
}

// ---- history

TEST_F(RegistryTest, HistoryKeepsTheTenNewestCaptionsNewestFirst) {
  TCRMFunctions registry;
  int buttonUpdates = 0;
  TCRMFunctions::SetUpdateNavigateBtnProc([&] { ++buttonUpdates; });
  // Eleven entries are one more than the history holds, so pushing 功能11 drops 功能1, the oldest.
  for (int i = 1; i <= 11; ++i) {
    const std::string name = "组.功能" + std::to_string(i);
    registry.RegisterQuery(name, "", "");
    registry.PushCommandHistory(*registry.GetFunction(name),
                                {name, "F" + std::to_string(i) + "?ID=" + std::to_string(i)});
  }
  auto captions = [&] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < registry.GetCommandHistories().count(); ++i)
      out.push_back(registry.GetCommandHistories()[i]);
    return out;
  };
  EXPECT_EQ(captions(), (std::vector<std::string>{"功能11", "功能10", "功能9", "功能8", "功能7", "功能6", "功能5",
                                                  "功能4", "功能3", "功能2"}));
  // One update per push, including the push that dropped an entry and left the count at ten.
  EXPECT_EQ(buttonUpdates, 11);

  struct Step {
    const char* reopened;
    std::vector<std::string> captions;
  };
  // The steps build on each other. 功能2 is still listed, so it only moves to the front. 功能1 was
  // dropped earlier, so it is added anew and pushes out 功能3. 功能10 then moves up from fourth place
  // and nothing is lost.
  const Step steps[] = {
      {"组.功能2", {"功能2", "功能11", "功能10", "功能9", "功能8", "功能7", "功能6", "功能5", "功能4", "功能3"}},
      {"组.功能1", {"功能1", "功能2", "功能11", "功能10", "功能9", "功能8", "功能7", "功能6", "功能5", "功能4"}},
      {"组.功能10", {"功能10", "功能1", "功能2", "功能11", "功能9", "功能8", "功能7", "功能6", "功能5", "功能4"}},
  };
  for (const Step& s : steps) {
    registry.PushCommandHistory(*registry.GetFunction(s.reopened), {s.reopened, "X?"});
    EXPECT_EQ(captions(), s.captions) << s.reopened;
  }

  // The alias gives the caption; captions compare without regard to case.
  registry.RegisterQuery("Sales.Top", "", "");
  registry.RegisterFunctionAttribute("Sales.Top", "Alias", "Sales.功能10");
  registry.PushCommandHistory(*registry.GetFunction("Sales.Top"), {"Sales.Top", "TOP?"});
  // Sales.Top and 组.功能10 are different functions with the same caption, and the history treats
  // them as one entry. The old 功能10 is replaced, so 功能1 follows and the count stays at ten.
  EXPECT_EQ(captions()[0], "功能10");
  EXPECT_EQ(captions()[1], "功能1");
  EXPECT_EQ(registry.GetCommandHistories().count(), 10u);
}

TEST_F(RegistryTest, AHistoryEntryReopensItsLink) {
  TCRMFunctions registry;
  registry.RegisterDLLClass("客户管理.客户", CustomerClass, nullptr);
  registry.RegisterFunctionAttribute("客户管理.客户", "AppLink", "Customer");
  registry.RegisterQuery("组.查询", "", "");
  registry.PushCommandHistory(*registry.GetFunction("客户管理.客户"), {"客户管理.客户", "CUSTOMER?ID=7"});
  // Pushed last, so this entry takes index 0 and moves the customer link to index 1, the one
  // reopened below.
  registry.PushCommandHistory(*registry.GetFunction("组.查询"), {"组.查询", "?"});
  registry.ExecuteCommandHistories(1);
  // The stored "CUSTOMER?ID=7" goes the way of an ordinary link, found without regard to letter
  // case, but with no sender.
  EXPECT_EQ(opened, (std::vector<Opened>{{CustomerClass, nullptr, "ID=7"}}));
  // The history holds two entries. An index past its end throws instead of being ignored, so
  // callers have to stay within the count.
  EXPECT_THROW(registry.ExecuteCommandHistories(5), tarvix::text::StringListError);
}

// ---- link texts, link lists, login tags

TEST_F(RegistryTest, ApplinkFormatPrefersTheTaskEditorThenTheFunctionsOwnText) {
  TCRMFunctions registry;
  registry.RegisterDLLClass("跟进.任务", CustomerClass, nullptr);
  registry.RegisterFunctionAttribute("跟进.任务", "ApplinkFormat", "not this");
  // Registering an editor twice under one name is allowed, unlike functions, and the later class
  // wins. Had this one stayed, the first case would give an empty text.
  registry.RegisterTaskEditor("跟进.任务", &NotAnEditor::staticMetaObject);
  registry.RegisterTaskEditor("跟进.任务", &FollowUpEditor::staticMetaObject);  // replaces the class
  // Only an editor is registered under this name, no function, so there is nothing to fall back on
  // when the editor gives no text.
  registry.RegisterTaskEditor("Plain.Editor", &NotAnEditor::staticMetaObject);
  registry.RegisterDLLClass("跟进.记录", CustomerClass, nullptr);
  registry.RegisterFunctionAttribute("跟进.记录", "ApplinkFormat", "<a href=app://Follow?ID=1>跟进记录</a>");
  registry.RegisterFunctionAttribute("跟进.记录", "AppLink", "Follow");
  registry.RegisterDLLClass("Sales.Customer", CustomerClass, nullptr);
  registry.RegisterFunctionAttribute("Sales.Customer", "AppLink", "Customer");
  registry.RegisterDLLClass("Sales.NoLink", CustomerClass, nullptr);

  struct Case {
    const char* name;
    const char* text;
  };
  // The text comes from the task editor if there is one, then from the ApplinkFormat attribute,
  // and is otherwise built from the AppLink and the name. The built text repeats the name as the
  // caller spelled it, while the link is upper-cased. Without an AppLink the link name is empty,
  // and an unknown name gives no text at all.
  const Case cases[] = {
      {"跟进.任务", "<a href=app://FollowUp?Kind=Task>跟进任务</a>"},
      {"Plain.Editor", ""},
      {"跟进.记录", "<A HREF=APP://FOLLOW?ID=1>跟进记录</A>"},
      {"Sales.Customer", "<a href= app://CUSTOMER>Sales.Customer</a>"},
      {"SALES.CUSTOMER", "<a href= app://CUSTOMER>SALES.CUSTOMER</a>"},
      {"Sales.NoLink", "<a href= app://>Sales.NoLink</a>"},
      {"没有的功能", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(registry.GetApplinkFormat(c.name), c.text) << c.name;
    EXPECT_EQ(FollowUpEditor::live, 0) << c.name << ": the editor made for the text is freed";
  }
  EXPECT_FALSE(registry.GetTaskEditor("没有的编辑器"));
  // The returned handle keeps the editor alive for as long as it is held, in contrast to
  // GetApplinkFormat, which leaves none behind.
  TTaskEditorInstance editor = registry.GetTaskEditor("跟进.任务");
  ASSERT_TRUE(editor);
  EXPECT_EQ(FollowUpEditor::live, 1);
}

TEST_F(RegistryTest, LinkListsAndLoginTags) {
  TCRMFunctions registry;
  std::vector<std::string> ran;
  TCRMFunctions::SetQueryExeucteProc([&](const std::string&, const std::string& q, bool) { ran.push_back(q); });
  registry.RegisterQuery("A.甲", "a", "");
  // Carries neither a link nor a login tag, so its absence from the results below shows that the
  // filters work.
  registry.RegisterQuery("A.乙", "b", "");
  registry.RegisterQuery("A.丙", "c", "");
  registry.RegisterFunctionAttribute("A.甲", "AppLink", "First");
  registry.RegisterFunctionAttribute("A.丙", "Applink", "Third");
  registry.RegisterFunctionAttribute("A.甲", "LoginInterface", "Startup");
  registry.RegisterFunctionAttribute("A.丙", "LoginInterface", "STARTUP");

  // The leftover item shows that the list methods replace the contents of the list instead of
  // appending to it.
  TStringList list{"old"};
  registry.GetAppLinks(list);
  EXPECT_EQ(list.strings(), (std::vector<std::string>{"A.甲", "A.丙"}));
  registry.GetLoginInterface(list);
  // One tag per tagged function, repeats included, and not the function names that GetAppLinks
  // gives. A caller who wants distinct tags has to merge them.
  EXPECT_EQ(list.strings(), (std::vector<std::string>{"STARTUP", "STARTUP"}));

  // The tag matches in any letter case, and the tagged functions run in the order they were
  // registered.
  registry.ExecuteLoginInterface("startup");
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "c"}));
  ran.clear();
  registry.ExecuteLoginInterface("");  // would run every untagged function
  registry.ExecuteLoginInterface("Other");
  EXPECT_TRUE(ran.empty());
}

// ---- item names

TEST_F(RegistryTest, ItemNamesFollowTheDelimitedTextRules) {
  TCRMFunctions registry;
  struct Case {
    const char* name;
    const char* alias;
    const char* order;
    const char* caption;
    int count;
    std::vector<std::string> items;   // items 0, 1, 2
    std::vector<std::string> orders;  // order parts 0, 1, 2
  };
  // Three different rules show here. The caption is everything after the first dot, the count is
  // the number of dots plus one, and the items are split as delimited text, where blanks also
  // separate and quotes protect a dot. "Sales.Top list" therefore has the caption "TOP LIST" and a
  // count of 2, yet three items. "\"A.B\".c" has two dots and a count of 3, but only the items A.B
  // and C.
  const Case cases[] = {
      {"系统管理.系统选项", "", "91.11", "系统选项", 2, {"系统管理", "系统选项", ""}, {"91", "11", ""}},
      {"修改密码", "", "", "修改密码", 1, {"修改密码", "", ""}, {"", "", ""}},
      {"Sales.Top", "Sales.Top list", "2", "TOP LIST", 2, {"SALES", "TOP", "LIST"}, {"2", "", ""}},
      {"Q.One", "\"A.B\".c", "1.2.3", "B\".C", 3, {"A.B", "C", ""}, {"1", "2", "3"}},
      {"*隐藏.功能", "", " 5 . 6", "功能", 2, {"*隐藏", "功能", ""}, {"5", "6", ""}},
  };
  for (const Case& c : cases) {
    registry.RegisterQuery(c.name, "", c.order);
    // For cases without an alias this stores an empty value, which leaves the attribute unset, so
    // the items come from the function's name.
    registry.RegisterFunctionAttribute(c.name, "Alias", c.alias);
    const TCRMAbstractor& f = *registry.GetFunction(c.name);
    EXPECT_EQ(f.GetCaption(), c.caption) << c.name;
    EXPECT_EQ(f.GetItemCount(), c.count) << c.name;
    // Index 2 is often past the last part. Missing items and missing order parts read as empty
    // strings, as does the negative index below.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(f.GetItemName(i), c.items[i]) << c.name << " item " << i;
      EXPECT_EQ(f.GetItemOrder(i), c.orders[i]) << c.name << " order " << i;
    }
    EXPECT_EQ(f.GetItemName(-1), "") << c.name;
  }
}

// ---- settings and dialect

TEST_F(RegistryTest, SettingsComeFromTheLocalFileInAnyLetterCase) {
  struct Case {
    const char* name;
    const char* folder;  // empty: no file at all
    const char* file;
    const char* text;
    bool dialect;
    bool log;
    std::vector<std::string> dialectList;
  };
  // Folder, file, section and key names vary in letter case and still have to be found, even where
  // the file system is case-sensitive. Blanks around the equals sign are dropped, so "客户 = 顾客" is
  // listed as "客户=顾客". Absent keys and an absent file both read as off.
  const Case cases[] = {
      {"both on",
       "redav",
       "SETTING.INI",
       "; 客户端设置\r\n[basic]\r\ndialect = 1\r\nLog=1\r\n[DIALECT]\r\n客户 = 顾客\r\nSupplier=供货商\r\n",
       true,
       true,
       {"客户=顾客", "Supplier=供货商"}},
      {"dialect off skips the list",
       "REDav",
       "setting.ini",
       "[BASIC]\r\nDIALECT=0\r\nLOG=1\r\n[Dialect]\r\n客户=顾客\r\n",
       false,
       true,
       {}},
      {"keys missing", "REDAV", "Setting.ini", "[BASIC]\r\n", false, false, {}},
      {"no file", "", "", "", false, false, {}},
  };
  for (const Case& c : cases) {
    // Each case gets its own directory, so the last one really finds no settings file left by the
    // others.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    if (*c.folder) {
      const fs::path folder = fs::path(root.path().toStdString()) / c.folder;
      fs::create_directories(folder);
      // The text is written in GB18030, so the Chinese entries match only if Read decodes that
      // encoding.
      ASSERT_TRUE(tarvix::text::writeGb18030File(folder / c.file, c.text));
    }
    const TRegistrySettings settings = TRegistrySettings::Read(root.path().toStdString());
    EXPECT_EQ(settings.Dialect, c.dialect) << c.name;
    EXPECT_EQ(settings.Log, c.log) << c.name;
    EXPECT_EQ(settings.DialectList.strings(), c.dialectList) << c.name;
  }
}

TEST_F(RegistryTest, DialectReplacesEachLabelOnce) {
  TRegistrySettings settings;
  settings.Dialect = true;
  // The first two entries form a chain on purpose: a label 客户 becomes 顾客 and is not looked up
  // again to become 宾客. The name entry is in lower case to match the label NAME, and the entry
  // with no value leaves its label unchanged.
  settings.DialectList.setText("客户=顾客\r\n顾客=宾客\r\nname=名称\r\n空=\r\n");
  struct Case {
    const char* caption;
    const char* dialect;  // with the dialect on
  };
  const Case cases[] = {
      {"客户", "顾客"}, {"顾客", "宾客"}, {"NAME", "名称"}, {"空", "空"}, {"地址", "地址"},
  };
  for (bool on : {true, false}) {
    settings.Dialect = on;
    TCRMFunctions registry(settings);
    QWidget form;
    // The labels sit one level below the form, so LoadDialect has to search nested children. Qt's
    // parent ownership frees the panel and the labels along with the form.
    auto* panel = new QWidget(&form);
    std::vector<QLabel*> labels;
    for (const Case& c : cases) labels.push_back(new QLabel(c.caption, panel));
    registry.LoadDialect(&form);
    for (std::size_t i = 0; i < labels.size(); ++i)
      EXPECT_EQ(labels[i]->text().toStdString(), on ? cases[i].dialect : cases[i].caption) << cases[i].caption;
  }
}

TEST_F(RegistryTest, MenuOfGroupsAndItemsInTheirOrder) {
  TCRMFunctions registry;
  // The part of the order before the dot places the group and the part after it places the item,
  // so "91.11" is item 11 in group 91. The registrations are out of order on purpose, and the menu
  // must sort them.
  registry.RegisterModalForm("系统管理.系统选项", OptionsClass, "91.11");
  registry.RegisterModalForm("修改密码", PasswordClass, "13.21");
  registry.RegisterFunction("客户管理.客户资料", BrowserClass, "20.10");
  registry.RegisterFunction("客户管理.联系人", BrowserClass, "20.05");
  // Has the lowest order in its group, so it would come first under 客户管理 if it were shown.
  registry.RegisterFunction("客户管理.*隐藏", BrowserClass, "20.01");
  registry.RegisterFunctionAttribute("客户管理.*隐藏", "Visible", "false");
  registry.RegisterFunction("系统管理.日志", BrowserClass, "91.01");
  registry.RegisterFunctionAttribute("系统管理.日志", "Alias", "系统管理.操作日志");

  QMenu menu;
  menu.addAction("文件");
  menu.addAction("窗口");
  std::vector<std::string> clicked;
  // The groups go in at position 1, between 文件 and 窗口. The handler receives the clicked QAction as
  // its sender and reads the function's name from the action's data, since the visible text may
  // come from an alias.
  registry.InitMenu(&menu, [&](TObject* sender) {
    clicked.push_back(qobject_cast<QAction*>(sender)->data().toString().toStdString());
  }, 1);

  std::vector<std::string> shown;
  for (QAction* top : menu.actions()) {
    shown.push_back(top->text().toStdString());
    if (top->menu())
      for (QAction* item : top->menu()->actions()) shown.push_back("  " + item->text().toStdString());
  }
  // The groups follow 13, 20, 91, and 联系人 (20.05) precedes 客户资料 (20.10). A name without a dot,
  // such as 修改密码, becomes a group whose single item has an empty text.
  EXPECT_EQ(shown, (std::vector<std::string>{"文件", "修改密码", "  ", "客户管理", "  联系人", "  客户资料", "系统管理",
                                             "  操作日志", "  系统选项", "窗口"}));
  // Top entry 2 is 客户管理 and its item 1 is 客户资料. The click delivers the full registered name, not
  // the text on the item.
  menu.actions()[2]->menu()->actions()[1]->trigger();
  EXPECT_EQ(clicked, std::vector<std::string>{"客户管理.客户资料"});

  // A position beyond the existing entries puts the groups first.
  QMenu other;
  other.addAction("文件");
  registry.InitMenu(&other, {}, 5);
  EXPECT_EQ(other.actions().front()->text().toStdString(), "修改密码");
  EXPECT_EQ(other.actions().back()->text().toStdString(), "文件");
}

TEST_F(RegistryTest, ClearingAPlugInLeavesItsWindowsAndOptionPagesAndOtherPlugIns) {
  TCRMFunctions registry;
  // The registry tells plug-ins apart by these addresses alone, so two plain objects are enough to
  // stand for them.
  QObject plugIn, otherPlugIn;
  registry.RegisterDLLClass("客户.类", CustomerClass, &plugIn);
  registry.RegisterDLLModalForm("客户.对话框", BrowserClass, &plugIn);
  registry.RegisterDLLTabSheet("客户.页签", BrowserClass, &plugIn);
  registry.RegisterDLLMDIForm("客户.窗口", BrowserClass, &plugIn);
  registry.RegisterOptionFrame("选项编辑.客户", BrowserClass, &plugIn);
  registry.RegisterDLLClass("报表.类", CustomerClass, &otherPlugIn);
  registry.RegisterFunction("系统.窗口", BrowserClass, "");
  // Only the class, the modal dialog and the tab sheet of this plug-in go. Its MDI window and
  // option page stay although they were registered with the same pointer, and the remaining
  // entries keep their order.
  registry.ClearPlugInFunctions(&plugIn);
  std::vector<std::string> left;
  for (const auto& f : registry.GetList()) left.push_back(f->GetFunctionName());
  EXPECT_EQ(left, (std::vector<std::string>{"客户.窗口", "选项编辑.客户", "报表.类", "系统.窗口"}));
}

TEST_F(RegistryTest, TheProcessRegistryReadsItsSettingsAndTakesTheControlsLinks) {
  QTemporaryDir root;
  const fs::path folder = fs::path(root.path().toStdString()) / "ReDav";
  fs::create_directories(folder);
  ASSERT_TRUE(tarvix::text::writeGb18030File(folder / "SETTING.ini", "[BASIC]\r\nLOG=1\r\n"));
  TCRMFunctions::HostContext context;
  // The callback refers to `root`, so the directory has to exist for as long as the registry may
  // ask for it.
  context.InstallRoot = [&] { return root.path().toStdString(); };
  // Has to come before the first GetInstance() below, so that the registry finds the settings file
  // under this root.
  TCRMFunctions::SetHostContext(context);

  TCRMFunctions* registry = TCRMFunctions::GetInstance();
  EXPECT_EQ(TCRMFunctions::GetInstance(), registry);
  EXPECT_TRUE(registry->LogOn());
  // The file has no DIALECT key, and a missing key means off.
  EXPECT_FALSE(registry->DialectOn());

  registry->RegisterDLLClass("客户管理.客户", CustomerClass, nullptr);
  registry->RegisterFunctionAttribute("客户管理.客户", "AppLink", "Customer");
  QObject view;
  // The call names no registry, so the link can only open through the process-wide one. The true
  // result says that the link was taken, and `view` arrives as the sender.
  EXPECT_TRUE(HandOffAppLink(&view, "app://Customer?ID=3"));
  EXPECT_EQ(opened, (std::vector<Opened>{{CustomerClass, &view, "ID=3"}}));
}

}  // namespace

#include "tst_crmfunctions.moc"
