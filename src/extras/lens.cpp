/*
 * Puts the lens at a random place, x 500..2499 and y 500..1499, with fixed steps and an end 140010
 * units ahead.
 */
#include "extras/lens.h"

#include "game/time_stamps.h"
#include "zulan.h"

namespace zulan {

void StartLens(Zulan& z) {
    LensState& lens = z.game.lens;
    lens.lensUntil = TimeAfter(z.platform.ReadTimeStamp(), 140010);
    lens.lensX = static_cast<int16_t>(500 + z.platform.Random(2000));
    lens.lensY = static_cast<int16_t>(500 + z.platform.Random(1000));
    lens.lensStepX = 5;
    lens.lensStepY = 2;
}

}  // namespace zulan
