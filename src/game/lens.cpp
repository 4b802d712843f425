#include "game/lens.h"

#include "platform/time_stamps.h"
#include "game/game.h"

namespace zulan {

void StartLens(Game& z) {
    LensState& lens = z.game.lens;
    lens.lensUntil = TimeAfter(z.platform.ReadTimeStamp(), 140010);
    lens.lensX = static_cast<int16_t>(500 + z.platform.Random(2000));
    lens.lensY = static_cast<int16_t>(500 + z.platform.Random(1000));
    lens.lensStepX = 5;
    lens.lensStepY = 2;
}

}  // namespace zulan
