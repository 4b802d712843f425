#include "extras/ripple.h"

#include <cstring>

#include "extras/services.h"
#include "gfx/page.h"

namespace zulan {

namespace {

constexpr int FirstWaterPixel = ScreenWidth;                    // row 1
constexpr int EndWaterPixel = PictureBytes - ScreenWidth;       // row 199 is never written
constexpr uint8_t StirHeight = 255;

// The new height of one pixel. The neighbours of a pixel at the start or end of a row are the
// last pixel of the row above and the first of the row below, as the water has always run.
inline uint8_t WaterHeight(const uint8_t* __restrict a, const uint8_t* __restrict b, int p) {
    const int v = ((a[p - ScreenWidth] + a[p - 1] + a[p + 1] + a[p + ScreenWidth]) >> 1) - b[p];
    return static_cast<uint8_t>(v < 0 ? 0 : v);  // 256..510 wrap around
}

}  // namespace

void WaterStep(const uint8_t* __restrict a, uint8_t* __restrict b) {
    // Two pixels at a time, written with one 16-bit store; each comes only from a and from its
    // own old height in b, so the order does not matter.
    for (int p = FirstWaterPixel; p < EndWaterPixel; p += 2) {
        const uint16_t pair =
            static_cast<uint16_t>(WaterHeight(a, b, p) | (static_cast<uint16_t>(WaterHeight(a, b, p + 1)) << 8));
        std::memcpy(b + p, &pair, sizeof pair);
    }
}

void RippleEffect(Services& z, int16_t mode) {
    RippleState& ripple = z.extras.ripple;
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
