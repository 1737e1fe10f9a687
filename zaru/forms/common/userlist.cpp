/*
 * Converts stored user lists to name vectors and back, and tests membership on the raw text
 * without splitting it. Splitting accepts both separators, so a conversion between the forms needs
 * only Names and the other form's writer.
 */
#include "zaru/forms/common/userlist.h"

namespace {

// The text with the mark before and after it.
std::string enclosed(char Mark, std::string_view Text)
{
    std::string text(1, Mark);
    text.append(Text).push_back(Mark);
    return text;
}

// Whether the list, enclosed in its mark, holds the name enclosed in it.
bool holds(char Mark, std::string_view List, std::string_view Name)
{
    // With marks at both ends ",li," is not found in ",lily,", and a list that already has its
    // marks, enclosed again as ",,li,wang,,", still matches. The empty name is refused because
    // ",," would be found in an empty list.
    return !Name.empty() && enclosed(Mark, List).find(enclosed(Mark, Name)) != std::string::npos;
}

} // namespace

std::vector<std::string> TUserList::Names(std::string_view List)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // Runs one step past the last character, so "li;wang" without a closing separator still gives
    // "wang".
    for (std::size_t i = 0; i <= List.size(); ++i) {
        if (i == List.size() || List[i] == ',' || List[i] == ';') {
            if (i > start)
                names.emplace_back(List.substr(start, i - start));
            start = i + 1;
        }
    }
    return names;
}

bool TUserList::InCommaList(std::string_view List, std::string_view Name)
{
    return holds(',', List, Name);
}

bool TUserList::InSemicolonList(std::string_view List, std::string_view Name)
{
    return holds(';', List, Name);
}

std::string TUserList::CommaList(const std::vector<std::string>& Names)
{
    if (Names.empty())
        return {};
    std::string list = ",";
    for (const std::string& name : Names)
        list += name + ",";
    return list;
}

std::string TUserList::SemicolonList(const std::vector<std::string>& Names)
{
    std::string list;
    for (const std::string& name : Names)
        list += name + ";";
    return list;
}

std::string TUserList::FirstName(std::string_view List)
{
    const std::vector<std::string> names = Names(List);
    return names.empty() ? std::string() : names.front();
}
