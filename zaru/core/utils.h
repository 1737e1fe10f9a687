#pragma once

// Small services for the client shell, the generic forms and the plug-ins. Class operations
// only; what is here so far is what the connection provider's dialogs need.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

class ZARU_EXPORT TUtils {
public:
    TUtils() = delete;

    // Clears Items and adds the login name of every user, in the order of the cached user
    // dataset (opened on first use).
    static void GetAllUsers(TStringList& Items);
};
