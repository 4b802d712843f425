#pragma once
// Game timers are fine time stamps compared as signed 32-bit numbers, and they wrap. The
// arithmetic goes through unsigned 32 bits so that a wrap is a wrap and never an overflow.
#include <cstdint>

namespace zulan {

// now - then, as a signed 32-bit difference.
inline int32_t TimeSince(int32_t now, int32_t then) {
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(then));
}

// t + units, wrapping at 32 bits.
inline int32_t TimeAfter(int32_t t, int64_t units) {
    return static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(units));
}

}  // namespace zulan
