/*
 * Decides whether a button shows by one substring search for its bracketed hint in the granted
 * words, so letter case counts and "Edit" is sought as "[Edit]".
 */
#include "zaru/forms/common/actionrights.h"

#include "zaru/core/clientutils.h"

TActionRights TActionRights::Load(IConnection* Connection, const std::string& FunctionName)
{
    return TActionRights(TClientUtils::GetActionRight(Connection, FunctionName));
}

bool TActionRights::Allows(std::string_view Hint) const
{
    if (Hint.empty())
        return true;
    std::string word(1, '[');
    word.append(Hint).push_back(']');
    return FWords.find(word) != std::string::npos;
}
