#pragma once

// Role codes: a letter "A" to "Z" and a digit "0" to "9", 260 in all. "A0" is the administrators'
// role and is never handed out.

#include <functional>
#include <string>
#include <vector>

class TGroupCodes {
public:
    // "A0", "A1" … "A9", "B0" … "Z9".
    static std::vector<std::string> BuildGroupIDList();
    // The first code after "A0" that IsTaken refuses; empty when all 259 are taken.
    static std::string NextFreeCode(const std::function<bool(const std::string&)>& IsTaken);
};
