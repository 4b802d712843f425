/*
 * Projects a table of stars with depth onto a page around a centre point. A call with the Start
 * flag scatters the stars and draws nothing; later calls draw them, bring them nearer when enough
 * time has passed, and send those that leave the clip rectangle back to full depth. StarField
 * carries the depths and the time of the last step between calls.
 */
#include "gfx/stars.h"

#include <algorithm>

namespace zulan {

namespace {

// Far away again, a little below the centre line so the reborn stars spread over the arena.
void Rebirth(StarField& stars, RandomGenerator& random, int i) {
    stars.starX[i] = static_cast<int16_t>(random.Random(320) - 160);
    stars.starY[i] = static_cast<int16_t>(random.Random(200) - 85);
    stars.starZ[i] = 255;
}

}  // namespace

void DrawStars(StarField& stars, const ClipRect& clip, Clock& clock, RandomGenerator& random, uint8_t* page,
               int16_t cx, int16_t cy, int16_t n, uint16_t delay, int16_t extra, uint8_t colourBase, int16_t flags) {
    // The tables hold 189 stars.
    const int count = std::min<int>(n, StarField::MaxStars);
    if (flags & StarFlags::Start) {
        for (int i = count; i >= 1; --i) {
            stars.starX[i] = static_cast<int16_t>(random.Random(320) - 160);
            stars.starY[i] = static_cast<int16_t>(random.Random(200) - 100);
            stars.starZ[i] = static_cast<int16_t>(random.Random(255));
        }
        return;
    }

    // The speed of the stars follows the clock, not the frame rate.
    const int32_t now = clock.ReadTimeStamp();
    // Unsigned 16-bit subtraction keeps a short interval right when the clock wraps.
    const bool move = static_cast<uint16_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(stars.lastStep)) > delay;
    if (move) stars.lastStep = clock.ReadTimeStamp();

    for (int pass = 0; pass <= extra; ++pass) {
        for (int i = count; i >= 1; --i) {
            const int z = stars.starZ[i];
            if (z == 0) {
                Rebirth(stars, random, i);
                continue;
            }
            // With cx 160, an x of 50 lands at 224 at depth 100 and at 288 at depth 50.
            const int sx = stars.starX[i] * 128 / z + cx;
            const int sy = stars.starY[i] * 128 / z + cy;
            if (!clip.Inside(sx, sy)) {
                Rebirth(stars, random, i);
                continue;
            }
            if (move) stars.starZ[i] = static_cast<int16_t>(z - 1);
            // Depths 0 to 255 add 0 to 7 to the colour. The clip rectangle must lie within the
            // page, as it alone bounds this index.
            page[sy * ScreenWidth + sx] = static_cast<uint8_t>(colourBase + stars.starZ[i] / 32);
        }
    }
}

}  // namespace zulan
