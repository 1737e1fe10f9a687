/*
 * Lists the role codes letter by letter and offers a new role the earliest one that the caller's
 * IsTaken does not claim.
 */
#include "plugins/admin/logic/groupcodes.h"

std::vector<std::string> TGroupCodes::BuildGroupIDList()
{
    std::vector<std::string> codes;
    codes.reserve(260);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        for (char digit = '0'; digit <= '9'; ++digit)
            codes.push_back({letter, digit});
    return codes;
}

std::string TGroupCodes::NextFreeCode(const std::function<bool(const std::string&)>& IsTaken)
{
    const std::vector<std::string> codes = BuildGroupIDList();
    // Starts at 1 because index 0 holds "A0".
    for (std::size_t i = 1; i < codes.size(); ++i)
        if (!IsTaken(codes[i]))
            return codes[i];
    return {};
}
