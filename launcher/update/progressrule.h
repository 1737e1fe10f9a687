#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvix::launcher {

// What the update window shows for a transferred file: control files (".inf" in any letter
// case) are not shown; others show their name without folder and position x 100 div size, the
// bar left where it is while the size is unknown (0).
struct TProgressRule {
    struct Step {
        bool ignored = false;
        std::string fileName;
        std::optional<int> position;
    };

    static Step Apply(std::string_view file, std::int64_t position, std::int64_t size);
};

} // namespace tarvix::launcher
