#pragma once
// The snow effect's speckles, drawn straight from the random generator.
#include <cstdint>

#include "platform/timer.h"

namespace zulan {

// Random speckles of colours baseColour + 0..15 from byte `start` on, as the snow effect draws
// them. The last pair may land at end + 1, so pages carry spare bytes behind the picture.
void ScatterSpeckles(RandomGenerator& random, uint8_t* page, uint16_t start, uint16_t end, uint16_t maxGap,
                     uint8_t baseColour);

}  // namespace zulan
