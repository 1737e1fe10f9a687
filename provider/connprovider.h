#pragma once

// The factory the provider library hands to the framework: it makes the remote connection.

#include "provider/brellin_global.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <atomic>

class TZelvoSoftCnProvider final : public IConnProvider {
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override;
    std::int32_t _Release() noexcept override;

    // 1: the remote connection.
    std::int32_t GetConnectionType() override;
    // A new connection to that server and port. The account set, user and password are not
    // used: the user logs in through the connection afterwards.
    void CreateConnection(const char* Server, const char* Port, const char* Catalog, const char* UserName,
        const char* Password, InterfacePtr<IConnection>& Result) override;
    // Whether the server answers shows at the first call, so there is nothing to check here.
    void CheckConnection(const char* Server, const char* Port) override;

private:
    ~TZelvoSoftCnProvider() = default;

    std::atomic<std::int32_t> refs_ {0};
};

// The library's one export (see TCreateConnProviderFunc): a new provider carrying one reference
// for the caller. The application object and the host services are not used.
BRELLIN_EXPORT void CreateConnProvider(IConnProvider** Provider, QObject* Application, IServicesInterface* Services);
