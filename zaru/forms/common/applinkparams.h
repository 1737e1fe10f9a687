#pragma once

// The parameters of an app link ("Action=EDIT&KeyField=12"): split at every "&", each piece's
// name before its first "=" and its value after it. Names compare without regard to letter case;
// a name given twice answers its first value.

#include "zaru/core/zaru_global.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ZARU_EXPORT TAppLinkParams {
public:
    TAppLinkParams() = default;
    // Separator: "&" in links, ";" in the parameter texts of the related items.
    explicit TAppLinkParams(std::string_view Params, char Separator = '&');

    bool Has(std::string_view Name) const;
    // Empty for a name the link does not carry.
    std::string Value(std::string_view Name) const;
    const std::vector<std::pair<std::string, std::string>>& Items() const { return FItems; }

private:
    std::vector<std::pair<std::string, std::string>> FItems;
};
