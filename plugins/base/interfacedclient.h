#pragma once

// The plug-in side of the host contract, compiled into every plug-in: the client base with the
// default of every operation, the pattern each plug-in's client follows, the services the
// plug-in keeps from its registration, and its one client.

#include "zaru/core/interfaces/clientinterface.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <atomic>
#include <cstdint>
#include <string>

// A counted object implementing IClientInterface; every operation has its default and no state.
// A derived client overrides an operation by overriding the virtual of the same name.
class TInterfacedClient : public IClientInterface {
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
  std::int32_t _AddRef() noexcept override;
  std::int32_t _Release() noexcept override;

  void GetClientObject(InterfacePtr<IInterface>& Result) override;
  bool SupportsServiceA() override { return true; }
  bool SupportsServiceB() override { return true; }
  bool SupportsServiceC() override { return true; }
  bool SupportsServiceD() override { return true; }
  bool SupportsServiceE() override { return true; }
  bool SupportsServiceF() override { return true; }
  bool SupportsServiceG() override { return true; }
  // Each says "该服务不支持此接口" and answers false when its capability flag is false.
  bool CallServiceA1() override;
  bool CallServiceA2() override;
  bool CallServiceB() override;
  bool CallServiceC() override;
  bool CallServiceD() override;
  bool CallServiceE() override;
  bool CallServiceF() override;
  bool CallServiceG1() override;
  bool CallServiceG2() override;
  bool CallServiceG3() override;
  bool CheckRequest(std::int32_t, std::int32_t, std::int32_t) override { return true; }
  bool CheckReady() override { return true; }
  // Text results follow the caller-capacity rule of the interface buffers.
  void GetClientAppLink(char* Buf, std::int32_t& Len) override;
  void GetClientAppLink2(char* Buf, std::int32_t& Len) override;
  void GetClientAppLink3(char* Buf, std::int32_t& Len) override;
  void GetClientName(char* Buf, std::int32_t& Len) override;
  void GetClientVersion(char* Buf, std::int32_t& Len) override;
  void RegisterToHost(IServicesInterface*, TObject*) override {}
  void UnregisterFromHost(IServicesInterface*) override {}
  // A new application form of the class; its IWGCFormInterface, none when it offers none.
  void CreateClientForm(TClass FormClass, InterfacePtr<IWGCFormInterface>& Result) override;
  void QueryClientValue(std::int32_t, std::string&) override {}
  bool CheckValue(std::int32_t) override { return true; }
  std::int32_t GetClientState() override { return 0; }
  void QueryClientObject(std::int32_t, InterfacePtr<IInterface>& Result) override;
  void SetConnectionInfo(const std::string&, const std::string&, const std::string&, const std::string&,
                         const std::string&) override {}

 protected:
  virtual ~TInterfacedClient() = default;

 private:
  std::atomic<std::int32_t> refs_{0};
};

// What every plug-in's client derives from: both client interfaces on one object, the four
// operations of IZelvoClientInterface being those of IClientInterface (an override of either
// reaches both), and the connection strings SetConnectionInfo hands over.
class TPlugInClient : public TInterfacedClient, public IZelvoClientInterface {
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
  std::int32_t _AddRef() noexcept final;
  std::int32_t _Release() noexcept final;

  void GetClientName(char* Buf, std::int32_t& Len) override;
  void GetClientVersion(char* Buf, std::int32_t& Len) override;
  void RegisterToHost(IServicesInterface* Services, TObject* PlugIn) override;
  void UnregisterFromHost(IServicesInterface* Services) override;
  void SetConnectionInfo(const std::string& S1, const std::string& S2, const std::string& S3, const std::string& S4,
                         const std::string& S5) override;

  // The connection the kept services answer for the connection name (empty unless
  // SetConnectionInfo gave one): the host's one connection. None before the plug-in registered.
  InterfacePtr<IConnection> GetClientConnection() const;
  const std::string& ConnectionName() const { return FConnection[0]; }

 protected:
  ~TPlugInClient() override = default;
  void ClearConnectionName() { FConnection[0].clear(); }

 private:
  std::string FConnection[5];
};

// The host services the plug-in's registration received: its forms reach the host through them.
// Kept until the library is unloaded.
IServicesInterface* GetPlugInServices();
void SetPlugInServices(IServicesInterface* Services);
