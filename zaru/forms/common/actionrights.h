#pragma once

// Button rights of the generic windows. A function with action rights on shows a button only
// when its hint is one of the action words granted to the user, as the rights console stores
// them: each word in brackets, run together ("[Insert][Edit]"). A button without a hint always
// shows. Words match whole, so "[InsertDetail]" does not grant "Insert".

#include "zaru/core/zaru_global.h"

#include <string>
#include <string_view>

class IConnection;

class ZARU_EXPORT TActionRights {
public:
    TActionRights() = default;
    explicit TActionRights(std::string UserActionWords)
        : FWords(std::move(UserActionWords))
    { }
    // The words granted to the logged-in user on the function, by role or by name.
    static TActionRights Load(IConnection* Connection, const std::string& FunctionName);

    const std::string& Words() const { return FWords; }
    bool Allows(std::string_view Hint) const;

private:
    std::string FWords;
};
