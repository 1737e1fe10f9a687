/*
 * Pins the contract of the interface headers, partly while compiling and partly in gtest cases.
 * The Contract tuple lists interfaces with their parents, and the shape checks and the GUID test
 * both unpack it, so an interface added there is covered by them once the two expected counts are
 * raised. Vtable positions have a table of their own, extended by hand. The remaining cases run
 * small implementers defined beside them: a reference-counted form, a host singleton and an
 * evaluator that fails on demand. They check querying, reference counts, errors passed as result
 * codes, and text copied into caller buffers.
 */
#include "zaru/core/interfaces/clientinterface.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/interfaces/icdriverinterface.h"
#include "zaru/core/interfaces/iexpress.h"
#include "zaru/core/interfaces/iinterface.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/interfaces/posdeviceinterface.h"
#include "zaru/core/interfaces/registryinterface.h"
#include "zaru/core/interfaces/reportinterface.h"
#include "zaru/core/interfaces/servicesinterface.h"

// Modules without widgets compile against the same headers.
#ifdef QTWIDGETSGLOBAL_H
#error "an interface header pulls in Qt Widgets"
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Carries two types and nothing else; no object of it is created. The parent is written out a
// second time here so that CheckShape can hold the header's own Parent alias against it.
template <class I, class P>
struct Declared {
  using Interface = I;
  using Parent = P;
};

// Every interface with the parent it is published with.
using Contract = std::tuple<
    Declared<IConnection, IInterface>, Declared<IConnProvider, IInterface>,
    Declared<ICRMApplink, IInterface>, Declared<IExecuteObject, ICRMApplink>,
    Declared<ICRMModalFormCanLoad, IInterface>, Declared<IFunctionRequest, IInterface>,
    Declared<IVisitedHistory, IInterface>, Declared<IGlobalRecordsetFrame, IInterface>,
    Declared<IPagedForm, IInterface>, Declared<IExpress, IInterface>, Declared<IFunctionExecute, IInterface>,
    Declared<IOptionFrame, IInterface>, Declared<ICRMTabSheet, IInterface>,
    Declared<IServicesInterface, IInterface>, Declared<ICanReportOut, IInterface>,
    Declared<ICanReportOutEx, ICanReportOut>, Declared<IReport, IInterface>, Declared<IReportEx, IInterface>,
    Declared<IWGCFormInterface, ICRMApplink>, Declared<IWGCClassInterface, ICRMApplink>,
    Declared<TWGCTabSheetInterface, ICRMApplink>, Declared<IClientInterface, IInterface>,
    Declared<IZelvoClientInterface, IInterface>, Declared<ITaskEditor, IInterface>,
    Declared<IICDriver, IInterface>, Declared<IPosDevice, IInterface>>;
// An interface added to or dropped from the list has to change this number too, so the list cannot
// shrink unnoticed.
static_assert(std::tuple_size_v<Contract> == 26);

// An instantiation that fails names the interface.
template <class D>
constexpr bool CheckShape() {
  using I = typename D::Interface;
  static_assert(sizeof(I) == sizeof(void*), "no data and single inheritance: one vtable pointer");
  static_assert(std::is_abstract_v<I>);
  // A virtual destructor would take vtable slots of its own and move the operations declared after
  // it.
  static_assert(!std::has_virtual_destructor_v<I>);
  // Callers therefore cannot delete through an interface pointer; an object goes away through
  // _Release.
  static_assert(!std::is_destructible_v<I>, "the destructor is protected");
  // The alias is only a claim in the header. This line compares it with Contract, and the next one
  // checks that the class really inherits from that parent.
  static_assert(std::is_same_v<typename I::Parent, typename D::Parent>);
  static_assert(std::is_base_of_v<typename D::Parent, I>);
  return true;
}
// The pointer parameter exists only to deduce the pack D from the tuple. It is never dereferenced,
// so the caller can pass null and no tuple of abstract types has to be built.
template <class... D>
constexpr bool CheckShapes(std::tuple<D...>*) {
  return (CheckShape<D>() && ...);
}
// This call is what instantiates CheckShape for the whole list; without it the assertions inside
// would not be evaluated.
static_assert(CheckShapes(static_cast<Contract*>(nullptr)));
// IInterface has no parent and so no place in Contract; its shape is checked separately.
static_assert(sizeof(IInterface) == sizeof(void*) && std::is_abstract_v<IInterface>);
// Flags cross the interfaces by reference, as Handled does in ApplinkInit, so both sides must
// agree on their size.
static_assert(sizeof(bool) == 1, "Boolean is an 8-bit flag");

// IPosDevice is published without a GUID, so nobody can ask for it.
template <class I>
constexpr bool CanAskFor = requires(IInterface* obj) { Supports<I>(obj); };
// The requires expression turns a call that would not compile into false, which lets the absence
// of the call be asserted.
static_assert(!HasIID<IPosDevice> && !CanAskFor<IPosDevice>);
// The counterpart to the line above: a CanAskFor that was false for every type would pass there
// and fail here.
static_assert(CanAskFor<IExpress>);

// Collects the GUIDs in list order by running one lambda per entry through a comma fold.
template <class... D>
std::vector<TGUID> GuidsOf(std::tuple<D...>*) {
  std::vector<TGUID> guids;
  (
      [&] {
        // The branch has to be discarded at compile time, because IPosDevice has no IID and even
        // naming it would not compile.
        if constexpr (HasIID<typename D::Interface>) guids.push_back(D::Interface::IID);
      }(),
      ...);
  return guids;
}

TEST(InterfaceGuids, AreDistinct) {
  std::vector<TGUID> guids = GuidsOf(static_cast<Contract*>(nullptr));
  guids.push_back(IInterface::IID);
  // Contract has 26 entries, of which IPosDevice adds no GUID, leaving 25; IInterface, pushed by
  // hand, makes 26.
  ASSERT_EQ(guids.size(), 26u);
  // Starting j after i compares each pair once and no GUID with itself, 325 comparisons for 26
  // GUIDs.
  for (std::size_t i = 0; i < guids.size(); ++i)
    for (std::size_t j = i + 1; j < guids.size(); ++j) EXPECT_FALSE(guids[i] == guids[j]) << i << " " << j;
}

TEST(InterfaceGuids, ReadFromTheirPublishedText) {
  // Being constexpr, the text is parsed by the compiler, and the assertion below ties it to the
  // GUID in the header.
  constexpr TGUID g = MakeGUID("{82CFC352-6E35-4DA8-B9A8-DE782D159CC2}");
  static_assert(g == IExpress::IID);
  EXPECT_EQ(g.D1, 0x82CFC352u);
  EXPECT_EQ(g.D2, 0x6E35u);
  EXPECT_EQ(g.D3, 0x4DA8u);
  // The first three groups of the text are read as numbers, the last two as single bytes in
  // written order: B9A8 becomes 0xB9, 0xA8, and the twelve digits after it fill the other six
  // bytes.
  const std::uint8_t d4[8] = {0xB9, 0xA8, 0xDE, 0x78, 0x2D, 0x15, 0x9C, 0xC2};
  EXPECT_EQ(std::memcmp(g.D4, d4, 8), 0);
  // The last group is one digit short here; in the next line it has full length but ends in G,
  // which is not a hexadecimal digit. Both are run-time calls, so the refusal arrives as an
  // exception.
  EXPECT_THROW(MakeGUID("{82CFC352-6E35-4DA8-B9A8-DE782D159CC}"), std::invalid_argument);
  EXPECT_THROW(MakeGUID("{82CFC352-6E35-4DA8-B9A8-DE782D159CCG}"), std::invalid_argument);
}

// The vtable slot a pointer to a virtual member names (Itanium C++ ABI: 1 + byte offset).
template <class M>
std::ptrdiff_t SlotOf(M member) {
  // Mirrors the two words of a pointer to member function. Only ptr is read; adj is there so that
  // the sizes match and memcpy copies the whole value.
  struct Raw {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  } raw;
  // Stops compilation on a platform whose member pointers have another size, where the copy below
  // would read the wrong thing.
  static_assert(sizeof(M) == sizeof(Raw));
  std::memcpy(&raw, &member, sizeof raw);
  // With 8-byte pointers, the third virtual function is at byte offset 16, is stored as 17, and
  // gives (17 - 1) / 8 = slot 2.
  return static_cast<std::ptrdiff_t>((raw.ptr - 1) / sizeof(void*));
}

// Separately built modules call through these slots, so an operation's position is part of the
// contract. Inserting or removing an operation ahead of a listed one shifts its slot and fails its
// row.
TEST(InterfaceSlots, OperationsSitWhereTheContractNumbersThem) {
  struct Row {
    const char* operation;
    std::ptrdiff_t slot;
    // For a derived interface the count goes on after the parent: IExecuteObject.Execute is 2
    // because ApplinkInit is 1.
    std::ptrdiff_t number;  // counted from 1 after the three base operations, continuing the parent's
  };
  // The first and last operation of every interface, and where the passing class changes.
  const Row rows[] = {
      {"IInterface.QueryInterface", SlotOf(&IInterface::QueryInterface), -2},
      {"IInterface._Release", SlotOf(&IInterface::_Release), 0},
      {"IConnection.GetRemoteCasher", SlotOf(&IConnection::GetRemoteCasher), 1},
      {"IConnection.GetInnerConnection", SlotOf(&IConnection::GetInnerConnection), 18},
      {"IConnection.DelegatedProc1", SlotOf(&IConnection::DelegatedProc1), 19},
      {"IConnection.LoadStreamComm", SlotOf(&IConnection::LoadStreamComm), 36},
      {"IConnection.GetIniText", SlotOf(&IConnection::GetIniText), 37},
      {"IConnection.GetServerDate", SlotOf(&IConnection::GetServerDate), 43},
      {"IConnProvider.GetConnectionType", SlotOf(&IConnProvider::GetConnectionType), 1},
      {"IConnProvider.CheckConnection", SlotOf(&IConnProvider::CheckConnection), 3},
      {"ICRMApplink.ApplinkInit", SlotOf(&ICRMApplink::ApplinkInit), 1},
      {"IExecuteObject.Execute", SlotOf(&IExecuteObject::Execute), 2},
      {"ICRMModalFormCanLoad.CanLoad", SlotOf(&ICRMModalFormCanLoad::CanLoad), 1},
      {"IFunctionRequest.Request", SlotOf(&IFunctionRequest::Request), 1},
      {"IVisitedHistory.GetCommandText", SlotOf(&IVisitedHistory::GetCommandText), 1},
      {"IGlobalRecordsetFrame.RecordsetReopened", SlotOf(&IGlobalRecordsetFrame::RecordsetReopened), 1},
      {"IPagedForm.SetTabSheet", SlotOf(&IPagedForm::SetTabSheet), 1},
      {"IPagedForm.Reserved3", SlotOf(&IPagedForm::Reserved3), 3},
      {"IPagedForm.Reserved9", SlotOf(&IPagedForm::Reserved9), 9},
      {"IExpress.GetValue", SlotOf(&IExpress::GetValue), 1},
      {"IExpress.UnRegisterExFunc", SlotOf(&IExpress::UnRegisterExFunc), 5},
      {"IFunctionExecute.BeforeExecute", SlotOf(&IFunctionExecute::BeforeExecute), 1},
      {"IFunctionExecute.AfterExecute", SlotOf(&IFunctionExecute::AfterExecute), 2},
      {"IOptionFrame.LoadOptions", SlotOf(&IOptionFrame::LoadOptions), 1},
      {"IOptionFrame.SaveOptions", SlotOf(&IOptionFrame::SaveOptions), 3},
      {"ICRMTabSheet.GetControl", SlotOf(&ICRMTabSheet::GetControl), 1},
      {"IServicesInterface.RegisterDLLModalForm", SlotOf(&IServicesInterface::RegisterDLLModalForm), 1},
      {"IServicesInterface.GetAllAppLinks", SlotOf(&IServicesInterface::GetAllAppLinks), 14},
      {"IServicesInterface.GetAppNavigateProc", SlotOf(&IServicesInterface::GetAppNavigateProc), 15},
      {"IServicesInterface.GetGlobalRecordset", SlotOf(&IServicesInterface::GetGlobalRecordset), 16},
      {"IServicesInterface.GetExpressObject", SlotOf(&IServicesInterface::GetExpressObject), 29},
      {"IServicesInterface.GetPosPrinter", SlotOf(&IServicesInterface::GetPosPrinter), 47},
      {"IServicesInterface.GetUserProperties", SlotOf(&IServicesInterface::GetUserProperties), 48},
      {"IServicesInterface.GetSystemVariable", SlotOf(&IServicesInterface::GetSystemVariable), 49},
      {"IServicesInterface.GetDataset", SlotOf(&IServicesInterface::GetDataset), 53},
      {"ICanReportOut.GetMasterDataCount", SlotOf(&ICanReportOut::GetMasterDataCount), 1},
      {"ICanReportOut.GetReportTitle", SlotOf(&ICanReportOut::GetReportTitle), 14},
      {"ICanReportOutEx.GetMasterDataStream", SlotOf(&ICanReportOutEx::GetMasterDataStream), 15},
      {"ICanReportOutEx.GetDetailDataStream", SlotOf(&ICanReportOutEx::GetDetailDataStream), 16},
      {"IReport.Reserved1", SlotOf(&IReport::Reserved1), 1},
      {"IReport.Reserved4", SlotOf(&IReport::Reserved4), 4},
      {"IReportEx.Reserved1", SlotOf(&IReportEx::Reserved1), 1},
      {"IReportEx.Reserved5", SlotOf(&IReportEx::Reserved5), 5},
      {"IWGCFormInterface.DoShowModal", SlotOf(&IWGCFormInterface::DoShowModal), 2},
      {"IWGCFormInterface.Do_Close", SlotOf(&IWGCFormInterface::Do_Close), 3},
      {"IWGCClassInterface.Reserved2", SlotOf(&IWGCClassInterface::Reserved2), 2},
      {"TWGCTabSheetInterface.GetTabComponent", SlotOf(&TWGCTabSheetInterface::GetTabComponent), 2},
      {"TWGCTabSheetInterface.Reserved5", SlotOf(&TWGCTabSheetInterface::Reserved5), 5},
      {"IClientInterface.GetClientObject", SlotOf(&IClientInterface::GetClientObject), 1},
      {"IClientInterface.CallServiceA1", SlotOf(&IClientInterface::CallServiceA1), 9},
      {"IClientInterface.GetClientName", SlotOf(&IClientInterface::GetClientName), 24},
      {"IClientInterface.SetConnectionInfo", SlotOf(&IClientInterface::SetConnectionInfo), 33},
      {"IZelvoClientInterface.GetClientName", SlotOf(&IZelvoClientInterface::GetClientName), 1},
      {"IZelvoClientInterface.UnregisterFromHost", SlotOf(&IZelvoClientInterface::UnregisterFromHost), 4},
      {"ITaskEditor.GetTaskLinkFormat", SlotOf(&ITaskEditor::GetTaskLinkFormat), 1},
      {"IICDriver.Reserved1", SlotOf(&IICDriver::Reserved1), 1},
      {"IICDriver.Reserved15", SlotOf(&IICDriver::Reserved15), 15},
      {"IPosDevice.Reserved1", SlotOf(&IPosDevice::Reserved1), 1},
      {"IPosDevice.Reserved20", SlotOf(&IPosDevice::Reserved20), 20},
  };
  // Slots count from 0 and the base operations take 0 to 2, so number 1 is slot 3.
  // IServicesInterface.GetDataset, number 53, must be in slot 55, while QueryInterface in slot 0
  // has number -2.
  for (const Row& r : rows) EXPECT_EQ(r.slot, r.number + 2) << r.operation;
}

// A plug-in form as the registry meets it: two interfaces, reference counted.
class CountedForm final : public IWGCFormInterface, public IFunctionExecute {
 public:
  // A new form has no references; the first InterfacePtr made from it brings the count to 1. The
  // flag belongs to the test and must outlive the form, which writes to it while being freed.
  explicit CountedForm(bool& freed) : freed_(freed) {}

  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    // The order of the list matters: a request for IInterface is answered with the first one
    // listed. This class contains two IInterface parts, one under each base, and callers need one
    // consistent answer.
    return QueryInterfaceOf<IWGCFormInterface, IFunctionExecute>(this, iid, obj);
  }
  // One override serves both bases, so references taken through either interface land in the same
  // count. The count is a plain integer, meant for use from one thread.
  std::int32_t _AddRef() noexcept override { return ++refs_; }
  std::int32_t _Release() noexcept override {
    if (--refs_ > 0) return refs_;
    // The flag is set before the delete because freed_ is a member and is gone afterwards. For the
    // same reason the return value is a literal and not refs_.
    freed_ = true;
    delete this;
    return 0;
  }
  std::int32_t References() const { return refs_; }

  // Params is appended to a std::string and so must not be null. Clearing Handled lets a test see
  // that the reference reaches back to the caller.
  void ApplinkInit(TObject*, const char* Params, bool& Handled) override {
    calls.push_back(std::string("ApplinkInit ") + Params);
    Handled = false;
  }
  std::int32_t DoShowModal() override { return 1; }
  void Do_Close() override { calls.push_back("Do_Close"); }
  void BeforeExecute(const std::string& FunctionName) override { calls.push_back("BeforeExecute " + FunctionName); }
  void AfterExecute(const std::string& FunctionName) override { calls.push_back("AfterExecute " + FunctionName); }

  // One log for the operations of both interfaces, so a test can check their order and that they
  // reached the same object.
  std::vector<std::string> calls;

 private:
  bool& freed_;
  std::int32_t refs_ = 0;
};

TEST(QueryInterface, AnswersListedInterfacesAndTheirParentsOnly) {
  bool freed = false;
  auto* form = new CountedForm(freed);
  InterfacePtr<IWGCFormInterface> held(form);
  // The cast names one base because a direct conversion from CountedForm to IInterface would be
  // ambiguous.
  IInterface* asBase = static_cast<IWGCFormInterface*>(form);

  struct Case {
    const char* name;
    TGUID iid;
    // The exact address expected, not just success: the IFunctionExecute part lies elsewhere in
    // the object than the first base, and a pointer without that adjustment would call through the
    // wrong vtable.
    IInterface* answer;  // none when refused
  };
  const Case cases[] = {
      {"IWGCFormInterface", IWGCFormInterface::IID, static_cast<IWGCFormInterface*>(form)},
      {"ICRMApplink (parent)", ICRMApplink::IID, static_cast<ICRMApplink*>(form)},
      {"IInterface (first listed)", IInterface::IID, asBase},
      {"IFunctionExecute", IFunctionExecute::IID, static_cast<IFunctionExecute*>(form)},
      {"IExecuteObject (the parent's other child)", IExecuteObject::IID, nullptr},
      {"IWGCClassInterface", IWGCClassInterface::IID, nullptr},
      {"IConnection", IConnection::IID, nullptr},
      {"unknown", MakeGUID("{11111111-2222-3333-4444-555555555555}"), nullptr},
  };
  for (const Case& c : cases) {
    // Starts as a non-null address so that a refusal passes only if QueryInterface itself writes
    // null.
    void* obj = &freed;
    HRESULT hr = asBase->QueryInterface(c.iid, &obj);
    EXPECT_EQ(hr, c.answer ? S_OK : E_NOINTERFACE) << c.name;
    EXPECT_EQ(obj, static_cast<void*>(c.answer)) << c.name;
    // An answer carries one reference for the caller.
    EXPECT_EQ(form->References(), c.answer ? 2 : 1) << c.name;
    // Gives back the reference that came with the answer, so every case starts from the single one
    // in held.
    if (c.answer) c.answer->_Release();
  }
  EXPECT_EQ(asBase->QueryInterface(IWGCFormInterface::IID, nullptr), E_POINTER);
  EXPECT_FALSE(freed);
}

TEST(QueryInterface, ACallerHoldingTheParentReachesTheSameOperations) {
  bool freed = false;
  InterfacePtr<IWGCFormInterface> form(new CountedForm(freed));
  // The downcast holds because the object was created as a CountedForm in the line above.
  auto* impl = static_cast<CountedForm*>(form.get());

  InterfacePtr<ICRMApplink> applink = Supports<ICRMApplink>(form.get());
  ASSERT_TRUE(applink);
  // Starts true, as the registry passes it, so the false checked below can only come from the
  // form.
  bool handled = true;
  applink->ApplinkInit(nullptr, "ID=12&Action=EDIT", handled);
  EXPECT_FALSE(handled);

  // IFunctionExecute is not related to ICRMApplink by inheritance; it is reached by asking the
  // object, which works from whichever interface the caller holds.
  InterfacePtr<IFunctionExecute> execute = Supports<IFunctionExecute>(applink.get());
  ASSERT_TRUE(execute);
  execute->BeforeExecute("客户管理.客户");
  // The temporary pointer returned by Supports keeps its reference until the end of the statement,
  // so the form is held during Do_Close.
  Supports<IWGCFormInterface>(execute.get())->Do_Close();

  EXPECT_EQ(impl->calls, (std::vector<std::string>{"ApplinkInit ID=12&Action=EDIT", "BeforeExecute 客户管理.客户",
                                                   "Do_Close"}));
  EXPECT_FALSE(Supports<IExecuteObject>(form.get()));
  EXPECT_FALSE(Supports<ICRMApplink>(nullptr));
}

TEST(InterfacePtr, HoldsExactlyTheReferencesItTakes) {
  bool freed = false;
  auto* form = new CountedForm(freed);
  {
    InterfacePtr<IWGCFormInterface> first(form);
    EXPECT_EQ(form->References(), 1);
    InterfacePtr<IWGCFormInterface> copy = first;
    EXPECT_EQ(form->References(), 2);
    InterfacePtr<IWGCFormInterface> moved = std::move(copy);
    EXPECT_EQ(form->References(), 2);
    EXPECT_FALSE(copy);
    EXPECT_EQ(moved, static_cast<IWGCFormInterface*>(form));

    // Assigning over a held reference lets the old one go.
    InterfacePtr<IWGCFormInterface> other(form);
    // Both pointers refer to the same form, so one reference is dropped and one taken and the
    // count stays at 3. Assigning an empty pointer next only drops one.
    other = first;
    EXPECT_EQ(form->References(), 3);
    other = InterfacePtr<IWGCFormInterface>();
    EXPECT_EQ(form->References(), 2);

    // A QueryInterface answer already carries its reference.
    void* obj = nullptr;
    ASSERT_EQ(form->QueryInterface(IFunctionExecute::IID, &obj), S_OK);
    // The void pointer may be cast only to the interface that was asked for. Adopt takes over the
    // reference without adding one: 2 before the query, 3 after it, still 3 here.
    auto adopted = InterfacePtr<IFunctionExecute>::Adopt(static_cast<IFunctionExecute*>(obj));
    EXPECT_EQ(form->References(), 3);
    moved.reset();
    first.reset();
    // Resetting moved and first takes the count from 3 to 1, so adopted alone keeps the form until
    // the block ends.
    EXPECT_FALSE(freed);
  }
  EXPECT_TRUE(freed);
}

// A host singleton on the stack: freeing it through counting would crash the test.
class HostForm final : public HostSingleton<ICRMModalFormCanLoad> {
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<ICRMModalFormCanLoad>(this, iid, obj);
  }
  bool CanLoad() override { return true; }
};

TEST(HostSingleton, AnswersTheCountingCallsAndIsNeverFreed) {
  HostForm host;
  for (int i = 0; i < 3; ++i) {
    // Both calls give fixed answers whatever came before, so callers must not read them as a real
    // count.
    EXPECT_EQ(host._AddRef(), 999);
    EXPECT_EQ(host._Release(), 1);
  }
  for (int i = 0; i < 3; ++i) {
    InterfacePtr<ICRMModalFormCanLoad> held = Supports<ICRMModalFormCanLoad>(&host);
    ASSERT_EQ(held, static_cast<ICRMModalFormCanLoad*>(&host));
    EXPECT_TRUE(held->CanLoad());
  }
  // One release more than was ever taken, with the host still intact on the stack.
  EXPECT_EQ(host._Release(), 1);
}

// An evaluator whose every operation runs the fault it is given.
class FaultyExpress final : public HostSingleton<IExpress> {
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<IExpress>(this, iid, obj);
  }
  // An exception leaving a noexcept function ends the program, so the body runs inside
  // GuardedBody, which turns it into a result code. The fault runs before Result is assigned, so a
  // failure leaves the caller's text as it was.
  HRESULT GetValue(const QString& Expression, const QString&, QString& Result) noexcept override {
    return GuardedBody([&] {
      fault();
      Result = Expression;
    });
  }
  // The test calls only GetValue; this and the operations below are here because the class could
  // not be instantiated with any of them left abstract.
  HRESULT TransStrToList(const char*, TStringList&) noexcept override { return GuardedBody(fault); }
  HRESULT ShowFormulaEditor(const QString&, const QString&, QString&, std::int32_t&) noexcept override {
    return GuardedBody(fault);
  }
  HRESULT RegisterExFunc(const QString&, TFunctionProc, std::int32_t, const QString&) noexcept override {
    return GuardedBody(fault);
  }
  HRESULT UnRegisterExFunc(const QString&, const QString&) noexcept override { return GuardedBody(fault); }

  // Has to be set before a call, since invoking an empty std::function throws
  // std::bad_function_call.
  std::function<void()> fault;
};

TEST(GuardedCalls, RoundTripKeepsTheMessage) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    const char* message;
  };
  // When the exception has no text, the message is built from the result code: 2147549183 is
  // E_UNEXPECTED, 0x8000FFFF, written as an unsigned decimal.
  const Case cases[] = {
      {"Chinese text", [] { throw std::runtime_error("数据不存在，无法设置权限"); }, "数据不存在，无法设置权限"},
      {"a guarded failure passed on", [] { throw EGuardedCallError("GetRemoteQuery: 无法返回数据."); },
       "GetRemoteQuery: 无法返回数据."},
      {"not a standard exception", [] { throw 42; }, "未知的错误"},
      {"empty text", [] { throw std::runtime_error(""); }, "调用失败(2147549183)"},
  };
  FaultyExpress express;
  IExpress* callee = &express;
  for (const Case& c : cases) {
    express.fault = c.fault;
    QString result = "unchanged";
    HRESULT hr = callee->GetValue("1+2", "", result);
    EXPECT_EQ(hr, E_UNEXPECTED) << c.name;
    try {
      // The caller's half of the round trip: the code is turned back into an exception carrying
      // the stored message.
      GuardedCheck(hr);
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const EGuardedCallError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
    EXPECT_EQ(result, "unchanged") << c.name;
    // The message is taken once.
    EXPECT_EQ(TakeGuardedErrorText(), "") << c.name;
  }

  express.fault = [] {};
  QString result;
  EXPECT_NO_THROW(GuardedCheck(callee->GetValue("1+2", "", result)));
  EXPECT_EQ(result, "1+2");
  EXPECT_EQ(TakeGuardedErrorText(), "");
}

TEST(TextBuffer, NeverWritesPastTheCapacity) {
  struct Case {
    const char* text;
    // Includes the terminating zero, so a capacity of 3 leaves room for two bytes of text.
    std::int32_t capacity;
    const char* written;
  };
  const Case cases[] = {
      {"abc", 10, "abc"},
      {"abc", 4, "abc"},
      {"abc", 3, "ab"},
      {"abc", 1, ""},
      {"中文", 4, "中"},  // 6 bytes; a cut inside 文 backs off to the character boundary
      {"中文", 3, ""},
  };
  for (const Case& c : cases) {
    char buffer[16];
    // The filler makes each byte the copy did not write recognisable in the loop below.
    std::memset(buffer, 'X', sizeof buffer);
    std::int32_t len = c.capacity;
    CopyToTextBuffer(c.text, buffer, len);
    // The length goes in as the capacity and comes out as the full byte length, even after a cut:
    // "abc" into 3 bytes writes "ab" and reports 3.
    EXPECT_EQ(len, static_cast<std::int32_t>(std::strlen(c.text))) << c.text;
    EXPECT_STREQ(buffer, c.written) << c.text << " " << c.capacity;
    for (std::size_t i = static_cast<std::size_t>(c.capacity); i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 'X');
  }
  // With no buffer and capacity 0 the call only reports the length, without the terminating zero,
  // so a caller allocates one byte more.
  std::int32_t len = 0;
  CopyToTextBuffer("abc", nullptr, len);
  EXPECT_EQ(len, 3);
}

}  // namespace
