#include "services/ripple.h"

#include <cstring>

#include "services/services.h"
#include "gfx/page.h"

namespace zulan {

namespace {

constexpr int FirstWaterPixel = ScreenWidth;                    // row 1
constexpr int EndWaterPixel = PictureBytes - ScreenWidth;       // row 199 is never written
constexpr uint8_t StirHeight = 255;

// The new height of one pixel: half its four neighbours less its old height, cut at 0, kept
// modulo 256. The neighbours of a pixel at the start or end of a row are the last pixel of the row
// above and the first of the row below, as the water has always run.
//
// Worked in bytes throughout, so that a vector step holds as many pixels as it has bytes: the half
// of the four is the two halves of the pairs (rounded down, never above 255) plus 1 when both
// pairs are odd; that 1 never overflows the second half (an odd pair's half is at most 254). Their
// sum s and whether it passed 255 then give the result.
inline uint8_t WaterHeight(const uint8_t* __restrict a, const uint8_t* __restrict b, int p) {
    const uint8_t up = a[p - ScreenWidth], down = a[p + ScreenWidth], left = a[p - 1], right = a[p + 1];
    const auto vertical = static_cast<uint8_t>(up ^ down), across = static_cast<uint8_t>(left ^ right);
    const auto first = static_cast<uint8_t>((up & down) + (vertical >> 1));
    const auto second = static_cast<uint8_t>((left & right) + (across >> 1) + (vertical & across & 1));
    const auto sum = static_cast<uint8_t>(first + second);
    const bool over = second > static_cast<uint8_t>(~first);  // the true sum is 256 or more
    const uint8_t old = b[p];
    return (over || sum >= old) ? static_cast<uint8_t>(sum - old) : uint8_t{0};
}

// Rows 1..198 are 63,360 pixels: a whole number of vector steps of any width, so that the
// compiler needs no loop for a remainder.
static_assert((EndWaterPixel - FirstWaterPixel) % 64 == 0);

// Processors with 256-bit vectors take twice the pixels a step; the choice is made once, at start.
#if defined(__x86_64__) && defined(__GNUC__)
#define ZULAN_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define ZULAN_WIDE_VECTORS
#endif

}  // namespace

ZULAN_WIDE_VECTORS void WaterStep(const uint8_t* __restrict a, uint8_t* __restrict b) {
    // Each pixel comes only from a and from its own old height in b, so the order does not matter
    // and a vector step takes as many pixels as it holds bytes (the old game took two, with one
    // 16-bit store).
    for (int p = FirstWaterPixel; p < EndWaterPixel; ++p) b[p] = WaterHeight(a, b, p);
}

void RippleEffect(Services& z, int16_t mode) {
    RippleState& ripple = z.services.ripple;
    ImageStore& store = z.platform.store;
    uint8_t* work = z.WorkPage.data();
    uint8_t* sheet = z.SheetPage.data();
    if (mode != ripple.RippleMode) {
        // The caller has just cleared the work page: the water starts flat.
        FillBytes(sheet, 0, 0);
        ripple.RippleMode = mode;
        store.SaveSlot(Slot::MenuBackground, work);
    }
    store.LoadSlot(Slot::MenuBackground, work, 0);
    WaterStep(work, sheet);
    WaterStep(sheet, work);
    const Mouse& mouse = z.platform.mouse;
    if (mouse.MouseY < 198) {
        PutPixel(z.gfx.clip, work, mouse.MouseX, mouse.MouseY, StirHeight);
        PutPixel(z.gfx.clip, work, static_cast<int16_t>(mouse.MouseX + 1), mouse.MouseY, StirHeight);
    }
    store.SaveSlot(Slot::MenuBackground, work);
}

}  // namespace zulan
