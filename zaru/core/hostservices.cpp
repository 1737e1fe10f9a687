// The host-services side of the registry: the registry of the process, the callback slots the
// client shell fills, the operation log, and the IServicesInterface operations that forward to
// the slots or to the user's context.

#include "zaru/core/crmfunctions.h"

#include "zaru/core/applink.h"
#include "zaru/core/expr/expression.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"
#include "zaru/core/objectinterfaces.h"
#include "zaru/core/operationlog.h"
#include "zaru/core/registrycallbacks.h"

#include <QWidget>

#include <utility>

namespace {

// Turns service calls from plug-ins into calls of callbacks that were stored beforehand. Two
// shared records hold them: RegistryCallbacks() has the slots filled through the Set... methods,
// and RegistryHostContext() has the functions that answer for the logged-in user. An operation
// looks up its callback at the moment of the call, so a replacement takes effect at once, and an
// empty slot gives a neutral answer or does nothing instead of failing. The installation root is
// the exception to late lookup: it is read once, while the first GetInstance builds the registry,
// so another host context has to be installed before that.
std::string_view TextOf(const char* text) { return text ? text : ""; }

// The logged-in user's context answers from the start: the registry read at the first
// GetInstance must find its settings file and its user without anyone wiring it first.
TCRMFunctions::HostContext& RegistryHostContext() {
  // A function-local static is built on the first call, so it does not depend on the order in
  // which globals of other source files are initialised. The reference returned is to the one
  // shared object, which SetHostContext overwrites in place.
  static TCRMFunctions::HostContext context = GlobalHostContext();
  return context;
}

}  // namespace

// The lambda runs once, on the first call, and later calls return the same pointer. Nothing that
// runs inside it may call GetInstance again, because re-entering the initialisation of a local
// static is undefined behaviour.
TCRMFunctions* TCRMFunctions::GetInstance() {
  static TCRMFunctions* const instance = [] {
    const HostContext& context = RegistryHostContext();
    // The settings are read here from the installation root, or from an empty root when the
    // context has no InstallRoot. A context installed later changes the user and variable answers
    // but does not cause the settings to be read again.
    auto* registry = new TCRMFunctions(TRegistrySettings::Read(context.InstallRoot ? context.InstallRoot() : ""));
    // The handler captures the new pointer directly because the static instance is not yet
    // assigned at this point; going through GetInstance here would re-enter its own
    // initialisation.
    SetAppLinkHandler([registry](TObject* Sender, const std::string& URL) { registry->AppNavigate(Sender, URL); });
    return registry;
  }();
  return instance;
}

// Replaces the whole context, not single entries: a callback left empty in the new one is not
// filled from the default, and its operation then gives its empty answer.
void TCRMFunctions::SetHostContext(HostContext Context) { RegistryHostContext() = std::move(Context); }

std::string TCRMFunctions::GetCurrentUser() const {
  const HostContext& context = RegistryHostContext();
  return context.UserName ? context.UserName() : "";
}

// Logging is best effort. Whatever the connection slot, the user lookup or the log itself throws
// is swallowed, so the operation being logged carries on, and the caller gets no sign that the
// entry was lost.
void TCRMFunctions::WriteLog(const std::string& WindowsName, const std::string& Operation,
                             const std::string& FunctionName, const std::string& AppLink) const {
  if (!FSettings.Log) return;
  try {
    // Stays null when no connection slot is set or the slot has none to give, for example before
    // login. AddMessage is still called then, with a null connection.
    InterfacePtr<IConnection> connection;
    if (const TGetConnectionFunc& get = RegistryCallbacks().GetConnectionProc) connection = get("");
    TLogManage::AddMessage(connection.get(), WindowsName, Operation, GetCurrentUser(), FunctionName, AppLink);
  } catch (...) {
  }
}

// ---- the slots

void TCRMFunctions::SetNavigateProc(TNavigateProc Proc) { RegistryCallbacks().NavigateProc = std::move(Proc); }
// Holds one callback, like the other slots: a second call replaces the first. CheckFunctionName
// asks this slot.
void TCRMFunctions::SetCheckRightsFunc(TCheckRights Func) { RegistryCallbacks().CheckRightsFunc = std::move(Func); }
// Serves two users: GetConnection for plug-ins and WriteLog for the operation log. Replacing it
// redirects both.
void TCRMFunctions::SetGetConnectionProc(TGetConnectionFunc Proc) {
  RegistryCallbacks().GetConnectionProc = std::move(Proc);
}
void TCRMFunctions::SetHelpDemoProc(THelpDemoProc Proc) { RegistryCallbacks().HelpDemoProc = std::move(Proc); }
void TCRMFunctions::SetGetGlobalRecordsetFunc(TGetGlobalRecordsetFunc Func) {
  RegistryCallbacks().GetGlobalRecordsetFunc = std::move(Func);
}
void TCRMFunctions::SetUpdateGlobalDatasetProc(TUpdateGlobalDatasetProc Proc) {
  RegistryCallbacks().UpdateGlobalDatasetProc = std::move(Proc);
}
// Takes the same callback type as SetUpdateGlobalDatasetProc but fills a different slot, so the
// compiler will not notice if the two are swapped.
void TCRMFunctions::SetUpdateGlobalDatasetByFilterProc(TUpdateGlobalDatasetProc Proc) {
  RegistryCallbacks().UpdateGlobalDatasetByFilterProc = std::move(Proc);
}
void TCRMFunctions::SetLocateGlobalDatasetProc(TLocateGlobalDatasetProc Proc) {
  RegistryCallbacks().LocateGlobalDatasetProc = std::move(Proc);
}
void TCRMFunctions::SetOpenVisitedHistoryProc(TGetOpenVisitedHistoryProc Proc) {
  RegistryCallbacks().OpenVisitedHistoryProc = std::move(Proc);
}
void TCRMFunctions::SetGlobalRSUpdateTreeViewProc(TGlobalRSUpdateTreeViewProc Proc) {
  RegistryCallbacks().GlobalRSUpdateTreeViewProc = std::move(Proc);
}
void TCRMFunctions::SetGetOptionValueFunc(TGetOptionValueFunc Func) {
  RegistryCallbacks().GetOptionValueFunc = std::move(Func);
}
void TCRMFunctions::SetSetOptionValueProc(TSetOptionValueProc Proc) {
  RegistryCallbacks().SetOptionValueProc = std::move(Proc);
}
void TCRMFunctions::SetGetReceiptNoFunc(TGetReceiptNoFunc Func) {
  RegistryCallbacks().GetReceiptNoFunc = std::move(Func);
}
void TCRMFunctions::SetRegisterObserverProc(TRegisterObserverProc Proc) {
  RegistryCallbacks().RegisterObserverProc = std::move(Proc);
}
void TCRMFunctions::SetUnRegisterObserverProc(TUnRegisterObserverProc Proc) {
  RegistryCallbacks().UnRegisterObserverProc = std::move(Proc);
}
void TCRMFunctions::SetGetOptionValueExProc(TGetOptionValueExProc Proc) {
  RegistryCallbacks().GetOptionValueExProc = std::move(Proc);
}
void TCRMFunctions::SetSetOptionValueExProc(TSetOptionValueExProc Proc) {
  RegistryCallbacks().SetOptionValueExProc = std::move(Proc);
}
void TCRMFunctions::SetGetReceiptNoSettingProc(TGetReceiptNoSettingProc Proc) {
  RegistryCallbacks().GetReceiptNoSettingProc = std::move(Proc);
}
void TCRMFunctions::SetSetReceiptNoSettingProc(TSetReceiptNoSettingProc Proc) {
  RegistryCallbacks().SetReceiptNoSettingProc = std::move(Proc);
}
void TCRMFunctions::SetDLLFormExecuteProc(TDLLModalFormExecuteProc Proc) {
  RegistryCallbacks().DLLFormExecuteProc = std::move(Proc);
}
void TCRMFunctions::SetDLLClassExecuteProc(TDLLClassExecuteProc Proc) {
  RegistryCallbacks().DLLClassExecuteProc = std::move(Proc);
}
void TCRMFunctions::SetDLLMDIFormExecuteProc(TDLLMDIFormExecuteProc Proc) {
  RegistryCallbacks().DLLMDIFormExecuteProc = std::move(Proc);
}
void TCRMFunctions::SetDLLTabSheetExecuteProc(TDLLTabSheetExecuteProc Proc) {
  RegistryCallbacks().DLLTabSheetExecuteProc = std::move(Proc);
}
void TCRMFunctions::SetExtraAppLinkExecuteProc(TExtraApplinkExecuteProc Proc) {
  RegistryCallbacks().ExtraAppLinkExecuteProc = std::move(Proc);
}
void TCRMFunctions::SetRegisterMenuItemProc(TRegisterMenuItemProc Proc) {
  RegistryCallbacks().RegisterMenuItemProc = std::move(Proc);
}
void TCRMFunctions::SetGetImeNameFunc(TGetStringInfo Func) { RegistryCallbacks().GetImeNameFunc = std::move(Func); }
void TCRMFunctions::SetCheckFunctionNameProc(TCheckFunctionNameProc Proc) {
  RegistryCallbacks().CheckFunctionNameProc = std::move(Proc);
}
void TCRMFunctions::SetCloseFormProc(TCloseFormProc Proc) { RegistryCallbacks().CloseFormProc = std::move(Proc); }
void TCRMFunctions::SetUpdateNavigateBtnProc(TUpdateNavigateBtnProc Proc) {
  RegistryCallbacks().UpdateNavigateBtnProc = std::move(Proc);
}
void TCRMFunctions::SetQueryExeucteProc(TQueryExeucteProc Proc) {
  RegistryCallbacks().QueryExeucteProc = std::move(Proc);
}
// Stores the page control itself, not a callback. A later call replaces it.
void TCRMFunctions::SetPageControl(TPageControl* PageControl) { RegistryCallbacks().HostPageControl = PageControl; }

// ---- IServicesInterface, in slot order (the registrations, attributes, navigation and link
// operations are with the registry)

HRESULT TCRMFunctions::QueryInterface(const TGUID& iid, void** obj) noexcept {
  return QueryInterfaceOf<IServicesInterface>(this, iid, obj);
}

// A null name is passed on as an empty one. Without a slot Result is still assigned, so a
// connection left in it from an earlier call is not mistaken for the answer.
void TCRMFunctions::GetConnection(const char* ConnName, InterfacePtr<IConnection>& Result) {
  const TGetConnectionFunc& get = RegistryCallbacks().GetConnectionProc;
  Result = get ? get(ConnName ? ConnName : "") : InterfacePtr<IConnection>();
}

// The caption and link are handed on without TextOf, unlike the operations that build strings
// first, so a null is not replaced here.
void TCRMFunctions::RegisterMenuItem(const char* MenuCaption, const char* Href, TObject* obj) {
  if (const TRegisterMenuItemProc& add = RegistryCallbacks().RegisterMenuItemProc) add(MenuCaption, Href, obj);
}

// Negative codes tell how far the call got: -1 when no function has that name, -2 when the
// function has no form, -3 when the form does not support IFunctionRequest. Value is untouched in
// these cases. Otherwise the form's own result is returned unchanged, so a form answering -1
// itself looks like an unknown function.
std::int32_t TCRMFunctions::Request(const char* FunctionName, const char* Param1, const char* Param2,
                                    std::int32_t& Value) {
  TCRMAbstractor* function = GetFunction(TextOf(FunctionName));
  if (!function) return -1;
  TForm* form = function->GetForm();
  if (!form) return -2;
  InterfacePtr<IFunctionRequest> request = ObjectSupports<IFunctionRequest>(form);
  if (!request) return -3;
  return request->Request(Param1, Param2, Value);
}

void TCRMFunctions::Call(const char* FunctionName) { CallFunction(TextOf(FunctionName)); }

void TCRMFunctions::HelpDemo(const char* Caption) {
  if (const THelpDemoProc& help = RegistryCallbacks().HelpDemoProc) help(std::string(TextOf(Caption)));
}

// Buffer version of GetApplinkFormat, whose name differs only in the case of one letter. That one
// returns the text and this one copies it out.
void TCRMFunctions::GetAppLinkFormat(const char* FunctionName, char* Buffer, std::int32_t& Len) {
  CopyToTextBuffer(GetApplinkFormat(TextOf(FunctionName)), Buffer, Len);
}

void TCRMFunctions::GetAllAppLinks(TStringList& List) { GetAppLinks(List); }

// A null answer can mean that no slot is set, so callers have to test the pointer before using it.
TDataSet* TCRMFunctions::GetGlobalRecordset(const char* szRecordName) {
  const TGetGlobalRecordsetFunc& get = RegistryCallbacks().GetGlobalRecordsetFunc;
  return get ? get(szRecordName) : nullptr;
}

// Each text goes through TextOf because building a std::string from a null pointer is undefined; a
// null command therefore arrives as an empty one.
void TCRMFunctions::UpdateGlobalDataset(const char* szRecordName, const char* szCaption, const char* szCommand) {
  if (const TUpdateGlobalDatasetProc& update = RegistryCallbacks().UpdateGlobalDatasetProc)
    update(std::string(TextOf(szRecordName)), std::string(TextOf(szCaption)), std::string(TextOf(szCommand)));
}

void TCRMFunctions::UpdateGlobalDatasetByFilter(const char* szRecordName, const char* szCaption,
                                                const char* szCommand) {
  if (const TUpdateGlobalDatasetProc& update = RegistryCallbacks().UpdateGlobalDatasetByFilterProc)
    update(std::string(TextOf(szRecordName)), std::string(TextOf(szCaption)), std::string(TextOf(szCommand)));
}

void TCRMFunctions::LocateGlobalDataset(const char* szRecordName, const char* szCommand) {
  if (const TLocateGlobalDatasetProc& locate = RegistryCallbacks().LocateGlobalDatasetProc)
    locate(szRecordName, szCommand);
}

// The unnamed integer is neither read nor written, so a caller finds its variable unchanged.
void TCRMFunctions::SetOptionValue(const char* OptionName, const char* OptionValue, std::int32_t&) {
  if (const TSetOptionValueProc& set = RegistryCallbacks().SetOptionValueProc)
    set(std::string(TextOf(OptionName)), std::string(TextOf(OptionValue)));
}

// False means only that no slot is set, and then Buffer and Len are left as they were. With a slot
// the result is true even when the option's text is empty.
bool TCRMFunctions::GetOptionValue(const char* OptionName, char* Buffer, std::int32_t& Len) {
  const TGetOptionValueFunc& get = RegistryCallbacks().GetOptionValueFunc;
  if (!get) return false;
  CopyToTextBuffer(get(std::string(TextOf(OptionName))), Buffer, Len);
  return true;
}

// The slot is asked anew on each call and nothing is kept here, so calling once to probe the
// length and again to fetch the text asks for two receipt numbers.
bool TCRMFunctions::GetReceiptNo(const char* ReceiptType, char* Buffer, std::int32_t& Len) {
  const TGetReceiptNoFunc& next = RegistryCallbacks().GetReceiptNoFunc;
  if (!next) return false;
  CopyToTextBuffer(next(std::string(TextOf(ReceiptType))), Buffer, Len);
  return true;
}

// Unlike GetOptionValue, this copies an empty text out even when no slot is set, and only then
// returns false.
bool TCRMFunctions::GetImeName(char* Buffer, std::int32_t& Len) {
  const TGetStringInfo& get = RegistryCallbacks().GetImeNameFunc;
  CopyToTextBuffer(get ? get() : std::string(), Buffer, Len);
  return static_cast<bool>(get);
}

void TCRMFunctions::OpenVisitedHistory(const char* RecordsetName, std::int32_t Index) {
  if (const TGetOpenVisitedHistoryProc& open = RegistryCallbacks().OpenVisitedHistoryProc) open(RecordsetName, Index);
}

void TCRMFunctions::GlobalRSUpdateTreeViews(const char* RecordsetName, TTreeNode* TreeNode) {
  if (const TGlobalRSUpdateTreeViewProc& update = RegistryCallbacks().GlobalRSUpdateTreeViewProc)
    update(RecordsetName, TreeNode);
}

// Without a rights callback the answer is false, so functions count as not permitted until the
// slot is filled.
bool TCRMFunctions::CheckFunctionName(const char* FunctionName) {
  const TCheckRights& check = RegistryCallbacks().CheckRightsFunc;
  return check && check(std::string(TextOf(FunctionName)));
}

// The procedure is moved into the callback. When no slot is set it is dropped silently and the
// observer will not be notified through it.
void TCRMFunctions::RegisterObserver(const char* ASubjectName, TComponent* AObj, TObserverUpdateProcedure AProcedure) {
  if (const TRegisterObserverProc& add = RegistryCallbacks().RegisterObserverProc)
    add(std::string(TextOf(ASubjectName)), AObj, std::move(AProcedure));
}

void TCRMFunctions::UnRegisterObserver(const char* ASubjectName, TObject* AObj) {
  if (const TUnRegisterObserverProc& remove = RegistryCallbacks().UnRegisterObserverProc)
    remove(std::string(TextOf(ASubjectName)), AObj);
}

void TCRMFunctions::GetExpressObject(InterfacePtr<IExpress>& Result) {
  Result = InterfacePtr<IExpress>(TExpression::GetInstance());
}

// A null form answers false and is not logged. When a close slot is set, its answer is the result,
// so it can report that the form stayed open; without one the window is closed directly and the
// result is true.
bool TCRMFunctions::CloseForm(TForm* AForm) {
  if (!AForm) return false;
  // Logged before closing, since the title must be read while the form surely still exists. The
  // entry therefore records the attempt, even if the slot then answers false.
  WriteLog(AForm->windowTitle().toStdString(), "关闭", "", "");
  if (const TCloseFormProc& close = RegistryCallbacks().CloseFormProc) return close(AForm);
  CloseFormWindow(AForm);
  return true;
}

// The parameter szUserCode hides the global of the same name, so the option is looked up for the
// user the caller names, not for the logged-in one. Without a slot, ResultValue and Count keep
// their old contents.
void TCRMFunctions::GetOptionValueEx(const char* szUserCode, const char* sOptionName, char* ResultValue,
                                     std::int32_t& Count) {
  if (const TGetOptionValueExProc& get = RegistryCallbacks().GetOptionValueExProc)
    get(szUserCode, sOptionName, ResultValue, Count);
}

void TCRMFunctions::SetOptionValueEx(const char* szUserCode, const char* sOptionName, const char* OptionValue) {
  if (const TSetOptionValueExProc& set = RegistryCallbacks().SetOptionValueExProc)
    set(szUserCode, sOptionName, OptionValue);
}

// The slot does the filling of the four buffers and counts. With no slot they stay untouched and
// nothing is reported, so callers should initialise them first.
void TCRMFunctions::GetReceiptNoSetting(const char* ReceiptName, char* Mark, char* Time, char* Length,
                                        char* CurrentValue, std::int32_t& Count1, std::int32_t& Count2,
                                        std::int32_t& Count3, std::int32_t& Count4) {
  if (const TGetReceiptNoSettingProc& get = RegistryCallbacks().GetReceiptNoSettingProc)
    get(ReceiptName, Mark, Time, Length, CurrentValue, Count1, Count2, Count3, Count4);
}

void TCRMFunctions::SetReceiptNoSetting(const char* ReceiptName, const char* Mark, const char* Time, const char* Length,
                                        const char* CurrentValue) {
  if (const TSetReceiptNoSettingProc& set = RegistryCallbacks().SetReceiptNoSettingProc)
    set(ReceiptName, Mark, Time, Length, CurrentValue);
}

// The device, server and cipher operations have no use in this client: they do nothing and
// answer nothing.
void TCRMFunctions::UpdateForm(TComponent*) {}
bool TCRMFunctions::IsOnLine() { return false; }
// The output string is left as it was, whereas Encrypt and Decrypt clear theirs.
void TCRMFunctions::RequestServer(const std::string&, std::string&, std::int32_t) {}
void TCRMFunctions::SendFile(const std::string&, const std::string&, std::int32_t, std::string&) {}
void TCRMFunctions::GetFile(const std::string&, const std::string&, const std::string&, const std::string&,
                            std::int32_t, std::string&) {}
void TCRMFunctions::SetServerPort(const std::string&, std::int32_t) {}
// Clearing Result keeps an earlier text from being taken for the answer; the input is not passed
// through either.
void TCRMFunctions::Encrypt(const std::string&, std::string& Result) { Result.clear(); }
void TCRMFunctions::Decrypt(const std::string&, std::string& Result) { Result.clear(); }
void TCRMFunctions::GetICDriver(InterfacePtr<IICDriver>& Result) { Result.reset(); }
void TCRMFunctions::GetCustomerDisplay(InterfacePtr<IPosDevice>& Result) { Result.reset(); }
void TCRMFunctions::GetPosPrinter(const std::string&, InterfacePtr<IPosDevice>& Result) { Result.reset(); }

// ---- the logged-in user's context

QString TCRMFunctions::GetUserProperties(const QString& Name) {
  try {
    const HostContext& context = RegistryHostContext();
    return context.GetUserProperties ? context.GetUserProperties(Name) : QString();
  } catch (...) {
    // A failed lookup looks the same to the caller as a context without the callback: both give an
    // empty string.
    return QString();
  }
}

// Being noexcept, the method would end the program if an exception got out, so the work runs
// inside GuardedBody, which supplies the status. Result is assigned only after the callback
// returns; if it throws, the caller's earlier text remains.
HRESULT TCRMFunctions::GetSystemVariable(const QString& Name, QString& Result) noexcept {
  return GuardedBody([&] {
    const HostContext& context = RegistryHostContext();
    Result = context.GetVariables ? context.GetVariables(Name) : QString();
  });
}

// With no SetVariables callback the value is dropped, and the body finishes just as it does after
// a successful store.
HRESULT TCRMFunctions::SetSystemVariable(const QString& Name, const QString& Value) noexcept {
  return GuardedBody([&] {
    if (const HostContext& context = RegistryHostContext(); context.SetVariables) context.SetVariables(Name, Value);
  });
}

// Result is false when the context has no callback or the callback refuses; the status does not
// tell a refusal apart. Name is a writable reference, as in TGlobal::RegisterDataset, so read it
// back before using it for a later lookup.
HRESULT TCRMFunctions::RegisterDataset(TDataSet* DataSet, QString& Name, bool& Result) noexcept {
  return GuardedBody([&] {
    const HostContext& context = RegistryHostContext();
    Result = context.RegisterDataset && context.RegisterDataset(DataSet, Name);
  });
}

HRESULT TCRMFunctions::UnRegisterDataset(const QString& Name, bool& Result) noexcept {
  return GuardedBody([&] {
    const HostContext& context = RegistryHostContext();
    Result = context.UnRegisterDataset && context.UnRegisterDataset(Name);
  });
}

// Null stands both for an unknown name and for a context without the callback. If the callback
// throws, Result keeps its previous pointer, so start with null or check the status first.
HRESULT TCRMFunctions::GetDataset(const QString& Name, TDataSet*& Result) noexcept {
  return GuardedBody([&] {
    const HostContext& context = RegistryHostContext();
    Result = context.GetDataset ? context.GetDataset(Name) : nullptr;
  });
}
