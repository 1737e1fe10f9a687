#pragma once

#include <compare>
#include <cstdint>

namespace tarvix {

// Fixed point with four decimals, as the database's money type and the platform's currency.
struct Currency {
    static constexpr std::int64_t kScale = 10'000;

    std::int64_t units = 0; // value x 10,000

    friend bool operator==(const Currency&, const Currency&) = default;
    friend auto operator<=>(const Currency&, const Currency&) = default;
};

} // namespace tarvix
