#pragma once

// Sums of saved counts (coins, experience, coins still to collect). The store holds 32-bit
// numbers, so a sum is made in 64 bits and stops at 0 and at 2,147,483,647 rather than wrap.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace common {

inline int AddToCount(int count, int64_t change) {
    return static_cast<int>(
        std::clamp<int64_t>(int64_t{count} + change, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace common
