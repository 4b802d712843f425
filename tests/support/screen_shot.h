#pragma once
// A shot of the screen as the game writes it (F12's "Zulancap.bmp", a script's `shot`): an 8-bit
// BMP of 320 x 200 with the 256 palette entries of the moment, bottom row first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/files.h"

namespace zulan::test {

class ScreenShot {
public:
    explicit ScreenShot(const std::string& file) : bytes_(ReadBytes(file)) {}

    size_t Size() const { return bytes_.size(); }
    bool Valid() const { return bytes_.size() == PixelsAt + 64000 && bytes_.compare(0, 2, "BM") == 0; }
    uint8_t At(int x, int y) const {
        return static_cast<uint8_t>(bytes_[PixelsAt + static_cast<size_t>(199 - y) * 320 + static_cast<size_t>(x)]);
    }
    // A palette entry as red, green, blue (stored blue first, each the 6-bit value times 4).
    std::array<int, 3> Rgb(int entry) const {
        const size_t o = 54 + 4 * static_cast<size_t>(entry);
        auto component = [&](size_t i) { return int{static_cast<uint8_t>(bytes_[o + i])}; };
        return {component(2), component(1), component(0)};
    }
    // Pixels of colours first..last in the rectangle (bounds inclusive).
    int Count(int x1, int y1, int x2, int y2, int first, int last) const {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += At(x, y) >= first && At(x, y) <= last;
        return n;
    }
    // Pixels that are not colour 0 in rows y1..y2.
    int Lit(int y1, int y2) const { return 320 * (y2 - y1 + 1) - Count(0, y1, 319, y2, 0, 0); }

private:
    static constexpr size_t PixelsAt = 1078;
    std::string bytes_;
};

}  // namespace zulan::test
