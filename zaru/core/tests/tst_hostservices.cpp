/*
 * Exercises the services interface of TCRMFunctions with lambdas standing in for the host program.
 * The host's callbacks go into static slots of the class, not into one registry object, so the
 * fixture empties them around every test. A call on IServicesInterface is passed on to its slot,
 * and with an empty slot it gives a neutral answer. The tests preset output arguments to
 * recognizable values, which shows whether a call overwrote them or left them alone. Further tests
 * cover requests to open forms, application links, errors crossing the interface as HRESULT codes,
 * and the log row written when a form closes.
 */
#include "zaru/core/crmfunctions.h"

#include "zaru/core/expr/expression.h"
#include "zaru/core/operationlog.h"
#include "zaru/core/tests/recordingconnection.h"
#include "zaru/core/tests/registrytesting.h"
#include "zaru/core/tests/testapp.h"

#include <gtest/gtest.h>

#include <QSysInfo>
#include <QTreeWidgetItem>
#include <QWidget>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// A form that answers requests from other modules. QWidget has to stay the first base, because moc
// expects the QObject side first.
class RequestForm : public QWidget, public IFunctionRequest {
  Q_OBJECT
 public:
  // The registry is handed only the staticMetaObject, and a meta object can create an instance
  // only through an invokable constructor.
  Q_INVOKABLE RequestForm() = default;
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<IFunctionRequest>(this, iid, obj);
  }
  // The counts are constants: the form's lifetime is that of a widget, and releasing an interface
  // pointer must not delete it.
  std::int32_t _AddRef() noexcept override { return -1; }
  std::int32_t _Release() noexcept override { return -1; }
  std::int32_t Request(const char* Param1, const char* Param2, std::int32_t& Value) override {
    // Both results are easy to recognize: "ab" and "c" give a Value of 3, and the return value 7
    // cannot be mistaken for the registry's own negative codes.
    Value = static_cast<std::int32_t>(std::strlen(Param1) + std::strlen(Param2));
    return 7;
  }
};

// A form without IFunctionRequest, needed for the case where a form is open but cannot be asked.
class BareForm : public QWidget {
  Q_OBJECT
 public:
  Q_INVOKABLE BareForm() = default;
};

namespace {

using Strings = std::vector<std::string>;

class HostServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    // Slots are static, so a callback left by an earlier test would otherwise answer in this one.
    ClearRegistrySlots();
  }
  // Many callbacks capture locals of the test body by reference. Those locals are gone by now, so
  // the slots must be emptied before anything else can call them.
  void TearDown() override {
    ClearRegistrySlots();
    ProcessDeferredDeletes();
  }
};

TEST_F(HostServicesTest, AnswersItsOwnInterfaceAndNeverCounts) {
  TCRMFunctions registry;
  IServicesInterface* services = &registry;
  struct Case {
    const char* name;
    TGUID iid;
    // Null marks an interface the registry refuses; the expected HRESULT is derived from it.
    void* answer;
  };
  const Case cases[] = {
      {"IServicesInterface", IServicesInterface::IID, services},
      {"IInterface", IInterface::IID, static_cast<IInterface*>(services)},
      {"IExpress", IExpress::IID, nullptr},
      {"ICRMApplink", ICRMApplink::IID, nullptr},
  };
  for (const Case& c : cases) {
    // Starts out non-null so that a refused query is seen to reset the pointer to null, not merely
    // leave it.
    void* obj = &registry;
    EXPECT_EQ(services->QueryInterface(c.iid, &obj), c.answer ? S_OK : E_NOINTERFACE) << c.name;
    EXPECT_EQ(obj, c.answer) << c.name;
  }
  // Repeating the pair shows that the numbers are fixed and do not track references. The registry
  // is a local object here, so its lifetime cannot depend on them.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(services->_AddRef(), 999);
    EXPECT_EQ(services->_Release(), 1);
  }
}

TEST_F(HostServicesTest, RequestAsksTheOpenFormOfAFunction) {
  // Grants every name, so that missing rights cannot be the reason a form does not open.
  TCRMFunctions::SetCheckRightsFunc([](const std::string&) { return true; });
  TCRMFunctions registry;
  registry.RegisterFunction("客户", &RequestForm::staticMetaObject, "");
  registry.RegisterDLLMDIForm("供应商", &BareForm::staticMetaObject, nullptr);
  registry.RegisterQuery("查询", "select 1", "");
  IServicesInterface* services = &registry;

  struct Case {
    const char* name;
    std::int32_t answer;
    std::int32_t value;
  };
  // With nothing open, an unregistered name gives -1 and a registered one gives -2, whether it is
  // a function, an MDI form or a query. Value keeps its -5 in each case, so callers may read it
  // only after the form itself has answered.
  const Case closed[] = {{"没有", -1, -5}, {"客户", -2, -5}, {"供应商", -2, -5}, {"查询", -2, -5}};
  for (const Case& c : closed) {
    std::int32_t value = -5;
    EXPECT_EQ(services->Request(c.name, "ab", "c", value), c.answer) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  registry.CallFunction("客户");
  registry.CallFunction("供应商");
  // Now 客户 reaches RequestForm::Request, which returns 7 and sets Value to 2 + 1 = 3. The other
  // form is open but lacks the interface, which gives -3 and again leaves Value alone.
  const Case open[] = {{"客户", 7, 3}, {"供应商", -3, -5}, {"没有", -1, -5}};
  for (const Case& c : open) {
    std::int32_t value = -5;
    EXPECT_EQ(services->Request(c.name, "ab", "c", value), c.answer) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  // A closed form reads as not open.
  CloseFormWindow(registry.GetActiveForm("客户"));
  // Carries out any deletion still pending from the close, so the request below runs with the old
  // form really gone.
  ProcessDeferredDeletes();
  std::int32_t value = 0;
  EXPECT_EQ(services->Request("客户", "", "", value), -2);
}

TEST_F(HostServicesTest, WithoutCallbacksNothingAnswers) {
  TCRMFunctions registry;
  IServicesInterface* services = &registry;
  RecordingConnection someConnection;

  // Begins with a real connection, so the check proves that GetConnection empties the pointer when
  // no callback is there.
  InterfacePtr<IConnection> connection(&someConnection);
  services->GetConnection("", connection);
  EXPECT_FALSE(connection);

  // A receipt number is not an option: the option callback does not answer for it.
  TCRMFunctions::SetGetOptionValueFunc([](const std::string&) { return std::string("是"); });
  // The failing calls differ in what they do to their output. GetReceiptNo and GetOptionValue
  // return false and leave both text and length as they were, while GetImeName returns false but
  // writes an empty string and length 0.
  char buffer[16] = "untouched";
  std::int32_t len = sizeof buffer;
  EXPECT_FALSE(services->GetReceiptNo("销售订单", buffer, len));
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(len, 16);
  // An empty function takes the callback out again, so the option lookup below has nothing to ask.
  TCRMFunctions::SetGetOptionValueFunc({});
  EXPECT_FALSE(services->GetOptionValue("CustomMenu", buffer, len));
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(len, 16);
  services->GetOptionValueEx("001", "CustomMenu", buffer, len);
  EXPECT_STREQ(buffer, "untouched");

  EXPECT_FALSE(services->GetImeName(buffer, len));
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(len, 0);

  EXPECT_FALSE(services->CheckFunctionName("客户管理.客户"));
  EXPECT_EQ(services->GetGlobalRecordset("客户"), nullptr);
  EXPECT_FALSE(services->IsOnLine());

  std::int32_t reserved = 3;
  // The last argument is passed by reference, but the call does not change it.
  services->SetOptionValue("CustomMenu", "是", reserved);
  EXPECT_EQ(reserved, 3);
  // These calls return nothing, so the test is that they come back without an exception. Calling
  // an empty std::function would throw, hence each slot has to be tested before use.
  services->RegisterMenuItem("客户", "app://Customer", nullptr);
  services->HelpDemo("客户");
  services->UpdateGlobalDataset("客户", "全部", "select 1");
  services->UpdateGlobalDatasetByFilter("客户", "全部", "bShare=1");
  services->LocateGlobalDataset("客户", "12");
  services->OpenVisitedHistory("客户", 1);
  services->GlobalRSUpdateTreeViews("客户", nullptr);
  services->RegisterObserver("客户", nullptr, [] {});
  services->UnRegisterObserver("客户", nullptr);
  services->SetOptionValueEx("001", "CustomMenu", "是");
  std::int32_t c1 = 1, c2 = 2, c3 = 3, c4 = 4;
  // One buffer can serve for all four texts because nothing is written without a callback. The
  // counters keep 1, 2, 3 and 4, which add up to 10.
  services->GetReceiptNoSetting("销售订单", buffer, buffer, buffer, buffer, c1, c2, c3, c4);
  EXPECT_EQ(c1 + c2 + c3 + c4, 10);
  services->SetReceiptNoSetting("销售订单", "SO", "yyyymm", "4", "1");
  services->UpdateForm(nullptr);

  // The server and file calls share this string, and it must survive all of them unchanged.
  std::string reply = "unchanged";
  services->RequestServer("ping", reply, 10);
  services->SendFile("a", "b", 0, reply);
  services->GetFile("a", "b", "c", "d", 0, reply);
  services->SetServerPort("localhost", 20800);
  EXPECT_EQ(reply, "unchanged");
  // Unlike the reply above, this output is cleared: the preset text is replaced by an empty
  // string, and the input "abc" is not handed back either.
  std::string text = "secret";
  services->Encrypt("abc", text);
  EXPECT_EQ(text, "");
  text = "secret";
  services->Decrypt("abc", text);
  EXPECT_EQ(text, "");
  InterfacePtr<IICDriver> driver;
  services->GetICDriver(driver);
  InterfacePtr<IPosDevice> display, printer;
  services->GetCustomerDisplay(display);
  services->GetPosPrinter("POS", printer);
  // The pointers start empty and must stay so; one check covers the three device calls.
  EXPECT_FALSE(driver || display || printer);
}

TEST_F(HostServicesTest, CallbacksInstalledBeforeTheRegistryAnswerThroughIt) {
  Strings calls;
  RecordingConnection shellConnection;
  // Only an address to compare. The callback returns it and the interface passes it on, and
  // nothing here may dereference it as a dataset.
  auto* recordset = reinterpret_cast<TDataSet*>(&calls);
  QObject observer;
  QTreeWidgetItem node;
  TCRMFunctions::SetGetConnectionProc([&](const char* name) {
    calls.push_back(std::string("GetConnection ") + name);
    return InterfacePtr<IConnection>(&shellConnection);
  });
  TCRMFunctions::SetRegisterMenuItemProc([&](const char* caption, const char* href, TObject*) {
    calls.push_back(std::string("RegisterMenuItem ") + caption + " " + href);
  });
  TCRMFunctions::SetHelpDemoProc([&](const std::string& caption) { calls.push_back("HelpDemo " + caption); });
  TCRMFunctions::SetGetGlobalRecordsetFunc([&](const char* name) {
    calls.push_back(std::string("GetGlobalRecordset ") + name);
    return recordset;
  });
  TCRMFunctions::SetUpdateGlobalDatasetProc([&](const std::string& n, const std::string& c, const std::string& s) {
    calls.push_back("UpdateGlobalDataset " + n + " " + c + " " + s);
  });
  TCRMFunctions::SetUpdateGlobalDatasetByFilterProc(
      [&](const std::string& n, const std::string& c, const std::string& s) {
        calls.push_back("UpdateGlobalDatasetByFilter " + n + " " + c + " " + s);
      });
  TCRMFunctions::SetLocateGlobalDatasetProc(
      [&](const char* n, const char* s) { calls.push_back(std::string("LocateGlobalDataset ") + n + " " + s); });
  TCRMFunctions::SetSetOptionValueProc(
      [&](const std::string& n, const std::string& v) { calls.push_back("SetOptionValue " + n + " " + v); });
  // Callbacks that return a string leave the copying into the caller's buffer to the registry,
  // which is what the capacity cases at the end of this test measure.
  TCRMFunctions::SetGetOptionValueFunc([&](const std::string& n) { return "选项" + n; });
  TCRMFunctions::SetGetReceiptNoFunc([&](const std::string& kind) { return kind + "-202401-0001"; });
  TCRMFunctions::SetGetImeNameFunc([] { return std::string("搜狗拼音"); });
  TCRMFunctions::SetOpenVisitedHistoryProc([&](const char* n, std::int32_t i) {
    calls.push_back(std::string("OpenVisitedHistory ") + n + " " + std::to_string(i));
  });
  TCRMFunctions::SetGlobalRSUpdateTreeViewProc([&](const char* n, TTreeNode* t) {
    // The suffix records whether the very same pointer arrived, since the log holds only text.
    calls.push_back(std::string("GlobalRSUpdateTreeViews ") + n + (t == &node ? " node" : " ?"));
  });
  TCRMFunctions::SetCheckRightsFunc([](const std::string& name) { return name == "客户管理.客户"; });
  TCRMFunctions::SetRegisterObserverProc([&](const std::string& s, TComponent* o, TObserverUpdateProcedure p) {
    calls.push_back("RegisterObserver " + s + (o == &observer ? " observer" : " ?"));
    // Runs the procedure at once, so "notified" lands in the log directly after the registration
    // and proves that the procedure arrived in working order.
    p();
  });
  TCRMFunctions::SetUnRegisterObserverProc([&](const std::string& s, TObject* o) {
    calls.push_back("UnRegisterObserver " + s + (o == &observer ? " observer" : " ?"));
  });
  // Here the callback gets the caller's buffer and capacity themselves, so it must respect the
  // limit on its own; CopyToTextBuffer does that.
  TCRMFunctions::SetGetOptionValueExProc([&](const char* u, const char* n, char* out, std::int32_t& count) {
    calls.push_back(std::string("GetOptionValueEx ") + u + " " + n);
    CopyToTextBuffer("是", out, count);
  });
  TCRMFunctions::SetSetOptionValueExProc([&](const char* u, const char* n, const char* v) {
    calls.push_back(std::string("SetOptionValueEx ") + u + " " + n + " " + v);
  });
  TCRMFunctions::SetGetReceiptNoSettingProc(
      [&](const char* r, char*, char*, char*, char*, std::int32_t& c1, std::int32_t&, std::int32_t&, std::int32_t&) {
        calls.push_back(std::string("GetReceiptNoSetting ") + r);
        // Sets just the first counter, enough to show that the references reach the caller's
        // variables.
        c1 = 2;
      });
  TCRMFunctions::SetSetReceiptNoSettingProc(
      [&](const char* r, const char* m, const char* t, const char* l, const char* v) {
        calls.push_back(std::string("SetReceiptNoSetting ") + r + " " + m + " " + t + " " + l + " " + v);
      });

  // Created only after the callbacks were installed, so it has to find them in the static slots.
  TCRMFunctions registry;
  IServicesInterface* services = &registry;
  InterfacePtr<IConnection> connection;
  services->GetConnection("", connection);
  EXPECT_EQ(connection, &shellConnection);
  // Reuses a pointer that is already filled. Any name yields the same connection, but the name
  // itself still reaches the callback, as the log shows.
  services->GetConnection("任何名字", connection);
  EXPECT_EQ(connection, &shellConnection);
  services->RegisterMenuItem("客户", "app://Customer", nullptr);
  services->HelpDemo("客户");
  EXPECT_EQ(services->GetGlobalRecordset("客户"), recordset);
  services->UpdateGlobalDataset("客户", "全部", "select 1");
  services->UpdateGlobalDatasetByFilter("客户", "全部", "bShare=1");
  services->LocateGlobalDataset("客户", "12");
  std::int32_t reserved = 0;
  services->SetOptionValue("CustomMenu", "是", reserved);
  services->OpenVisitedHistory("客户", 2);
  services->GlobalRSUpdateTreeViews("客户", &node);
  services->RegisterObserver("客户", &observer, [&] { calls.push_back("notified"); });
  services->UnRegisterObserver("客户", &observer);
  char buffer[32] = "";
  std::int32_t count = sizeof buffer;
  services->GetOptionValueEx("001", "CustomMenu", buffer, count);
  EXPECT_STREQ(buffer, "是");
  services->SetOptionValueEx("001", "CustomMenu", "否");
  std::int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  services->GetReceiptNoSetting("销售订单", buffer, buffer, buffer, buffer, c1, c2, c3, c4);
  EXPECT_EQ(c1, 2);
  services->SetReceiptNoSetting("销售订单", "SO", "yyyymm", "4", "1");

  // Compares the whole log at once, so a missing, doubled, reordered or wrongly filled call fails
  // the test.
  EXPECT_EQ(calls,
            (Strings{"GetConnection ", "GetConnection 任何名字", "RegisterMenuItem 客户 app://Customer",
                     "HelpDemo 客户", "GetGlobalRecordset 客户", "UpdateGlobalDataset 客户 全部 select 1",
                     "UpdateGlobalDatasetByFilter 客户 全部 bShare=1", "LocateGlobalDataset 客户 12",
                     "SetOptionValue CustomMenu 是", "OpenVisitedHistory 客户 2", "GlobalRSUpdateTreeViews 客户 node",
                     "RegisterObserver 客户 observer", "notified", "UnRegisterObserver 客户 observer",
                     "GetOptionValueEx 001 CustomMenu", "SetOptionValueEx 001 CustomMenu 否",
                     "GetReceiptNoSetting 销售订单", "SetReceiptNoSetting 销售订单 SO yyyymm 4 1"}));

  // Neither name is registered in this registry; the answer comes from the rights callback alone.
  EXPECT_TRUE(services->CheckFunctionName("客户管理.客户"));
  EXPECT_FALSE(services->CheckFunctionName("系统管理.用户"));

  // Text answers under the caller-capacity rule: never past the buffer, the full length back.
  struct Case {
    const char* name;
    std::int32_t capacity;
    const char* text;
    std::int32_t len;
  };
  // Lengths are UTF-8 bytes without the terminator: 选项Title is 3 + 3 + 5 = 11. With a capacity of
  // 5, four bytes remain for text; 选 takes three, and 项 would be cut in half, so it is dropped
  // whole. The length still comes back as 11, which tells the caller how much room is needed.
  const Case cases[] = {
      {"option", 32, "选项Title", 11},
      {"option, short buffer", 5, "选", 11},
      {"receipt", 32, "SO-202401-0001", 14},
      {"ime", 32, "搜狗拼音", 12},
  };
  for (const Case& c : cases) {
    char out[32];
    // Capacity on the way in and full length on the way out, so it must be set anew for each case.
    std::int32_t len = c.capacity;
    const std::string name = c.name;
    // The start of the case name selects the call, so both option rows go to GetOptionValue.
    bool answered = name.starts_with("option")    ? services->GetOptionValue("Title", out, len)
                    : name.starts_with("receipt") ? services->GetReceiptNo("SO", out, len)
                                                  : services->GetImeName(out, len);
    EXPECT_TRUE(answered) << c.name;
    EXPECT_STREQ(out, c.text) << c.name;
    EXPECT_EQ(len, c.len) << c.name;
  }
}

TEST_F(HostServicesTest, LinkOperationsThroughTheInterface) {
  TCRMFunctions registry;
  IServicesInterface* services = &registry;
  std::vector<std::string> opened;
  // Records only the parameter text, which is enough to see what a link passed on.
  TCRMFunctions::SetDLLClassExecuteProc(
      [&](TObject*, TClass, TObject*, const std::string& params) { opened.push_back(params); });
  ASSERT_TRUE(services->RegisterDLLClass("客户管理.客户", &QObject::staticMetaObject, nullptr));
  // The AppLink attribute is what makes a function linkable. 联系人 below is registered without one
  // and therefore does not appear in the list of links.
  services->RegisterFunctionAttr("客户管理.客户", "AppLink", "Customer");
  services->RegisterDLLClass("客户管理.联系人", &QObject::staticMetaObject, nullptr);

  char buffer[64];
  std::int32_t len = sizeof buffer;
  services->GetAppLinkFormat("客户管理.客户", buffer, len);
  EXPECT_STREQ(buffer, "<a href= app://CUSTOMER>客户管理.客户</a>");
  EXPECT_EQ(len, 47);
  // Ten bytes hold nine characters and the terminator, so the text stops after "<a href= ", while
  // the full 47 is still reported.
  len = 10;
  services->GetAppLinkFormat("客户管理.客户", buffer, len);
  EXPECT_STREQ(buffer, "<a href= ");
  EXPECT_EQ(len, 47);

  // The old entry shows that the list is replaced and not appended to.
  TStringList links{"old"};
  services->GetAllAppLinks(links);
  EXPECT_EQ(links.strings(), std::vector<std::string>{"客户管理.客户"});

  // Both ways of navigating end in the same execute callback. Scheme and link name are matched in
  // any case, and the callback gets just the part after the question mark.
  services->GetAppNavigateProc()(nullptr, "app://Customer?ID=1");
  services->WGC_Navigate(nullptr, "APP://customer?ID=2");
  EXPECT_EQ(opened, (std::vector<std::string>{"ID=1", "ID=2"}));
  EXPECT_TRUE(services->UnRegisterFunction("客户管理.客户"));
  // The first call already removed the function, so a second removal reports false.
  EXPECT_FALSE(services->UnRegisterFunction("客户管理.客户"));

  InterfacePtr<IExpress> express;
  services->GetExpressObject(express);
  // The interface hands out the shared expression instance, not one of its own.
  EXPECT_EQ(express, static_cast<IExpress*>(TExpression::GetInstance()));
}

TEST_F(HostServicesTest, TheUsersContextAnswersThroughGuardedCalls) {
  TCRMFunctions registry;
  IServicesInterface* services = &registry;
  // Just a distinct address to pass through and compare; it must never be used as a dataset.
  auto* dataset = reinterpret_cast<TDataSet*>(&registry);

  // Without the user's context every answer is empty.
  QString text = "x";
  EXPECT_EQ(services->GetSystemVariable("Year", text), S_OK);
  EXPECT_EQ(text, "");
  EXPECT_EQ(services->SetSystemVariable("Year", "2024"), S_OK);
  // A failed registration leaves the name alone, whereas the variable lookup above clears its
  // text. The HRESULT is S_OK in both cases, so only ok tells the caller that nothing was
  // registered.
  QString name = "unchanged";
  bool ok = true;
  EXPECT_EQ(services->RegisterDataset(dataset, name, ok), S_OK);
  EXPECT_FALSE(ok);
  EXPECT_EQ(name, "unchanged");
  EXPECT_EQ(services->UnRegisterDataset("1", ok), S_OK);
  EXPECT_FALSE(ok);
  // Preset to a non-null pointer to show that a lookup without a result writes null.
  TDataSet* found = dataset;
  EXPECT_EQ(services->GetDataset("1", found), S_OK);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(services->GetUserProperties("Mobile"), "");

  std::map<QString, QString> variables;
  std::map<QString, TDataSet*> published;
  TCRMFunctions::HostContext context;
  context.GetVariables = [&](const QString& n) { return variables[n]; };
  context.SetVariables = [&](const QString& n, const QString& v) { variables[n] = v; };
  context.RegisterDataset = [&](TDataSet* d, QString& n) {
    // Numbers from the current size, which is enough for the single dataset published here and
    // gives "1".
    n = QString::number(published.size() + 1);
    published[n] = d;
    return true;
  };
  context.UnRegisterDataset = [&](const QString& n) { return published.erase(n) > 0; };
  context.GetDataset = [&](const QString& n) { return published.count(n) ? published[n] : nullptr; };
  context.GetUserProperties = [](const QString& n) { return n == "Mobile" ? QString("13800000000") : QString(); };
  TCRMFunctions::SetHostContext(context);

  EXPECT_EQ(services->SetSystemVariable("Year", "2024"), S_OK);
  EXPECT_EQ(services->GetSystemVariable("Year", text), S_OK);
  EXPECT_EQ(text, "2024");
  EXPECT_EQ(services->RegisterDataset(dataset, name, ok), S_OK);
  EXPECT_TRUE(ok);
  EXPECT_EQ(name, "1");
  EXPECT_EQ(services->GetDataset("1", found), S_OK);
  EXPECT_EQ(found, dataset);
  EXPECT_EQ(services->UnRegisterDataset("1", ok), S_OK);
  EXPECT_TRUE(ok);
  EXPECT_EQ(services->GetUserProperties("Mobile"), "13800000000");

  // A failure inside the context reaches the caller with its message; the property lookup
  // swallows its own.
  auto fail = [](auto&&...) -> bool { throw std::runtime_error("用户信息不可用"); };
  context.GetVariables = [](const QString&) -> QString { throw std::runtime_error("用户信息不可用"); };
  context.SetVariables = [](const QString&, const QString&) { throw std::runtime_error("用户信息不可用"); };
  context.RegisterDataset = fail;
  context.UnRegisterDataset = fail;
  context.GetDataset = [](const QString&) -> TDataSet* { throw std::runtime_error("用户信息不可用"); };
  context.GetUserProperties = [](const QString&) -> QString { throw std::runtime_error("用户信息不可用"); };
  TCRMFunctions::SetHostContext(context);

  // Every operation here must turn the exception into a failing HRESULT, as no exception may leave
  // the interface call itself.
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> guarded = {
      {"GetSystemVariable", [&] { return services->GetSystemVariable("Year", text); }},
      {"SetSystemVariable", [&] { return services->SetSystemVariable("Year", "2025"); }},
      {"RegisterDataset", [&] { return services->RegisterDataset(dataset, name, ok); }},
      {"UnRegisterDataset", [&] { return services->UnRegisterDataset("1", ok); }},
      {"GetDataset", [&] { return services->GetDataset("1", found); }},
  };
  for (const auto& [operation, call] : guarded) {
    const HRESULT hr = call();
    EXPECT_FALSE(Succeeded(hr)) << operation;
    try {
      // Turns the failing code back into an exception on the caller's side, with the original
      // message. Each result is checked before the next operation runs.
      GuardedCheck(hr);
      ADD_FAILURE() << operation << ": no failure reached the caller";
    } catch (const EGuardedCallError& e) {
      EXPECT_STREQ(e.what(), "用户信息不可用") << operation;
    }
  }
  // This call returns its text directly and has no HRESULT to carry an error, so a failure looks
  // the same as a missing property.
  EXPECT_EQ(services->GetUserProperties("Mobile"), "");
}

TEST_F(HostServicesTest, CloseFormWritesItsRowAndClosesTheForm) {
  RecordingConnection connection;
  TCRMFunctions::HostContext context;
  context.UserName = [] { return std::string("admin"); };
  TCRMFunctions::SetHostContext(context);
  TRegistrySettings logging;
  // Switches on the log rows; the registry with default settings at the end of the test writes
  // none.
  logging.Log = true;
  TCRMFunctions registry(logging);
  IServicesInterface* services = &registry;
  const std::string computer = QSysInfo::machineHostName().toStdString();
  // The apostrophe is there to see that the caption is escaped before it goes into the SQL text.
  const std::string caption = "O'Brien的客户";

  // A local object that is shown again after each close, so closing may hide it but must not
  // delete it.
  QWidget form;
  form.setWindowTitle(QString::fromStdString(caption));
  form.show();
  EXPECT_TRUE(services->CloseForm(&form));  // no connection yet: no row, no error
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(connection.statements.empty());

  // Installed after the registry was created and used from the next close on, so the slot is read
  // at the time of the call.
  TCRMFunctions::SetGetConnectionProc([&](const char*) { return InterfacePtr<IConnection>(&connection); });
  form.show();
  EXPECT_TRUE(services->CloseForm(&form));
  EXPECT_FALSE(form.isVisible());
  // Stops the test on a wrong count, because the next lines index the first element.
  ASSERT_EQ(connection.statements.size(), 1u);
  EXPECT_EQ(connection.statements[0],
            TLogManage::InsertStatement(caption, "关闭", computer, TLogManage::NameToIP(computer), "admin", "", ""));
  // The expected text above comes from InsertStatement itself and would share any quoting error,
  // so the doubled apostrophe is checked on its own.
  EXPECT_NE(connection.statements[0].find("'O''Brien的客户'"), std::string::npos);

  // The shell's own closing decides.
  std::vector<TForm*> asked;
  TCRMFunctions::SetCloseFormProc([&](TForm* f) {
    asked.push_back(f);
    // Refusing here keeps the form open and makes CloseForm return false.
    return false;
  });
  form.show();
  EXPECT_FALSE(services->CloseForm(&form));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(asked, std::vector<TForm*>{&form});
  // The row is written even though the closing was refused, so the count rises from 1 to 2.
  EXPECT_EQ(connection.statements.size(), 2u);

  EXPECT_FALSE(services->CloseForm(nullptr));

  // Without LOG no row.
  TCRMFunctions quiet;
  static_cast<IServicesInterface&>(quiet).CloseForm(&form);
  // Still 2, which also shows that the call with a null form added no row.
  EXPECT_EQ(connection.statements.size(), 2u);
}

}  // namespace

#include "tst_hostservices.moc"
