#include "platform/timer.h"

#include <bit>
#include <cstring>

#include "platform/wide_unsigned.h"

namespace zulan {

namespace {

// Nanoseconds to fine units: 1,193,182 timer clocks a second, 256 units per 65,536 clocks.
int64_t NanosToUnits(uint64_t nanos) {
    return static_cast<int64_t>((static_cast<WideUnsigned>(nanos) * TimerClockHz) / (256ull * 1000000000ull));
}

}  // namespace

int32_t Clock::ReadTimeStamp() {
    machine_.Pump();
    uint64_t now = machine_.MonotonicNanos();
    if (!started_) {
        TimeOfDay t = machine_.GetTimeOfDay();
        uint64_t hundredths = ((t.hours * 60ull + t.minutes) * 60ull + t.seconds) * 100ull + t.hundredths;
        originUnits_ = NanosToUnits(hundredths * 10000000ull);
        originNanos_ = now;
        started_ = true;
    }
    int64_t units = originUnits_ + NanosToUnits(now - originNanos_);
    return static_cast<int32_t>(static_cast<uint32_t>(units));
}

uint16_t RandomGenerator::Random(uint16_t n) {
    if (!seeded_) {
        TimeOfDay t = machine_.GetTimeOfDay();
        state_ = (uint32_t{t.hours} << 24) | (uint32_t{t.minutes} << 16) | (uint32_t{t.seconds} << 8) | t.hundredths;
        seeded_ = true;
    }
    uint32_t m = n >= 2 ? n : n + 1u;
    uint32_t t = state_ * 129u + 0x361962E9u;
    state_ = (t << 16) | (t >> 16);
    return static_cast<uint16_t>((t >> 16) % m);
}

namespace {

// One step of the generator from `state`; the number drawn is the low half of the new state. The
// multiplication by 129 is written as a shift and two additions, kept apart from each other so
// that the step costs three dependent operations rather than a multiply's latency: the dense
// snow is one long chain of steps.
inline uint32_t NextState(uint32_t state) {
    uint32_t shifted = state << 7;
    uint32_t offset = state + 0x361962E9u;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // Keeps the compiler from folding the two back into one slower three-part address sum.
    __asm__("" : "+r"(offset));
#endif
    const uint32_t t = shifted + offset;
    return (t << 16) | (t >> 16);
}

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
            state = NextState(state);
            StorePair(page + p, SpecklePair(state & 0xFFFF, base));
            state = NextState(state);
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

void DelayMs(Machine& machine, int16_t n) {
    if (n <= 0) return;
    machine.Pump();
    // 1190 clocks of the 1,193,182 Hz timer per period.
    machine.SleepNanos(static_cast<uint64_t>(n) * 1190ull * 1000000000ull / TimerClockHz);
}

}  // namespace zulan
