#pragma once

// The two forms of a stored list of user names: each name enclosed in commas (",li,wang,", the
// allowed users of business records and functions), and each name followed by ";" ("li;wang;",
// what the user picker returns and bookmarks store). Membership is always of a whole name, so
// "li" is not in "lily;".

#include "zaru/core/zaru_global.h"

#include <string>
#include <string_view>
#include <vector>

class ZARU_EXPORT TUserList {
public:
    TUserList() = delete;

    // The names of either form, in order, without empty ones.
    static std::vector<std::string> Names(std::string_view List);
    static bool InCommaList(std::string_view List, std::string_view Name);
    static bool InSemicolonList(std::string_view List, std::string_view Name);
    // ",a,b," from names; empty for none.
    static std::string CommaList(const std::vector<std::string>& Names);
    // "a;b;" from names; empty for none.
    static std::string SemicolonList(const std::vector<std::string>& Names);
    static std::string CommaToSemicolon(std::string_view List) { return SemicolonList(Names(List)); }
    static std::string SemicolonToComma(std::string_view List) { return CommaList(Names(List)); }
    // The first name of either form ("li;wang;" gives "li").
    static std::string FirstName(std::string_view List);
};
