/*
 * Unpacks the shared services and one field's settings for the lower-level star routine, so a
 * screen passes only its field.
 */
#include "services/services.h"

namespace zulan {

namespace {
constexpr uint8_t StarColourBase = 184;
}

void DrawStars(Services& z, const StarSettings& field, int16_t extra, int16_t flags) {
    DrawStars(z.gfx.stars, z.gfx.clip, z.platform.clock, z.platform.random, z.WorkPage.data(), field.centreX,
              field.centreY, field.count, field.interval, extra, StarColourBase, flags);
}

}  // namespace zulan
