/*
 * Gives the client operations their default answers, counts the client's references and holds one
 * services pointer for the library it is compiled into. The host fills the connection strings
 * through SetConnectionInfo and a derived client stores the services while registering;
 * GetClientConnection needs the services and sends the first string along as the name.
 * TPlugInClient adds a second interface on the same object and passes its operations down to the
 * shared base, so both interfaces use one count and one set of answers.
 */
#include "plugins/base/interfacedclient.h"

#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/core/objectinterfaces.h"

#include <QWidget>

namespace {

constexpr std::string_view Blank = "about:blank";
constexpr std::string_view DefaultName = "MiniClient ,Only used for Test";
constexpr std::string_view DefaultVersion = "Tarvix plug-in base 5.3.01";
// Counted in bytes without the terminator, which is also the length a caller gets back for the
// version.
static_assert(DefaultVersion.size() == 26);

// Passes the flag through, with a message only when it is false. The flags are virtual, so a
// derived client that overrides SupportsServiceA turns off CallServiceA1 and CallServiceA2
// together.
bool Guarded(bool supported) {
  if (!supported) ShowMessage("该服务不支持此接口");
  return supported;
}

// Cleared when the library goes, so nothing calls into a host that may be gone.
struct KeptServices {
  IServicesInterface* Services = nullptr;
  ~KeptServices() { Services = nullptr; }
};

// Built on first use, so a call from another file's static initialisation already finds it. Its
// destructor runs when the library's statics are destroyed.
KeptServices& Kept() {
  static KeptServices kept;
  return kept;
}

}  // namespace

IServicesInterface* GetPlugInServices() { return Kept().Services; }
void SetPlugInServices(IServicesInterface* Services) { Kept().Services = Services; }

// ---- TInterfacedClient

HRESULT TInterfacedClient::QueryInterface(const TGUID& iid, void** obj) noexcept {
  return QueryInterfaceOf<IClientInterface>(this, iid, obj);
}

// The count starts at zero: a new client belongs to nobody until its first holder adds a
// reference.
std::int32_t TInterfacedClient::_AddRef() noexcept { return ++refs_; }

std::int32_t TInterfacedClient::_Release() noexcept {
  // The new count is copied to a local because refs_ no longer exists once the object has deleted
  // itself.
  const std::int32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Also drops an object the caller passed in, so an old value is never mistaken for an answer.
void TInterfacedClient::GetClientObject(InterfacePtr<IInterface>& Result) { Result.reset(); }

bool TInterfacedClient::CallServiceA1() { return Guarded(SupportsServiceA()); }
bool TInterfacedClient::CallServiceA2() { return Guarded(SupportsServiceA()); }
bool TInterfacedClient::CallServiceB() { return Guarded(SupportsServiceB()); }
bool TInterfacedClient::CallServiceC() { return Guarded(SupportsServiceC()); }
bool TInterfacedClient::CallServiceD() { return Guarded(SupportsServiceD()); }
bool TInterfacedClient::CallServiceE() { return Guarded(SupportsServiceE()); }
bool TInterfacedClient::CallServiceF() { return Guarded(SupportsServiceF()); }
bool TInterfacedClient::CallServiceG1() { return Guarded(SupportsServiceG()); }
bool TInterfacedClient::CallServiceG2() { return Guarded(SupportsServiceG()); }
bool TInterfacedClient::CallServiceG3() { return Guarded(SupportsServiceG()); }

void TInterfacedClient::GetClientAppLink(char* Buf, std::int32_t& Len) { CopyToTextBuffer(Blank, Buf, Len); }
void TInterfacedClient::GetClientAppLink2(char* Buf, std::int32_t& Len) { CopyToTextBuffer(Blank, Buf, Len); }
void TInterfacedClient::GetClientAppLink3(char* Buf, std::int32_t& Len) { CopyToTextBuffer(Blank, Buf, Len); }
void TInterfacedClient::GetClientName(char* Buf, std::int32_t& Len) { CopyToTextBuffer(DefaultName, Buf, Len); }
void TInterfacedClient::GetClientVersion(char* Buf, std::int32_t& Len) { CopyToTextBuffer(DefaultVersion, Buf, Len); }

void TInterfacedClient::CreateClientForm(TClass FormClass, InterfacePtr<IWGCFormInterface>& Result) {
  TForm* form = CreateFormOf(FormClass);
  // The form is adopted before its interface is asked for, so a form without IWGCFormInterface
  // still exists as an application form while the caller receives an empty Result.
  AdoptApplicationForm(form);
  Result = ObjectSupports<IWGCFormInterface>(form);
}

void TInterfacedClient::QueryClientObject(std::int32_t, InterfacePtr<IInterface>& Result) { Result.reset(); }

// ---- TPlugInClient

HRESULT TPlugInClient::QueryInterface(const TGUID& iid, void** obj) noexcept {
  return QueryInterfaceOf<IClientInterface, IZelvoClientInterface>(this, iid, obj);
}

// Both interfaces declare the counting operations; these overriders send calls through either one
// to the single counter in TInterfacedClient.
std::int32_t TPlugInClient::_AddRef() noexcept { return TInterfacedClient::_AddRef(); }
std::int32_t TPlugInClient::_Release() noexcept { return TInterfacedClient::_Release(); }

void TPlugInClient::GetClientName(char* Buf, std::int32_t& Len) { TInterfacedClient::GetClientName(Buf, Len); }

void TPlugInClient::GetClientVersion(char* Buf, std::int32_t& Len) { TInterfacedClient::GetClientVersion(Buf, Len); }

void TPlugInClient::RegisterToHost(IServicesInterface* Services, TObject* PlugIn) {
  TInterfacedClient::RegisterToHost(Services, PlugIn);
}

void TPlugInClient::UnregisterFromHost(IServicesInterface* Services) { TInterfacedClient::UnregisterFromHost(Services); }

void TPlugInClient::SetConnectionInfo(const std::string& S1, const std::string& S2, const std::string& S3,
                                      const std::string& S4, const std::string& S5) {
  TInterfacedClient::SetConnectionInfo(S1, S2, S3, S4, S5);
  FConnection[0] = S1;
  FConnection[1] = S2;
  FConnection[2] = S3;
  FConnection[3] = S4;
  FConnection[4] = S5;
}

InterfacePtr<IConnection> TPlugInClient::GetClientConnection() const {
  InterfacePtr<IConnection> connection;
  // The services are read on each call, so replacing or clearing them takes effect at once, also
  // for clients made earlier.
  if (IServicesInterface* services = GetPlugInServices()) services->GetConnection(FConnection[0].c_str(), connection);
  return connection;
}
