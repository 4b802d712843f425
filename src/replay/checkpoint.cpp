/*
 * Condenses the screen into one number a checkpoint can compare, and renders a count of clock
 * units as readable text.
 */
#include "replay/checkpoint.h"

#include <cstdio>
#include <string>

#include "platform/digest.h"
#include "platform/timer.h"
#include "platform/wide_unsigned.h"

namespace zulan::replay {

uint64_t PictureDigest(const Screen& screen) {
    Digest d;
    d.Add(screen.VideoMode());
    d.AddBytes(screen.DisplayMemory(), DisplayBytes);
    for (uint8_t c : screen.Dac()) d.Add(c);
    return d.Value();
}

std::string ClockText(uint64_t units) {
    // The product is taken in 128 bits before dividing, so large counts don't overflow. 6235
    // hundredths prints as 1:02.35; minutes never wrap into hours.
    uint64_t hundredths = static_cast<uint64_t>(static_cast<WideUnsigned>(units) * 256u * 100u / TimerClockHz);
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu.%02llu", static_cast<unsigned long long>(hundredths / 6000),
                  static_cast<unsigned long long>(hundredths / 100 % 60),
                  static_cast<unsigned long long>(hundredths % 100));
    return text;
}

}  // namespace zulan::replay
