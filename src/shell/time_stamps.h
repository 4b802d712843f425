#pragma once
// Time-stamp differences as the game compares them: signed 32-bit, wrapping like the old registers.
#include <cstdint>

namespace zulan {

inline int32_t UnitsBetween(int32_t earlier, int32_t later) {
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

}  // namespace zulan
