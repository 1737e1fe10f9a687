/*
 * Opens functions of the registry by name and by app link, and follows each opening to its MDI
 * window, modal run, page or refusal. The forms write their calls into the shared Journal(), the
 * connection records the log's SQL, and messages collects what the user would be told, so tests
 * compare the order of steps and not just the end state. Knobs decides how the forms answer.
 * OpeningTest resets this shared state before a test; loops over the host and plug-in kinds clear
 * the records and windows themselves between rounds.
 */
#include "zaru/core/functionkinds.h"

#include "zaru/core/advtabsheet.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/interfaces/clientinterface.h"
#include "zaru/core/operationlog.h"
#include "zaru/core/tests/recordingconnection.h"
#include "zaru/core/tests/registrytesting.h"
#include "zaru/core/tests/testapp.h"
#include "tests/support/windowinput.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSysInfo>
#include <QTabWidget>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// How the test forms answer, set per test.
struct Knobs {
  // Static, because the registry builds the forms itself and a test has no instance to set up
  // before ApplinkInit runs.
  static inline bool handled = true;
  static inline bool canLoad = true;
  static inline bool failInit = false;
  static void Reset() { handled = canLoad = true, failInit = false; }
};

// Forms and objects of this file do not count references: their owners free them.
#define NOT_COUNTED                                       \
  std::int32_t _AddRef() noexcept override { return -1; } \
  std::int32_t _Release() noexcept override { return -1; }

class CustomerForm : public QWidget, public ICRMApplink, public IFunctionExecute {
  Q_OBJECT
 public:
  Q_INVOKABLE CustomerForm() {
    // Instances ask for the same object name, so a second one alive at the same time is renamed to
    // fmCustomer_1.
    setObjectName("fmCustomer");
    setWindowTitle("客户");
    // Gives the dialect test a child text to translate.
    new QLabel("客户", this);
  }
  ~CustomerForm() override { Journal().push_back("freed CustomerForm"); }
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<ICRMApplink, IFunctionExecute>(this, iid, obj);
  }
  NOT_COUNTED
  void ApplinkInit(TObject*, const char* Params, bool& Handled) override {
    // Recorded before the throw, so a failed initialisation still shows in the journal.
    Journal().push_back(std::string("ApplinkInit ") + Params);
    if (Knobs::failInit) throw std::runtime_error("参数错误");
    Handled = Knobs::handled;
  }
  void BeforeExecute(const std::string& FunctionName) override { Journal().push_back("BeforeExecute " + FunctionName); }
  void AfterExecute(const std::string& FunctionName) override { Journal().push_back("AfterExecute " + FunctionName); }
};

// An MDI form with a page on the host page control.
class PagedForm : public QWidget, public IPagedForm {
  Q_OBJECT
 public:
  Q_INVOKABLE PagedForm() { setWindowTitle("分页"); }
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<IPagedForm>(this, iid, obj);
  }
  NOT_COUNTED
  void SetTabSheet(TTabSheet* Sheet) override { sheet = Sheet; }
  TTabSheet* GetTabSheet() override { return sheet; }
  void Reserved3(std::int32_t, std::int32_t) override {}
  void Reserved4() override {}
  void Reserved5() override {}
  void Reserved6() override {}
  void Reserved7() override {}
  void Reserved8() override {}
  void Reserved9() override {}
  // A guarded pointer: it turns null if the page is destroyed before the form.
  QPointer<QWidget> sheet;
};

// Records CanLoad and ApplinkInit separately, because their order is what sets the plug-in and
// host modal kinds apart.
class OrderDialog : public QWidget, public ICRMApplink, public ICRMModalFormCanLoad {
  Q_OBJECT
 public:
  Q_INVOKABLE OrderDialog() { setWindowTitle("订单"); }
  ~OrderDialog() override { Journal().push_back("freed OrderDialog"); }
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<ICRMApplink, ICRMModalFormCanLoad>(this, iid, obj);
  }
  NOT_COUNTED
  void ApplinkInit(TObject*, const char* Params, bool& Handled) override {
    Journal().push_back(std::string("ApplinkInit ") + Params);
    Handled = Knobs::handled;
  }
  bool CanLoad() override {
    Journal().push_back("CanLoad");
    return Knobs::canLoad;
  }
};

// A host tab-sheet form lending its content to the page.
class ContentForm : public QWidget, public ICRMApplink, public ICRMTabSheet {
  Q_OBJECT
 public:
  Q_INVOKABLE ContentForm() {
    setWindowTitle("看板");
    content = new QLabel("内容", this);
  }
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<ICRMApplink, ICRMTabSheet>(this, iid, obj);
  }
  NOT_COUNTED
  void ApplinkInit(TObject*, const char* Params, bool&) override {
    Journal().push_back(std::string("ApplinkInit ") + Params);
  }
  // The page takes this label over as its own child. The member still points at it, which lets the
  // test check the new parent.
  TControl* GetControl() override { return content; }
  QLabel* content;
};

// A plug-in page's form as the plug-in keeps it on the page.
class PlugInPageForm : public QWidget, public TWGCTabSheetInterface {
  Q_OBJECT
 public:
  // Not invokable, unlike the other forms here. The test makes this form itself and its page
  // procedure puts it on a page, so the registry has no need to build one.
  PlugInPageForm() { part = new QObject(this); }
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<TWGCTabSheetInterface>(this, iid, obj);
  }
  NOT_COUNTED
  void ApplinkInit(TObject*, const char*, bool&) override {}
  TComponent* GetTabComponent() override { return part; }
  void Reserved3() override {}
  void Reserved4() override {}
  void Reserved5() override {}
  QObject* part;
};

// Releasing its interface does not free it, so the entry in the destructor shows that the registry
// deletes the object after the link has been handled.
class LinkAction : public QObject, public ICRMApplink {
  Q_OBJECT
 public:
  Q_INVOKABLE LinkAction() = default;
  ~LinkAction() override { Journal().push_back("freed LinkAction"); }
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<ICRMApplink>(this, iid, obj);
  }
  NOT_COUNTED
  void ApplinkInit(TObject*, const char* Params, bool&) override {
    Journal().push_back(std::string("ApplinkInit ") + Params);
  }
};

// Lives by reference counting; the parameters "keep" make it hold on to itself elsewhere.
class CountedAction : public QObject, public IExecuteObject {
  Q_OBJECT
 public:
  Q_INVOKABLE CountedAction() = default;
  ~CountedAction() override { Journal().push_back("freed CountedAction"); }
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<IExecuteObject>(this, iid, obj);
  }
  std::int32_t _AddRef() noexcept override { return ++refs; }
  std::int32_t _Release() noexcept override {
    if (--refs > 0) return refs;
    // The members are gone after this, so the zero is returned as a constant and not read from
    // refs.
    delete this;
    return 0;
  }
  void ApplinkInit(TObject*, const char* Params, bool&) override {
    Journal().push_back(std::string("ApplinkInit ") + Params);
    // Takes a reference that outlasts the opening. When the registry lets go of its own, the count
    // stays at 1 and the object lives until Kept() is reset.
    if (std::string(Params) == "keep") Kept() = InterfacePtr<IExecuteObject>(this);
  }
  void Execute() override {}
  static InterfacePtr<IExecuteObject>& Kept() {
    static InterfacePtr<IExecuteObject> kept;
    return kept;
  }
  // Starts at zero, so the first holder brings it to 1 and the last release deletes the object.
  std::int32_t refs = 0;
};

namespace {

using Strings = std::vector<std::string>;

// Builds the expected log statement with the log's own function and this machine's name and
// address, so the comparison does not depend on where the test runs. The user is the one SetUp
// puts into the host context.
std::string Row(const std::string& caption, const std::string& operation, const std::string& function,
                const std::string& link) {
  const std::string computer = QSysInfo::machineHostName().toStdString();
  return TLogManage::InsertStatement(caption, operation, computer, TLogManage::NameToIP(computer), "admin", function,
                                     link);
}

TRegistrySettings Logging() {
  TRegistrySettings settings;
  settings.Log = true;
  return settings;
}

class OpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    // The registry's host functions are set through static members, so what one test installs
    // would otherwise still be in place in the next.
    ClearRegistrySlots();
    Journal().clear();
    Knobs::Reset();
    area = std::make_unique<QMdiArea>();
    area->resize(1000, 700);
    area->show();
    SetMdiChildHook(MdiAreaHook(area.get()));
    // Takes the place of the modal loop: it notes the caption and returns at once, so no timer is
    // needed to close the form.
    SetModalHook([](TForm* form) { Journal().push_back("modal " + form->windowTitle().toStdString()); });
    SetMessageDialogHook([this](const TMessageDialogRequest& r) {
      messages.push_back(r.Msg);
      return mrOk;
    });
    // Grants all rights; the tests about rights and plug-in classes put their own check in its
    // place.
    TCRMFunctions::SetCheckRightsFunc([](const std::string&) { return true; });
    TCRMFunctions::SetGetConnectionProc([this](const char*) { return InterfacePtr<IConnection>(&connection); });
    TCRMFunctions::HostContext context;
    context.UserName = [] { return std::string("admin"); };
    TCRMFunctions::SetHostContext(context);
  }
  void TearDown() override {
    ClearRegistrySlots();
    // Normally empty by now. If a test stopped early, the kept object would otherwise live on and
    // write its journal entry during a later test.
    CountedAction::Kept().reset();
    area.reset();
    // Comes after the area is gone, so that forms waiting for deletion are freed here and not in
    // the next test.
    ProcessDeferredDeletes();
  }

  // Joins the caption of an entry and the link stored with it, as in
  // "客户|CUSTOMER?ID=12&Action=EDIT". The cast throws if an entry holds something other than a
  // TCommandHistory.
  Strings HistoryLinks(const TCRMFunctions& registry) const {
    Strings out;
    const TStringList& history = registry.GetCommandHistories();
    for (std::size_t i = 0; i < history.count(); ++i)
      out.push_back(history[i] + "|" + std::any_cast<const TCommandHistory&>(history.objectAt(i)).Link);
    return out;
  }

  std::unique_ptr<QMdiArea> area;
  RecordingConnection connection;
  Strings messages;
};

// Log rows and refusals carry this full name, while the caption in the log and the history is just
// 客户.
const char* const kCustomer = "客户管理.客户";

struct MdiKind {
  const char* name;
  bool plugIn;
};
const MdiKind kMdiKinds[] = {{"host MDI form", false}, {"plug-in MDI form", true}};

// Registers one form class as either kind with the same link name and default parameters, so that
// a test can hold both kinds to the same expectations and spell out where they differ.
void RegisterMdi(TCRMFunctions& registry, const MdiKind& kind, const std::string& name, TClass cls) {
  if (kind.plugIn)
    registry.RegisterDLLMDIForm(name.c_str(), cls, nullptr);
  else
    registry.RegisterFunction(name, cls, "");
  registry.RegisterFunctionAttribute(name, "AppLink", "Customer");
  // The form receives these parameters in capitals, as ACTION=BROWSE. Parameters given in a link
  // keep their letter case.
  registry.RegisterFunctionAttribute(name, "DefaultAppLink", "Action=Browse");
}

TEST_F(OpeningTest, AnMdiFunctionOpenedTwiceKeepsOneForm) {
  for (const MdiKind& kind : kMdiKinds) {
    Journal().clear();
    connection.statements.clear();
    TCRMFunctions registry(Logging());
    RegisterMdi(registry, kind, kCustomer, &CustomerForm::staticMetaObject);
    QObject sender;

    ASSERT_TRUE(registry.CallFunction(kCustomer)) << kind.name;
    QWidget* form = registry.GetActiveForm(kCustomer);
    ASSERT_NE(form, nullptr) << kind.name;
    // The link name is written in small letters here and still finds "Customer". The opening must
    // take up the form from the call above and hand it the new parameters.
    registry.Navigate(&sender, "app://customer?ID=12&Action=EDIT");

    EXPECT_EQ(registry.GetActiveForm(kCustomer), form) << kind.name;
    ASSERT_EQ(area->subWindowList().size(), 1) << kind.name;
    EXPECT_EQ(area->activeSubWindow()->widget(), form) << kind.name;
    EXPECT_TRUE(area->activeSubWindow()->isMaximized()) << kind.name;
    // BeforeExecute and AfterExecute surround the call by name only; the link adds a bare
    // ApplinkInit.
    EXPECT_EQ(Journal(), (Strings{"BeforeExecute 客户管理.客户", "ApplinkInit ACTION=BROWSE",
                                  "AfterExecute 客户管理.客户", "ApplinkInit ID=12&Action=EDIT"}))
        << kind.name;
    // Two openings leave one entry, holding the parameters of the later one. The link name is in
    // capitals while the parameters are as given.
    EXPECT_EQ(HistoryLinks(registry), Strings{"客户|CUSTOMER?ID=12&Action=EDIT"}) << kind.name;
    // The plug-in kind logs its DefaultAppLink for link openings too.
    const std::string linkLogged = kind.plugIn ? "ACTION=BROWSE" : "ID=12&Action=EDIT";
    EXPECT_EQ(connection.statements,
              (Strings{Row("客户", "打开", kCustomer, "ACTION=BROWSE"), Row("客户", "打开", kCustomer, linkLogged)}))
        << kind.name;
    // Both kinds share one area, so the windows of this round must be gone before the next round
    // counts its own.
    area->closeAllSubWindows();
    ProcessDeferredDeletes();
  }
}

// The opening lets pending events run once the form is made. A quick second click on the button
// that opened the function, pending by then, is dropped there: let through, it would open the
// function again inside the first opening.
TEST_F(OpeningTest, ASecondClickPendingWhileTheFunctionOpensIsDropped) {
  for (const MdiKind& kind : kMdiKinds) {
    Journal().clear();
    TCRMFunctions registry;
    RegisterMdi(registry, kind, kCustomer, &CustomerForm::staticMetaObject);
    QWidget bar;
    auto* button = new QPushButton("客户", &bar);
    QObject::connect(button, &QPushButton::clicked, [&] { registry.CallFunction(kCustomer); });
    bar.show();
    // The clicks go through the window, so the bar has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    // Queued ahead of the direct click below, so it is already waiting when that click starts the
    // opening.
    tarvix::test::queueInput([&] { tarvix::test::clickThroughWindow(button); });
    tarvix::test::clickThroughWindow(button);
    // Delivers what may still be queued. A second click that was merely delayed, and not dropped,
    // would show up as further journal entries.
    QCoreApplication::processEvents();
    EXPECT_EQ(Journal(), (Strings{"BeforeExecute 客户管理.客户", "ApplinkInit ACTION=BROWSE",
                                  "AfterExecute 客户管理.客户"}))
        << kind.name;
    EXPECT_EQ(area->subWindowList().size(), 1) << kind.name;

    // A click once it is open takes it up again.
    tarvix::test::clickThroughWindow(button);
    // Three entries from the first opening and three from this one.
    EXPECT_EQ(Journal().size(), 6u) << kind.name;
    area->closeAllSubWindows();
    ProcessDeferredDeletes();
  }
}

TEST_F(OpeningTest, HandledFalseClosesTheFormWithoutHistory) {
  for (const MdiKind& kind : kMdiKinds) {
    Journal().clear();
    connection.statements.clear();
    TCRMFunctions registry(Logging());
    RegisterMdi(registry, kind, kCustomer, &CustomerForm::staticMetaObject);

    Knobs::handled = false;
    registry.AppNavigate(nullptr, "app://Customer?ID=1");
    ProcessDeferredDeletes();
    EXPECT_EQ(registry.GetActiveForm(kCustomer), nullptr) << kind.name;
    EXPECT_TRUE(area->subWindowList().isEmpty()) << kind.name;
    // The form has to be built before it can decline, so it appears in the journal once and is
    // then freed.
    EXPECT_EQ(Journal(), (Strings{"ApplinkInit ID=1", "freed CustomerForm"})) << kind.name;
    EXPECT_TRUE(HistoryLinks(registry).empty()) << kind.name;
    // The plug-in kind logs the opening, with its default parameters, even though the form
    // declined. The host kind leaves no row.
    EXPECT_EQ(connection.statements, kind.plugIn ? Strings{Row("客户", "打开", kCustomer, "ACTION=BROWSE")} : Strings{})
        << kind.name;

    // The freed form is built anew.
    Knobs::handled = true;
    registry.AppNavigate(nullptr, "app://Customer?ID=2");
    EXPECT_NE(registry.GetActiveForm(kCustomer), nullptr) << kind.name;
    EXPECT_EQ(area->subWindowList().size(), 1) << kind.name;
    area->closeAllSubWindows();
    ProcessDeferredDeletes();
  }
}

TEST_F(OpeningTest, AFailingInitialisationStillShowsTheForm) {
  for (const MdiKind& kind : kMdiKinds) {
    connection.statements.clear();
    TCRMFunctions registry(Logging());
    RegisterMdi(registry, kind, kCustomer, &CustomerForm::staticMetaObject);
    Knobs::failInit = true;
    // The error from ApplinkInit must stay inside the registry: the caller sees no exception and
    // the user still gets the window.
    EXPECT_NO_THROW(registry.AppNavigate(nullptr, "app://Customer?ID=1")) << kind.name;
    // Meets the form left by the failed link opening and fails again, so there must still be one
    // window afterwards.
    EXPECT_NO_THROW(registry.CallFunction(kCustomer)) << kind.name;
    EXPECT_EQ(area->subWindowList().size(), 1) << kind.name;
    EXPECT_TRUE(registry.GetActiveForm(kCustomer)->isVisible()) << kind.name;
    EXPECT_TRUE(HistoryLinks(registry).empty()) << kind.name;
    // Of the two failed openings the plug-in kind logs one and the host kind none.
    EXPECT_EQ(connection.statements.size(), kind.plugIn ? 1u : 0u) << kind.name;
    area->closeAllSubWindows();
    ProcessDeferredDeletes();
  }
}

TEST_F(OpeningTest, FunctionsOfOneClassKeepTheirOwnForms) {
  TCRMFunctions registry;
  // The three functions share a class and therefore the object name fmCustomer, so neither is
  // enough to tell whose form it is.
  for (const char* name : {"甲", "乙", "丙"}) registry.RegisterFunction(name, &CustomerForm::staticMetaObject, "");
  registry.CallFunction("甲");
  registry.CallFunction("乙");
  QWidget* first = registry.GetActiveForm("甲");
  QWidget* second = registry.GetActiveForm("乙");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->objectName(), "fmCustomer");
  EXPECT_EQ(second->objectName(), "fmCustomer_1");
  registry.CallFunction("甲");
  EXPECT_EQ(registry.GetActiveForm("甲"), first);
  EXPECT_EQ(area->subWindowList().size(), 2);

  // 丙 takes the name 甲's freed form had; 甲 must not take 丙's form for its own.
  CloseFormWindow(first);
  ProcessDeferredDeletes();
  EXPECT_EQ(registry.GetActiveForm("甲"), nullptr);
  registry.CallFunction("丙");
  QWidget* third = registry.GetActiveForm("丙");
  EXPECT_EQ(third->objectName(), "fmCustomer");
  registry.CallFunction("甲");
  EXPECT_NE(registry.GetActiveForm("甲"), third);
  EXPECT_EQ(registry.GetActiveForm("丙"), third);
  // The forms of 乙 and 丙 and the new one of 甲; the closed one no longer counts.
  EXPECT_EQ(area->subWindowList().size(), 3);
}

TEST_F(OpeningTest, ModalFormsShowOnlyWhenTheyCanLoad) {
  struct Case {
    const char* name;
    bool plugIn;
    bool byLink;
    Strings journal;
    std::size_t history;
  };
  // The last column counts history entries. The host kind leaves one even when CanLoad then
  // refuses the link opening, whereas a refused plug-in opening leaves none. The host's menu
  // opening shows the form although canLoad is false.
  const Case cases[] = {
      {"plug-in, link", true, true, {"CanLoad", "freed OrderDialog"}, 0},
      {"plug-in, menu", true, false, {"CanLoad", "freed OrderDialog"}, 0},
      // The host kind initialises first and asks only when opened from a link.
      {"host, link", false, true, {"ApplinkInit ID=5", "CanLoad", "freed OrderDialog"}, 1},
      {"host, menu", false, false, {"ApplinkInit NEW=1", "modal 订单", "freed OrderDialog"}, 1},
  };
  for (const Case& c : cases) {
    Journal().clear();
    Knobs::canLoad = false;
    TCRMFunctions registry;
    if (c.plugIn)
      registry.RegisterDLLModalForm("订单", &OrderDialog::staticMetaObject, nullptr);
    else
      registry.RegisterModalForm("订单", &OrderDialog::staticMetaObject, "");
    registry.RegisterFunctionAttribute("订单", "AppLink", "Order");
    registry.RegisterFunctionAttribute("订单", "DefaultAppLink", "New=1");
    if (c.byLink)
      registry.AppNavigate(nullptr, "app://Order?ID=5");
    else
      registry.CallFunction("订单");
    EXPECT_EQ(Journal(), c.journal) << c.name;
    EXPECT_EQ(registry.GetCommandHistories().count(), c.history) << c.name;
  }
}

TEST_F(OpeningTest, AModalOpeningLogsOpenAndCloseUnderTheCaptionItOpenedWith) {
  // The form changes its caption while it is up.
  SetModalHook([](TForm* form) {
    Journal().push_back("modal " + form->windowTitle().toStdString());
    // Happens before the close row is written. A row built from the title at that moment would
    // read "订单 - 已保存".
    form->setWindowTitle("订单 - 已保存");
  });
  for (bool plugIn : {true, false}) {
    Journal().clear();
    connection.statements.clear();
    TCRMFunctions registry(Logging());
    if (plugIn)
      registry.RegisterDLLModalForm("销售.订单", &OrderDialog::staticMetaObject, nullptr);
    else
      registry.RegisterModalForm("销售.订单", &OrderDialog::staticMetaObject, "");
    registry.RegisterFunctionAttribute("销售.订单", "AppLink", "Order");
    registry.RegisterFunctionAttribute("销售.订单", "DefaultAppLink", "New=1");
    registry.AppNavigate(nullptr, "app://Order?ID=5");
    registry.CallFunction("销售.订单");
    // The plug-in kind asks CanLoad ahead of ApplinkInit in both openings. The host kind asks
    // after it, and not at all for the call by name.
    const Strings journal = plugIn ? Strings{"CanLoad", "ApplinkInit ID=5",  "modal 订单", "freed OrderDialog",
                                             "CanLoad", "ApplinkInit NEW=1", "modal 订单", "freed OrderDialog"}
                                   : Strings{"ApplinkInit ID=5",  "CanLoad",    "modal 订单",       "freed OrderDialog",
                                             "ApplinkInit NEW=1", "modal 订单", "freed OrderDialog"};
    EXPECT_EQ(Journal(), journal) << plugIn;
    // Open and close rows come in pairs with the same caption and link, and both kinds must give
    // the same four. Unlike the plug-in MDI kind, the plug-in modal kind logs the link's own
    // parameters.
    EXPECT_EQ(connection.statements,
              (Strings{Row("订单", "打开", "销售.订单", "ID=5"), Row("订单", "关闭", "销售.订单", "ID=5"),
                       Row("订单", "打开", "销售.订单", "NEW=1"), Row("订单", "关闭", "销售.订单", "NEW=1")}))
        << plugIn;
    // Both openings share one entry, which ends up with the parameters of the second.
    EXPECT_EQ(HistoryLinks(registry), Strings{"订单|ORDER?NEW=1"}) << plugIn;
  }
}

TEST_F(OpeningTest, AModalFormThatDeclinesIsNotShown) {
  Knobs::handled = false;
  TCRMFunctions registry(Logging());
  registry.RegisterDLLModalForm("订单", &OrderDialog::staticMetaObject, nullptr);
  registry.RegisterFunctionAttribute("订单", "AppLink", "Order");
  registry.AppNavigate(nullptr, "app://Order?ID=5");
  // No DefaultAppLink is registered here, so the form gets empty parameters; that is the trailing
  // space in the last "ApplinkInit " below.
  registry.CallFunction("订单");
  EXPECT_EQ(Journal(), (Strings{"CanLoad", "ApplinkInit ID=5", "freed OrderDialog", "CanLoad", "ApplinkInit ",
                                "freed OrderDialog"}));
  // The log is on, yet a form that declines leaves neither an open nor a close row.
  EXPECT_TRUE(connection.statements.empty());
}

TEST_F(OpeningTest, APlugInClassLivesByItsReferences) {
  TCRMFunctions::SetCheckRightsFunc({});  // classes open without rights
  TCRMFunctions registry(Logging());
  registry.RegisterDLLClass("动作", &LinkAction::staticMetaObject, nullptr);
  registry.RegisterFunctionAttribute("动作", "AppLink", "Act");
  registry.RegisterDLLClass("计数动作", &CountedAction::staticMetaObject, nullptr);
  registry.RegisterFunctionAttribute("计数动作", "AppLink", "Counted");

  struct Case {
    const char* url;
    Strings journal;
  };
  // The first object is deleted by the registry and the second by its last release. In the third
  // case the journal holds no "freed" entry, because Kept() still has a reference.
  const Case cases[] = {
      {"app://Act?a=1", {"ApplinkInit a=1", "freed LinkAction"}},
      {"app://Counted?a=1", {"ApplinkInit a=1", "freed CountedAction"}},
      {"app://Counted?keep", {"ApplinkInit keep"}},
  };
  for (const Case& c : cases) {
    Journal().clear();
    registry.AppNavigate(nullptr, c.url);
    EXPECT_EQ(Journal(), c.journal) << c.url;
  }
  // Leaves just the entry that the reset on the next line causes, which proves that Kept() held
  // the last reference.
  Journal().clear();
  CountedAction::Kept().reset();
  EXPECT_EQ(Journal(), Strings{"freed CountedAction"});
  // Opening a class leaves no trace in the history, nor in the log although it is switched on, and
  // the missing rights function brings up no message.
  EXPECT_TRUE(HistoryLinks(registry).empty());
  EXPECT_TRUE(connection.statements.empty());
  EXPECT_TRUE(messages.empty());

  // A try block rather than EXPECT_THROW, because the text of the message is checked as well.
  // ADD_FAILURE catches the case where nothing is thrown.
  try {
    registry.CallFunction("动作");
    ADD_FAILURE() << "a class opened without a link";
  } catch (const ECRMFunctionError& e) {
    EXPECT_STREQ(e.what(), "“动作”只能通过链接打开");
  }
}

TEST_F(OpeningTest, WithoutRightsNothingOpens) {
  struct Case {
    const char* name;
    // The kinds are registered through different methods, so a case brings its own registration.
    std::function<void(TCRMFunctions&)> add;
    bool byLink;
  };
  const Case cases[] = {
      {"host MDI, menu", [](TCRMFunctions& r) { r.RegisterFunction(kCustomer, &CustomerForm::staticMetaObject, ""); },
       false},
      {"host MDI, link", [](TCRMFunctions& r) { r.RegisterFunction(kCustomer, &CustomerForm::staticMetaObject, ""); },
       true},
      {"host modal", [](TCRMFunctions& r) { r.RegisterModalForm(kCustomer, &OrderDialog::staticMetaObject, ""); },
       true},
      {"plug-in modal",
       [](TCRMFunctions& r) { r.RegisterDLLModalForm(kCustomer, &OrderDialog::staticMetaObject, nullptr); }, false},
      {"plug-in MDI",
       [](TCRMFunctions& r) { r.RegisterDLLMDIForm(kCustomer, &CustomerForm::staticMetaObject, nullptr); }, true},
  };
  const std::string refusal = "“客户管理.客户”权限未分配，请咨询系统管理员！";
  for (bool shellUp : {false, true}) {
    // Before the shell installs its check every opening is refused; after, this name is not granted.
    if (shellUp)
      TCRMFunctions::SetCheckRightsFunc([](const std::string& name) { return name != kCustomer; });
    else
      TCRMFunctions::SetCheckRightsFunc({});
    for (const Case& c : cases) {
      Journal().clear();
      messages.clear();
      TCRMFunctions registry;
      c.add(registry);
      registry.RegisterFunctionAttribute(kCustomer, "AppLink", "Customer");
      if (c.byLink)
        registry.AppNavigate(nullptr, "app://Customer");
      else
        registry.CallFunction(kCustomer);
      // Exactly one message per attempt, and it names the function in full. The empty journal
      // shows that the form was not even initialised.
      EXPECT_EQ(messages, Strings{refusal}) << c.name;
      EXPECT_TRUE(Journal().empty()) << c.name;
      EXPECT_TRUE(area->subWindowList().isEmpty()) << c.name;
    }
  }
  // The plug-in's own opening procedure is asked only after the rights.
  bool delegated = false;
  TCRMFunctions::SetDLLFormExecuteProc(
      [&](TObject*, TComponentClass, TObject*, const std::string&) { delegated = true; });
  // The check from the last round is still in place and refuses only kCustomer. So 订单 gets through
  // to the procedure, while the second function is stopped before it.
  TCRMFunctions registry;
  registry.RegisterDLLModalForm("订单", &OrderDialog::staticMetaObject, nullptr);
  registry.RegisterFunctionAttribute("订单", "AppLink", "Order");
  registry.AppNavigate(nullptr, "app://Order");
  EXPECT_TRUE(delegated);
  delegated = false;
  registry.RegisterDLLModalForm(kCustomer, &OrderDialog::staticMetaObject, nullptr);
  registry.RegisterFunctionAttribute(kCustomer, "AppLink", "Customer");
  registry.AppNavigate(nullptr, "app://Customer");
  EXPECT_FALSE(delegated);
}

TEST_F(OpeningTest, NewFormsPassThroughTheDialect) {
  TRegistrySettings settings;
  settings.Dialect = true;
  // One original=replacement pair per line. The check reads the label inside the form, so the
  // translation has to reach child widgets and not just the form's title.
  settings.DialectList.setText("客户=顾客\r\n");
  TCRMFunctions registry(settings);
  registry.RegisterFunction(kCustomer, &CustomerForm::staticMetaObject, "");
  registry.CallFunction(kCustomer);
  EXPECT_EQ(registry.GetActiveForm(kCustomer)->findChild<QLabel*>()->text(), "顾客");
}

TEST_F(OpeningTest, PagesOnTheHostPageControl) {
  QTabWidget pages;
  // Declared after pages so that it is destroyed first and leaves the tab widget. The other way
  // round, pages would delete an object on the stack.
  QWidget other;
  pages.addTab(&other, "其他");
  TCRMFunctions::SetPageControl(&pages);
  TCRMFunctions registry;

  // A plug-in MDI form gets one page however often it opens.
  registry.RegisterDLLMDIForm("分页", &PagedForm::staticMetaObject, nullptr);
  registry.CallFunction("分页");
  ASSERT_EQ(pages.count(), 2);
  auto* sheet = qobject_cast<TAdvTabSheet*>(pages.widget(1));
  ASSERT_NE(sheet, nullptr);
  auto* paged = qobject_cast<PagedForm*>(registry.GetActiveForm("分页"));
  EXPECT_EQ(sheet->Form, paged);
  EXPECT_EQ(paged->sheet, sheet);
  EXPECT_EQ(pages.tabText(1), "分页");
  // Moves to another page, so that the check on currentWidget shows the later openings bringing
  // the sheet back to the front.
  pages.setCurrentIndex(0);
  registry.CallFunction("分页");
  // Opens through the function object itself with empty parameters; this way too must lead to the
  // same page.
  registry.GetFunction("分页")->AppLinkExecute(nullptr, "");
  EXPECT_EQ(pages.count(), 2);
  EXPECT_EQ(pages.currentWidget(), sheet);

  // A link clicked on a plug-in's page opens the next page for the same plug-in.
  QObject plugIn;
  sheet->PlugIn = &plugIn;
  // Two levels below the form, so the registry has to climb the parents from the clicked widget up
  // to the sheet to find its PlugIn.
  auto* view = new QWidget(new QWidget(paged));
  registry.RegisterDLLMDIForm("分页二", &PagedForm::staticMetaObject, nullptr);
  registry.RegisterFunctionAttribute("分页二", "AppLink", "Second");
  registry.AppNavigate(view, "app://Second");
  ASSERT_EQ(pages.count(), 3);
  EXPECT_EQ(qobject_cast<TAdvTabSheet*>(pages.widget(2))->PlugIn, &plugIn);
  EXPECT_EQ(registry.GetPlugIn(view), &plugIn);
  // This page is a plain widget with no TAdvTabSheet above it, so there is no plug-in to find.
  EXPECT_EQ(registry.GetPlugIn(&other), nullptr);
  EXPECT_EQ(registry.GetPlugIn(nullptr), nullptr);
  // Takes the page out without deleting it. The count is back at 2, and the next page added gets
  // index 2.
  pages.removeTab(2);

  // A host tab sheet shows its form's content, not the form.
  registry.RegisterTabSheet("看板", &ContentForm::staticMetaObject, "");
  registry.RegisterFunctionAttribute("看板", "AppLink", "Board");
  // Called by name, a host tab sheet adds no page and leaves no ApplinkInit in the journal; the
  // link below opens it.
  registry.CallFunction("看板");
  EXPECT_EQ(pages.count(), 2);
  registry.AppNavigate(nullptr, "app://Board?Day=1");
  ASSERT_EQ(pages.count(), 3);
  auto* board = qobject_cast<TAdvTabSheet*>(pages.widget(2));
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(pages.currentWidget(), board);
  EXPECT_EQ(pages.tabText(2), "看板");
  auto* form = qobject_cast<ContentForm*>(board->Form.data());
  ASSERT_NE(form, nullptr);
  // The label has moved from the form to the sheet. The form stays alive but hidden, and the
  // sheet's Form still leads to it.
  EXPECT_EQ(form->content->parentWidget(), board);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(Journal(), Strings{"ApplinkInit Day=1"});
  EXPECT_EQ(registry.GetCommandHistories()[0], "看板");

  // A plug-in page is made by the plug-in; the registry tags it and finds its form through it.
  PlugInPageForm pageForm;
  // Plays the plug-in's part: it builds the page around pageForm and returns it without setting
  // FunctionName, which the registry must fill in itself.
  TCRMFunctions::SetDLLTabSheetExecuteProc(
      [&](TPageControl* control, TObject*, TComponentClass, TObject*, const std::string&) -> TObject* {
        auto* page = new TAdvTabSheet(control);
        page->SetPage(&pageForm);
        return page;
      });
  registry.RegisterDLLTabSheet("插件页", &PlugInPageForm::staticMetaObject, nullptr);
  registry.RegisterFunctionAttribute("插件页", "AppLink", "PlugInPage");
  // Not opened yet, so there is no page that belongs to this function.
  EXPECT_EQ(registry.GetActiveForm("插件页"), nullptr);
  registry.AppNavigate(nullptr, "app://PlugInPage");
  EXPECT_EQ(qobject_cast<TAdvTabSheet*>(pages.widget(3))->FunctionName, "插件页");
  EXPECT_EQ(registry.GetActiveForm("插件页"), &pageForm);
  // Without a page control there are no pages to search, so the same lookup finds nothing. This
  // also drops the pointer to pages before that local object is destroyed.
  TCRMFunctions::SetPageControl(nullptr);
  EXPECT_EQ(registry.GetActiveForm("插件页"), nullptr);
}

}  // namespace

#include "tst_functionkinds.moc"
