#pragma once
// The PC's display as a host shows it: the 64,000-byte page of the 320 x 200 mode, the 6-bit DAC,
// the video mode and the 80 x 25 text console. The emulated PC writes it; hosts only read it.
#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/cache_line.h"
#include "platform/text_screen.h"

namespace zulan {

// Video modes the game switches between: the 80 x 25 text log of start-up and the game's
// 320 x 200 256-colour mode.
constexpr uint16_t TextMode = 3;
constexpr uint16_t GraphicsMode = 0x13;

constexpr int DisplayWidth = 320;
constexpr int DisplayHeight = 200;
constexpr int DisplayBytes = DisplayWidth * DisplayHeight;

// The DAC's six bits spread over eight, so 63 is full white.
constexpr uint8_t DacLevel(uint8_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

// The 256 colours of a DAC (768 six-bit levels) as a host's pixels: pack(red, green, blue) of
// the 8-bit levels.
template <typename Pack>
void MapDac(const uint8_t* dac, uint32_t* colours, Pack pack) {
    for (int i = 0; i < 256; ++i)
        colours[i] = pack(DacLevel(dac[3 * i]), DacLevel(dac[3 * i + 1]), DacLevel(dac[3 * i + 2]));
}

class Screen {
public:
    explicit Screen(std::FILE* textEcho) : text_(textEcho) {}

    const uint8_t* DisplayMemory() const { return display_.data(); }
    uint16_t VideoMode() const { return videoMode_; }
    // 256 x (R, G, B) as the game last wrote them, and a number that changes with every write
    // and every mode set.
    const std::array<uint8_t, 768>& Dac() const { return dac_; }
    uint32_t DacVersion() const { return dacVersion_; }
    const TextScreen& Text() const { return text_; }

private:
    friend class Machine;

    alignas(CacheLine) std::array<uint8_t, DisplayBytes> display_{};
    std::array<uint8_t, 768> dac_{};
    uint32_t dacVersion_ = 0;
    uint16_t videoMode_ = TextMode;
    TextScreen text_;
};

}  // namespace zulan
