/*
 * Makes the provider object that the framework uses to obtain connections. CreateConnProvider
 * hands out a provider holding one reference, and the provider deletes itself when the last
 * reference is released. Connections it makes do not depend on it afterwards.
 */
#include "provider/connprovider.h"

#include "provider/zelvoconnection.h"

#include <type_traits>

static_assert(std::is_same_v<decltype(&CreateConnProvider), TCreateConnProviderFunc>,
    "the export must have the signature the framework calls");

HRESULT TZelvoSoftCnProvider::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<IConnProvider>(this, iid, obj);
}

std::int32_t TZelvoSoftCnProvider::_AddRef() noexcept
{
    return ++refs_;
}

std::int32_t TZelvoSoftCnProvider::_Release() noexcept
{
    // The result of the atomic decrement is kept, because refs_ must not be read again once
    // another thread may have deleted the object.
    const std::int32_t left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

std::int32_t TZelvoSoftCnProvider::GetConnectionType()
{
    return 1;
}

void TZelvoSoftCnProvider::CreateConnection(
    const char* Server, const char* Port, const char*, const char*, const char*, InterfacePtr<IConnection>& Result)
{
    // Not counted: the connection lives until the process ends.
    Result = InterfacePtr<IConnection>(new TZelvoConnection(Server ? Server : "", Port ? Port : ""));
}

void TZelvoSoftCnProvider::CheckConnection(const char*, const char*) { }

void CreateConnProvider(IConnProvider** Provider, QObject*, IServicesInterface*)
{
    // With nowhere to store the provider, none is created.
    if (!Provider)
        return;
    auto* provider = new TZelvoSoftCnProvider;
    provider->_AddRef();
    *Provider = provider;
}
