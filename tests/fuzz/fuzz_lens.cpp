// The lens table on any bytes, as a member of an archive in memory. It loads when its side fits a
// page and the member holds the side's words, and the words land in the page as they are in the
// file; otherwise it is refused with the reason, the page untouched. A table written from the
// input's bytes loads back word for word.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "gfx/page.h"
#include "shell/start_up.h"

namespace {

using namespace zulan;

constexpr uint8_t Sentinel = 0x5A;

void Check(std::string_view member, const uint8_t* expected, int32_t expectedSide) {
    static auto page = std::make_unique<uint8_t[]>(PageBytes);
    std::memset(page.get(), Sentinel, PageBytes);
    fuzz::SetFile("zulan.dat", fuzz::Archive({{"LENZ.DAT", std::string(member)}}));
    int16_t side = -99;
    LensLoad load = ReadLensTable(fuzz::InMemory(), "lenz.dat|zulan.dat", page.get(), side);
    fuzz::Check(load.Opened(), "the member did not open");
    const size_t size = member.size();
    const int32_t n = size >= 4 ? static_cast<int16_t>(static_cast<uint8_t>(member[2]) | static_cast<uint8_t>(member[3]) << 8) : -1;
    const int64_t bytes = int64_t{n} * n * 2;
    const bool fits = size >= 4 && n >= 0 && bytes <= PageBytes && bytes + 4 <= static_cast<int64_t>(size);
    fuzz::Check(load.problem.empty() == fits, "a table refused that fits, or loaded that does not");
    if (fits) {
        fuzz::Check(side == n, "the side is not the file's");
        fuzz::Check(std::memcmp(page.get(), member.data() + 4, static_cast<size_t>(bytes)) == 0,
                    "the offsets are not the file's");
        if (expected)
            fuzz::Check(side == expectedSide && std::memcmp(page.get(), expected, static_cast<size_t>(bytes)) == 0,
                        "a written table loads back changed");
    } else {
        fuzz::Check(side == -99, "a refused table set the side");
        fuzz::Check(!expected, "a written table is refused");
    }
    static auto untouched = [] {
        auto p = std::make_unique<uint8_t[]>(PageBytes);
        std::memset(p.get(), Sentinel, PageBytes);
        return p;
    }();
    const size_t from = fits ? static_cast<size_t>(bytes) : 0;
    fuzz::Check(std::memcmp(page.get() + from, untouched.get() + from, PageBytes - from) == 0,
                "the page changed outside the table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(fuzz::Bytes(data, size), nullptr, 0);
    // Round trip: a side from the first byte and as many words as it needs, from the input.
    const int32_t n = size > 0 ? data[0] % 61 : 0;
    std::string table;
    fuzz::AppendWord(table, 0);
    fuzz::AppendWord(table, static_cast<uint16_t>(n));
    std::string words(static_cast<size_t>(2 * n * n), '\0');
    for (size_t k = 0; k < words.size(); ++k) words[k] = static_cast<char>(size > 1 ? data[1 + k % (size - 1)] : k);
    Check(table + words, reinterpret_cast<const uint8_t*>(words.data()), n);
    return 0;
}
