/*
 * Answers interface queries for the link objects and deletes an object when its last reference is
 * released.
 */
#include "client/linkobject.h"

HRESULT TCountedLinkObject::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<IExecuteObject>(this, iid, obj);
}

std::int32_t TCountedLinkObject::_Release() noexcept
{
    // Kept in a local because FRefs no longer exists after the delete.
    const std::int32_t left = --FRefs;
    if (left == 0)
        delete this;
    return left;
}
