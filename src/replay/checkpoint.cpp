#include "replay/checkpoint.h"

#include <cstdio>
#include <string>

#include "platform/digest.h"
#include "platform/timer.h"
#include "platform/wide_unsigned.h"

namespace zulan::replay {

uint64_t PictureDigest(Machine& machine) {
    Digest d;
    int16_t columns = 0;
    d.Add(machine.GetVideoMode(columns));
    d.AddBytes(machine.DisplayPage(), DisplayBytes);
    for (int i = 0; i < 256; ++i) {
        uint8_t r = 0, g = 0, b = 0;
        machine.GetPaletteEntry(static_cast<uint8_t>(i), r, g, b);
        d.Add(r);
        d.Add(g);
        d.Add(b);
    }
    return d.Value();
}

std::string ClockText(uint64_t units) {
    uint64_t hundredths = static_cast<uint64_t>(static_cast<WideUnsigned>(units) * 256u * 100u / TimerClockHz);
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu.%02llu", static_cast<unsigned long long>(hundredths / 6000),
                  static_cast<unsigned long long>(hundredths / 100 % 60),
                  static_cast<unsigned long long>(hundredths % 100));
    return text;
}

}  // namespace zulan::replay
