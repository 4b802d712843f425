#pragma once
// Files the shell tests make for themselves: a small but complete resource archive (language
// files, a font, every picture, the lens table) built byte by byte, so a test can run the whole
// start-up or break one member of it.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"

namespace zulan::shelltest {

using test::AppendLong;
using test::AppendWord;
using test::BuildArchive;
using test::WriteBytes;

// The 69 bytes of "zulan.cfg" on a first run, written out by hand from its layout.
inline std::string DefaultConfigurationBytes() {
    std::string bytes = "zulncfg";
    for (int v : {7, 2, 8, 7, 3, 64, 50, 6, 0, 72, 75, 80, 77, 54, 29, 17, 30, 31, 32, 15, 56})
        AppendWord(bytes, static_cast<uint16_t>(v));
    bytes += "Player 1";
    AppendWord(bytes, 4);
    bytes += "Player 2";
    AppendWord(bytes, 11);
    return bytes;
}

// A width x height picture; pixel(x, y) gives its colour; the palette's 8-bit entries come from
// palette8(entry) as (r, g, b).
struct Picture {
    int width = 1, height = 1;
    std::vector<uint8_t> pixels;  // row by row
    std::array<uint8_t, 768> palette8{};
    uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Picture MakePicture(int width, int height, uint8_t fill = 0) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * height, fill);
    return p;
}

// Version 5, one plane, run-length encoded, the palette in the last 768 bytes.
inline std::string EncodePcx(const Picture& p) {
    std::string out(128, '\0');
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    auto put16 = [&](int at, int v) {
        out[at] = static_cast<char>(v & 0xFF);
        out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    put16(8, p.width - 1);
    put16(10, p.height - 1);
    out[65] = 1;
    int line = p.width + (p.width & 1);
    put16(66, line);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < line; ++x) {
            uint8_t b = x < p.width ? p.pixels[static_cast<size_t>(y) * p.width + x] : 0;
            if ((b & 0xC0) == 0xC0) out.push_back(static_cast<char>(0xC1));
            out.push_back(static_cast<char>(b));
        }
    }
    out.push_back(12);
    out.append(reinterpret_cast<const char*>(p.palette8.data()), p.palette8.size());
    return out;
}

// A font whose every glyph is a filled 6 x height block, widths 6.
inline std::string MakeFont(uint8_t height = 7) {
    std::string out(2048, '\0');
    for (int c = 33; c < 256; ++c)
        for (int r = 0; r < height; ++r) out[8 * c + r] = static_cast<char>(0xFC);
    out.append(256, '\x06');
    out.push_back(static_cast<char>(height));
    return out;
}

inline std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// A language file with `infoCount` information messages and the other sections filled.
inline std::string MakeLanguage(const std::string& name, const std::string& font, int infoCount = 3) {
    std::vector<std::string> l = {"; a test language", "language=" + name, "font=" + font, "[info]"};
    for (int i = 0; i < infoCount; ++i) l.push_back("Info " + std::to_string(i));
    l.insert(l.end(), {"[msg0]", "Crash one", "Crash two", "[msg1]", "Bonus", "[msg2]", "[msg3]", "Kill a", "Kill b",
                       "Kill c", "[menu]", "Play,Options,Quit", "Back,Keys", "[keys]", "Esc,1,2,3", "4,5",
                       "[misc]", "off", "on"});
    return Lines(l);
}

// Everything start-up loads. Members may be replaced or removed before the archive is written.
struct GameData {
    std::map<std::string, std::string> members;
    std::array<uint8_t, 768> wormPalette8{};

    GameData() {
        members["ZULNLNG.00"] = MakeLanguage("English", "test.fnt");
        members["TEST.FNT"] = MakeFont();
        std::string lens;
        AppendWord(lens, 0);
        AppendWord(lens, 50);
        for (int k = 0; k < 2500; ++k) AppendWord(lens, static_cast<uint16_t>(k + k / 50));
        members["LENZ.DAT"] = lens;
        for (int i = 0; i <= 8; ++i) {
            // Item i is 10 pixels wide, except 3 (12) and 4 (15): widths in cells 2, 2 and 3.
            int w = i == 3 ? 12 : (i == 4 ? 15 : 10);
            int h = i == 4 ? 6 : 8;
            Picture p = MakePicture(w, h, static_cast<uint8_t>(100 + i));
            members["STUF0" + std::to_string(i) + ".PCX"] = EncodePcx(p);
        }
        // The worm sheet: tile u at (6u + 1, 0)..(6u + 5, 4), colours 25..32 along its rows.
        Picture worms = MakePicture(320, 10, 0);
        for (int u = 0; u < 8; ++u)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 5; ++x) worms.At(6 * u + 1 + x, y) = static_cast<uint8_t>((x + y) % 2 ? 25 + u : 7);
        for (int e = 0; e < 256; ++e) {
            worms.palette8[3 * e] = static_cast<uint8_t>(e);
            worms.palette8[3 * e + 1] = static_cast<uint8_t>(255 - e);
            worms.palette8[3 * e + 2] = static_cast<uint8_t>((e * 7) & 0xFF);
        }
        wormPalette8 = worms.palette8;
        members["WORMZ.PCX"] = EncodePcx(worms);
        members["READY.PCX"] = EncodePcx(MakePicture(60, 20, 220));
        Picture bar = MakePicture(320, 15, 0);
        for (int x = 100; x < 220; ++x) bar.At(x, 3) = 150;
        members["ZULN.PCX"] = EncodePcx(bar);
        Picture cursor = MakePicture(8, 8, 180);
        cursor.At(0, 0) = 15;
        members["CURSOR.PCX"] = EncodePcx(cursor);
    }

    void WriteArchive(const std::string& path) const {
        std::vector<std::pair<std::string, std::string>> list(members.begin(), members.end());
        WriteBytes(path, BuildArchive(list));
    }
};

}  // namespace zulan::shelltest
