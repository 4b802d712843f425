/*
 * Works out which colours the game shows and which index a colour name stands for.
 * ReadPaletteSource gathers the hand-picked entries, WormzPalette turns them into the stored
 * palette, StartUpPalette replays the game's start-up on that, and ApplyPlayerColours lays the two
 * worm ramps on top; GamePalette runs the last three in that order. ColourIndex and the Ramps
 * table repeat the index layout that StartUpPalette writes, so the three have to change together.
 */
#include "palette.h"

#include <cmath>

namespace zpack {

namespace {

// These are the places whose colour comes from the source: 127..149 and 192 are not written by
// StartUpPalette, and 168..182 are filled there from entries 1..15.
bool HandPicked(int index) { return (index >= 127 && index <= 149) || (index >= 168 && index <= 182) || index == 192; }

struct Ramp {
    const char* name;
    int brightest;  // index of step 8
};
// Entry top - i holds step i (0 darkest, 8 brightest) of each ramp the start-up writes.
constexpr Ramp Ramps[] = {{"ash", 183},    {"red", 193},     {"green", 202}, {"blue", 211},
                          {"yellow", 220}, {"magenta", 229}, {"aqua", 238},  {"orange", 247}};

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 31.5 gives
// 32. std::lround would give 3 for the first.
int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// The three components of shade step e for colour number c, in the order the ramp stores them.
void ShadeStep(int c, int e, int& k1, int& k2, int& k4) {
    // Runs from 7 at step 0 to 63 at step 8, the highest value a 6-bit component can hold.
    int s = 7 * e + 7;
    // clang-format off
    switch (c) {
    case 8: k1 = 2 * e; k2 = RoundHalfEven(s / 2.0); k4 = s; break;
    case 9: k1 = s; k2 = 4 * e; k4 = e; break;
    case 10: k1 = 4 * e; k2 = 6 * e; k4 = 4 * e; break;
    case 11: k1 = s; k2 = RoundHalfEven(s / 3.0); k4 = RoundHalfEven(s / 2.0); break;
    case 12: k1 = 3 * e; k2 = 3 * e; k4 = 4 * e; break;
    // Here the bits of c choose the components that are lit: 1 for k1, 2 for k2 and 4 for k4.
    // Colour 5 lights k1 and k4; colour 0 stays black.
    default:
        k1 = (c & 1) ? s : 0;
        k2 = (c & 2) ? s : 0;
        k4 = (c & 4) ? s : 0;
    }
    // clang-format on
}

// Treats the palette as 768 bytes in a row, red, green, blue: byte 449 is the blue of entry 149
// and byte 450 the red of entry 150.
void SetByte(Palette& palette, int at, int value) {
    Rgb& entry = palette[at / 3];
    uint8_t v = static_cast<uint8_t>(value);
    if (at % 3 == 0) entry.r = v;
    else if (at % 3 == 1) entry.g = v;
    else entry.b = v;
}

}  // namespace

PaletteSource ReadPaletteSource(const fs::path& file) {
    PaletteSource source;
    for (const SourceLine& line : SplitLines(ReadFileText(file))) {
        if (IsCommentOrBlank(line.text)) continue;
        std::vector<std::string> words = Words(line.text);
        if (words.size() != 5) FailAt(file, line.number, "expected: index name red green blue");
        int index = ParseNumber(words[0], file, line.number);
        // A colour given for another entry would be overwritten by the start-up's ramps or the
        // worm colours.
        if (!HandPicked(index))
            FailAt(file, line.number, "only entries 127..149, 168..182 and 192 keep a colour of their own");
        Rgb rgb;
        uint8_t* parts[3] = {&rgb.r, &rgb.g, &rgb.b};
        for (int i = 0; i < 3; ++i) {
            int v = ParseNumber(words[2 + i], file, line.number);
            if (v < 0 || v > 63) FailAt(file, line.number, "colour components are 0..63");
            *parts[i] = static_cast<uint8_t>(v);
        }
        if (source.entries.count(index)) FailAt(file, line.number, "entry " + words[0] + " is given twice");
        // The lookup with an empty source tests for built-in names and numbers, so "none", "12" or
        // "red.3" cannot be given a second meaning.
        if (source.names.count(words[1]) || ColourIndex(words[1], PaletteSource{}) >= 0)
            FailAt(file, line.number, "the name " + words[1] + " is taken");
        source.entries[index] = rgb;
        source.names[words[1]] = index;
    }
    return source;
}

void ApplyPlayerColours(Palette& palette, int c0, int c1) {
    const int colours[2] = {c0, c1};
    for (int q = 0; q < 2; ++q) {
        // The first ramp starts at the blue byte of entry 149, so each triple k4, k1, k2 spans two
        // entries: the blue of one, then the red and green of the next. Colour 4 puts 63 into the
        // blue of 149 and leaves entry 150 with {0, 0, 56}, its blue coming from step 7. The
        // second ramp starts 27 bytes on, at the blue of 158.
        int at = 449 + 27 * q;
        for (int e = 8; e >= 0; --e) {
            int k1, k2, k4;
            ShadeStep(colours[q], e, k1, k2, k4);
            SetByte(palette, at++, k4);
            SetByte(palette, at++, k1);
            SetByte(palette, at++, k2);
        }
    }
}

Palette StartUpPalette(const Palette& wormz) {
    Palette p = wormz;
    for (int i = 0; i <= 8; ++i) {
        auto g = static_cast<uint8_t>(7 * i), v = static_cast<uint8_t>(7 * i + 7);
        p[191 - i] = {g, g, g};
        p[201 - i] = {v, 0, 0};
        p[210 - i] = {0, v, 0};
        p[219 - i] = {0, 0, v};
        p[228 - i] = {v, v, 0};
        p[237 - i] = {v, 0, v};
        p[246 - i] = {uint8_t(2 * i), v, v};
        p[255 - i] = {v, uint8_t(5 * i), uint8_t(2 * i)};
    }
    // Has to come before the next loop, which overwrites entries 1..15.
    for (int i = 1; i <= 15; ++i) p[167 + i] = p[i];
    for (int i = 0; i <= 63; ++i) {
        auto v = static_cast<uint8_t>(i);
        p[i] = {uint8_t(i / 3), v, v};
        // Both lines reach entry 63: i = 0 puts white there and i = 63 replaces it with the last
        // teal. The greys therefore begin at 64 with value 62 and end at 126 with black.
        p[63 + i] = {uint8_t(63 - i), uint8_t(63 - i), uint8_t(63 - i)};
    }
    return p;
}

Palette WormzPalette(const PaletteSource& source) {
    // Entries the start-up overwrites hold what they will show, so the picture looks right in
    // any viewer; the worm shades 25..32 show the first player's default ramp.
    Palette base{};
    base = StartUpPalette(base);
    ApplyPlayerColours(base, 4, 11);
    Palette wormz = base;
    for (const auto& [index, rgb] : source.entries) {
        wormz[index] = rgb;
        // The start-up copies 1..15 up to 168..182, so such a colour is also stored 167 places
        // lower: 168 at 1 and 182 at 15. Without that copy it would be lost at start-up.
        if (index >= 168 && index <= 182) wormz[index - 167] = rgb;
    }
    for (int i = 0; i < 8; ++i) wormz[25 + i] = base[150 + i];
    wormz[0] = {0, 0, 0};
    return wormz;
}

Palette GamePalette(const PaletteSource& source) {
    Palette p = StartUpPalette(WormzPalette(source));
    ApplyPlayerColours(p, 4, 11);
    return p;
}

// Tries fixed words, plain numbers, source names and ramp steps in turn. Source names cannot hide
// a ramp step, as ReadPaletteSource refuses such names.
int ColourIndex(const std::string& name, const PaletteSource& source) {
    if (name.empty()) return -1;
    if (name == "transparent" || name == "none") return 0;
    if (name.find_first_not_of("0123456789") == std::string::npos) {
        int v = std::stoi(name);
        return v <= 255 ? v : -1;
    }
    auto named = source.names.find(name);
    if (named != source.names.end()) return named->second;
    size_t dot = name.find('.');
    if (dot == std::string::npos || dot + 1 >= name.size()) return -1;
    std::string ramp = name.substr(0, dot), step = name.substr(dot + 1);
    // At most two digits, so the conversion below cannot overflow.
    if (step.find_first_not_of("0123456789") != std::string::npos || step.size() > 2) return -1;
    int n = std::stoi(step);
    if (ramp == "teal") return n <= 63 ? n : -1;
    // The darker ends lie at the higher index: grey.0 is 126 and grey.62 is 64, body.0 is 32 and
    // body.7 is 25. In the ramps below red.0 is 193 + 8 = 201.
    if (ramp == "grey") return n <= 62 ? 126 - n : -1;
    if (ramp == "body") return n <= 7 ? 32 - n : -1;
    for (const Ramp& r : Ramps)
        if (ramp == r.name) return n <= 8 ? r.brightest + 8 - n : -1;
    return -1;
}

}  // namespace zpack
