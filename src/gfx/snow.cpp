#include "gfx/snow.h"

#include <bit>
#include <cstring>

namespace zulan {

namespace {

// A speckle's pair of colours from its number v: Random(0xFFFA) is v mod 65,530, i.e. v less
// 65,530 for the top six values.
inline uint16_t SpecklePair(uint32_t v, uint16_t base) {
    const uint32_t r = v >= 0xFFFAu ? v - 0xFFFAu : v;
    return static_cast<uint16_t>((r & 0x0F0Fu) + base);
}

inline void StorePair(uint8_t* at, uint16_t pair) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &pair, sizeof pair);
    } else {
        at[0] = static_cast<uint8_t>(pair & 0xFF);
        at[1] = static_cast<uint8_t>(pair >> 8);
    }
}

}  // namespace

void ScatterSpeckles(RandomGenerator& random, uint8_t* page, uint16_t start, uint16_t end, uint16_t maxGap,
                     uint8_t baseColour) {
    // The first gap is drawn the ordinary way, which seeds the generator if nothing has drawn yet.
    uint32_t p = start + uint32_t{random.Random(maxGap)};
    if (p > end) return;
    // The dense snow draws tens of thousands of numbers a frame, so the rest are drawn here with
    // the generator's own steps, each number reduced without a division.
    const uint32_t m = maxGap >= 2 ? maxGap : maxGap + 1u;
    const auto base = static_cast<uint16_t>(baseColour * 257u);
    uint32_t state = random.State();
    // One loop per way of reducing the gap's number, so the thickest snow does no more per
    // speckle than its two steps and its store.
    auto scatter = [&](auto gapOf) {
        for (;;) {
            state = NextRandomState(state);
            StorePair(page + p, SpecklePair(state & 0xFFFF, base));
            state = NextRandomState(state);
            p += 2 + gapOf(state & 0xFFFF);
            if (p > end) break;
        }
    };
    if (m == 1) {
        scatter([](uint32_t) { return 0u; });
    } else if ((m & (m - 1)) == 0) {
        scatter([m](uint32_t v) { return v & (m - 1); });
    } else {
        // For numbers and divisors below 65,536, ((ceil(2^32 / m) x v) mod 2^32) x m / 2^32 is v mod m.
        const uint32_t reciprocal = 0xFFFFFFFFu / m + 1u;
        scatter([m, reciprocal](uint32_t v) { return static_cast<uint32_t>((uint64_t{reciprocal * v} * m) >> 32); });
    }
    random.Seed(state);
}

}  // namespace zulan
