#pragma once

// What a card stores of the city picked in its province/city tree, whose nodes read "code|name":
// provinces have two-character codes, their cities longer ones below them. And the rule a card
// applies to a web address when the user leaves its box.

#include <string>

class TCityChoice {
public:
    TCityChoice() = delete;

    struct TStored {
        std::string CityCode; // the node's text as it stands
        std::string Province;
        std::string City;
    };
    // A province (a two-character code, or a node at the top) stores itself as the province and
    // an empty city; a city stores its parent as the province. Names are cut to 50 characters.
    static TStored Split(const std::string& NodeText, const std::string& ParentText, bool HasParent);

    // Without the leading "http://" (any letter case) and one trailing "/"; an https address
    // keeps its scheme.
    static std::string WebAddress(const std::string& Text);
};
