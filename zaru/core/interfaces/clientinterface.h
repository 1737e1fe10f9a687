#pragma once

// What plug-ins and their forms offer the host. All operations are standard.

#include "zaru/core/interfaces/iinterface.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/interfaces/servicesinterface.h"

#include <cstdint>
#include <string>

// A form handle a plug-in or dialog returns for a form class.
class ZARU_EXPORT IWGCFormInterface : public ICRMApplink {
 public:
  static constexpr TGUID IID = MakeGUID("{B4AF6B17-84B5-4A69-9BAB-014CDDD83B2D}");
  using Parent = ICRMApplink;

  virtual std::int32_t DoShowModal() = 0;
  virtual void Do_Close() = 0;

 protected:
  ~IWGCFormInterface() = default;
};

class ZARU_EXPORT IWGCClassInterface : public ICRMApplink {
 public:
  static constexpr TGUID IID = MakeGUID("{9771EF7B-3C66-4028-9A15-BC6EFAFE8A5E}");
  using Parent = ICRMApplink;

  virtual void Reserved2() = 0;

 protected:
  ~IWGCClassInterface() = default;
};

// Kept on the tab sheets of plug-in tab-sheet functions.
class ZARU_EXPORT TWGCTabSheetInterface : public ICRMApplink {
 public:
  static constexpr TGUID IID = MakeGUID("{3573F393-A6F7-471B-9E6F-0438CF7B3FCA}");
  using Parent = ICRMApplink;

  // A component owned by the function's form; the registry takes its owner as the form.
  virtual TComponent* GetTabComponent() = 0;
  virtual void Reserved3() = 0;
  virtual void Reserved4() = 0;
  virtual void Reserved5() = 0;

 protected:
  ~TWGCTabSheetInterface() = default;
};

// The full plug-in client.
class ZARU_EXPORT IClientInterface : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{0A1817F7-CCF7-46C0-BCDA-61C6CED82D6F}");
  using Parent = IInterface;

  virtual void GetClientObject(InterfacePtr<IInterface>& Result) = 0;
  virtual bool SupportsServiceA() = 0;
  virtual bool SupportsServiceB() = 0;
  virtual bool SupportsServiceC() = 0;
  virtual bool SupportsServiceD() = 0;
  virtual bool SupportsServiceE() = 0;
  virtual bool SupportsServiceF() = 0;
  virtual bool SupportsServiceG() = 0;
  // Each call is guarded by the capability flag of its letter.
  virtual bool CallServiceA1() = 0;
  virtual bool CallServiceA2() = 0;
  virtual bool CallServiceB() = 0;
  virtual bool CallServiceC() = 0;
  virtual bool CallServiceD() = 0;
  virtual bool CallServiceE() = 0;
  virtual bool CallServiceF() = 0;
  virtual bool CallServiceG1() = 0;
  virtual bool CallServiceG2() = 0;
  virtual bool CallServiceG3() = 0;
  virtual bool CheckRequest(std::int32_t Value1, std::int32_t Value2, std::int32_t Value3) = 0;
  virtual bool CheckReady() = 0;
  virtual void GetClientAppLink(char* Buf, std::int32_t& Len) = 0;
  virtual void GetClientAppLink2(char* Buf, std::int32_t& Len) = 0;
  virtual void GetClientAppLink3(char* Buf, std::int32_t& Len) = 0;
  virtual void GetClientName(char* Buf, std::int32_t& Len) = 0;
  virtual void GetClientVersion(char* Buf, std::int32_t& Len) = 0;
  virtual void RegisterToHost(IServicesInterface* Services, TObject* PlugIn) = 0;
  virtual void UnregisterFromHost(IServicesInterface* Services) = 0;
  virtual void CreateClientForm(TClass FormClass, InterfacePtr<IWGCFormInterface>& Result) = 0;
  virtual void QueryClientValue(std::int32_t Value, std::string& Result) = 0;
  virtual bool CheckValue(std::int32_t Value) = 0;
  virtual std::int32_t GetClientState() = 0;
  virtual void QueryClientObject(std::int32_t Value, InterfacePtr<IInterface>& Result) = 0;
  // S1 is the connection name.
  virtual void SetConnectionInfo(const std::string& S1, const std::string& S2, const std::string& S3,
                                 const std::string& S4, const std::string& S5) = 0;

 protected:
  ~IClientInterface() = default;
};

// The part of the plug-in client the shell uses. Not derived from IClientInterface: its four
// operations take their own slots.
class ZARU_EXPORT IZelvoClientInterface : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{8D300E55-A897-4923-85BD-426C8ECCEAEF}");
  using Parent = IInterface;

  virtual void GetClientName(char* Buf, std::int32_t& Len) = 0;
  virtual void GetClientVersion(char* Buf, std::int32_t& Len) = 0;
  virtual void RegisterToHost(IServicesInterface* Services, TObject* PlugIn) = 0;
  virtual void UnregisterFromHost(IServicesInterface* Services) = 0;

 protected:
  ~IZelvoClientInterface() = default;
};

// The two exports of every plug-in library, looked up by the names "CreateClient" and
// "CreateZelvoClient": the plug-in's one client, carrying one reference for the caller. The
// application object is not used; the services are only held for the duration of the call.
using TCreateClientFunc = void (*)(IClientInterface** Client, TObject* App, IServicesInterface* Services);
using TCreateZelvoClientFunc = void (*)(IZelvoClientInterface** Client, TObject* App, IServicesInterface* Services);
