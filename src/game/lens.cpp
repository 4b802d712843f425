#include "game/lens.h"

#include <array>
#include <cstdint>

#include "game/game.h"
#include "gfx/blits.h"
#include "platform/time_stamps.h"

namespace zulan {

namespace {

constexpr int LensSide = 51;   // the captured square
constexpr int LensTable = 50;  // the table bends 50 x 50 of its pixels
constexpr int LensEntries = LensTable * LensTable;
// Where the lens works in the sheet page: the captured square, the bent one, the table.
constexpr int CapturedAt = 0;
constexpr int BentAt = 3000;
constexpr int TableAt = Slot::LensTableOffset;

// The square under the lens's corner, row after row of the page in memory order: a square
// reaching past the right edge goes on at the start of the next row, as the lens always has.
// What would lie before the page or past its buffer (a lens just bounced off the top or left,
// or one low enough to reach below the arena) reads 0.
void CaptureUnderLens(const ScreenPage& page, uint8_t* block, int lx, int ly) {
    SetImageSize(block, LensSide, LensSide);
    uint8_t* out = block + ImageHeaderBytes;
    for (int r = 0; r < LensSide; ++r, out += LensSide) {
        const int start = (ly + r) * ScreenWidth + lx;
        for (int c = 0; c < LensSide; ++c) {
            const int at = start + c;
            out[c] = at >= 0 && at < PageBytes ? page[static_cast<size_t>(at)] : 0;
        }
    }
}

int16_t Add16(int16_t a, int b) { return static_cast<int16_t>(a + b); }

}  // namespace

void StartLens(Game& z) {
    LensState& lens = z.game.lens;
    lens.lensUntil = TimeAfter(z.platform.ReadTimeStamp(), 140010);
    lens.lensX = static_cast<int16_t>(500 + z.platform.Random(2000));
    lens.lensY = static_cast<int16_t>(500 + z.platform.Random(1000));
    lens.lensStepX = 5;
    lens.lensStepY = 2;
}

void DrawLens(Game& z) {
    const LensState& lens = z.game.lens;
    const int lx = lens.lensX / 10, ly = lens.lensY / 10;
    uint8_t* sheet = z.SheetPage.data();
    z.platform.store.LoadSlot(Slot::LensTable, sheet, TableAt);
    CaptureUnderLens(z.WorkPage, sheet + CapturedAt, lx, ly);
    // The table's words as they lie in the sheet page.
    std::array<uint16_t, LensEntries> offsets;
    for (int k = 0; k < LensEntries; ++k) offsets[static_cast<size_t>(k)] = ReadWord(sheet + TableAt + 2 * k);
    // An entry past the captured square reads 0 rather than what lies behind it.
    RemapImage(sheet + BentAt, sheet + CapturedAt, offsets.data(), LensTable);
    PutImage(z.gfx.clip, z.WorkPage.data(), sheet + BentAt, static_cast<int16_t>(lx), static_cast<int16_t>(ly), 1);
}

void MoveLens(Game& z) {
    LensState& lens = z.game.lens;
    if (!(z.platform.ReadTimeStamp() < lens.lensUntil)) return;
    lens.lensX = Add16(lens.lensX, lens.lensStepX);
    lens.lensY = Add16(lens.lensY, lens.lensStepY);
    // Each bounce draws its new speed only when its edge is passed, in this order.
    if (lens.lensX > 3000) lens.lensStepX = static_cast<int16_t>(1 - z.platform.Random(30));
    if (lens.lensX < 0) lens.lensStepX = static_cast<int16_t>(1 + z.platform.Random(30));
    if (lens.lensY > 1700) lens.lensStepY = static_cast<int16_t>(1 - z.platform.Random(20));
    if (lens.lensY < 0) lens.lensStepY = static_cast<int16_t>(1 + z.platform.Random(20));
}

}  // namespace zulan
