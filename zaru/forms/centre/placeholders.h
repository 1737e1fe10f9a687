#pragma once

// Placeholder replacement in the related items' statements and links.

#include "zaru/core/expr/exprtext.h"

#include <string>
#include <string_view>

// "[" + Name + "]".
inline std::string PlaceholderToken(std::string_view Name)
{
    std::string token;
    token.reserve(Name.size() + 2);
    token.push_back('[');
    token.append(Name);
    token.push_back(']');
    return token;
}

// Every "[" + Name + "]", exact case; the replacement is not searched again.
inline std::string ReplacePlaceholder(std::string Text, std::string_view Name, std::string_view Value)
{
    const std::string token = PlaceholderToken(Name);
    std::size_t pos = 0;
    while ((pos = Text.find(token, pos)) != std::string::npos) {
        Text.replace(pos, token.size(), Value);
        pos += Value.size();
    }
    return Text;
}

// The same with the name's letter case aside.
inline std::string ReplacePlaceholderNoCase(const std::string& Text, std::string_view Name, std::string_view Value)
{
    return exprtext::ReplaceTextIgnoreCase(Text, PlaceholderToken(Name), Value);
}
