#pragma once
// Files the graphics tests make for themselves: resource archives and PCX pictures built byte by
// byte.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"

namespace zulan::gfxtest {

using test::AppendLong;
using test::AppendWord;

struct MemberPlan {
    std::string name;  // written upper case as given, padded with spaces to 13
    std::string data;
    uint16_t flags = 0;
    std::string extra = {};  // written after its length byte when flags bit 0 is set
    bool overrideSize = false;
    int32_t size = 0;  // the size field, when overridden
};

struct ArchivePlan {
    std::string magic = "QBr~";
    int16_t version = 31;
    uint16_t flags = 0;
    std::vector<MemberPlan> members;
};

inline std::string BuildArchive(const ArchivePlan& plan) {
    std::string out = plan.magic;
    AppendWord(out, static_cast<uint16_t>(plan.version));
    AppendWord(out, plan.flags);
    if (plan.flags & 2) out.append(40, '\x55');
    for (const MemberPlan& m : plan.members) {
        std::string name = m.name;
        name.resize(13, ' ');
        out += name;
        AppendLong(out, static_cast<uint32_t>(m.overrideSize ? m.size : static_cast<int32_t>(m.data.size())));
        AppendWord(out, m.flags);
        if (m.flags & 1) {
            out.push_back(static_cast<char>(m.extra.size()));
            out += m.extra;
        }
        out += m.data;
    }
    return out;
}

struct PcxPlan {
    int width = 1, height = 1;
    int bytesPerLine = 0;  // 0: the width rounded up to even, as encoders write it
    int planes = 1;
    uint8_t manufacturer = 10, version = 5;
    int xMin = 0, yMin = 0;
};

inline std::string PcxHeader(const PcxPlan& plan) {
    std::string h(128, '\0');
    int bpl = plan.bytesPerLine ? plan.bytesPerLine : (plan.width + 1) / 2 * 2;
    auto word = [&h](int at, int v) {
        h[at] = static_cast<char>(v & 0xFF);
        h[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    h[0] = static_cast<char>(plan.manufacturer);
    h[1] = static_cast<char>(plan.version);
    h[2] = 1;
    h[3] = 8;
    word(4, plan.xMin);
    word(6, plan.yMin);
    word(8, plan.xMin + plan.width - 1);
    word(10, plan.yMin + plan.height - 1);
    h[65] = static_cast<char>(plan.planes);
    word(66, bpl);
    return h;
}

// Run-length encoding of one stream of bytes, runs never longer than 63 and a data byte with its
// two top bits set always written as a run.
inline std::string EncodeRuns(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        size_t run = 1;
        while (i + run < bytes.size() && bytes[i + run] == bytes[i] && run < 63) ++run;
        if (run > 1 || (bytes[i] & 0xC0) == 0xC0) out.push_back(static_cast<char>(0xC0 | run));
        out.push_back(static_cast<char>(bytes[i]));
        i += run;
    }
    return out;
}

// 256 entries of 8-bit components, preceded by the usual 12 marker byte.
inline std::string PcxPalette(const std::array<uint8_t, 768>& rgb) {
    std::string out(1, '\x0C');
    out.append(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    return out;
}

inline std::array<uint8_t, 768> RampPalette() {
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((i * 37 + i / 3) & 0xFF);
    return p;
}

}  // namespace zulan::gfxtest
