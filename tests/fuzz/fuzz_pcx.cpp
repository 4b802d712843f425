// The PCX loader on any file: the first input byte picks the load flags and the next two the
// block offset; the rest is the picture. No byte outside the destination may change.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_file.h"
#include "gfx/pcx.h"
#include "gfx/resource.h"
#include "support/test_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zulan;
    if (size < 3) return 0;
    const uint16_t flags = data[0] & 7;
    const uint16_t offset = static_cast<uint16_t>(data[1] | data[2] << 8);
    const std::string& path = fuzz::WriteScratch("pcx", data + 3, size - 3);

    constexpr uint8_t Sentinel = 0xA5;
    // Exactly a page, so the address sanitizer sees any write past it.
    auto page = std::make_unique<uint8_t[]>(PageBytes);
    std::fill(page.get(), page.get() + PageBytes, Sentinel);
    TestMachine machine;
    Palette palette{};
    int16_t result = LoadPcx(machine, path, page.get(), offset, palette, flags);
    if (result != 0 && result != -2 && result != -3 && result != PcxDoesNotFit && result != ResourceDamaged)
        fuzz::Violated("unexpected result");

    if (!(flags & LoadFlags::Block)) {
        // Rows 0..198 only.
        for (int i = 199 * ScreenWidth; i < PageBytes; ++i)
            if (page[i] != Sentinel) fuzz::Violated("page mode wrote below row 198");
    } else {
        for (int i = 0; i < offset && i < PageBytes; ++i)
            if (page[i] != Sentinel) fuzz::Violated("block mode wrote before the block");
        if (result == 0) {
            int64_t end = int64_t{offset} + ImageHeaderBytes + int64_t{ImageWidth(page.get() + offset)} *
                                                                   ImageHeight(page.get() + offset);
            if (end > PageBytes) fuzz::Violated("block runs past the page");
            for (int64_t i = end; i < PageBytes; ++i)
                if (page[i] != Sentinel) fuzz::Violated("block mode wrote past the block");
        }
    }
    if (result != 0 && result != PcxDoesNotFit) {
        for (int i = 0; i < PageBytes; ++i)
            if (page[i] != Sentinel) fuzz::Violated("a failed load changed the page");
    }
    if (!(flags & LoadFlags::SetPalette) && !machine.paletteWrites.empty())
        fuzz::Violated("display palette changed without the flag");
    return 0;
}
