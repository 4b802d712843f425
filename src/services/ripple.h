#pragma once
// The water behind the main menu: the pixel values of the work page and the sheet page are the
// heights of a water surface, stepped with the two-field wave rule and stirred by the pointer.
#include <cstdint>

namespace zulan {

struct Services;

struct RippleState {
    // The mode of the last call; the water is set up flat whenever the mode changes.
    int16_t RippleMode = 0;
};

// One frame of the water into the work page, which the caller has just cleared. Slot 1 of the
// image store keeps the work page's field between frames, so whatever is drawn over the water
// afterwards does not disturb it.
void RippleEffect(Services& z, int16_t mode);

// One step of the wave rule from field a into field b over rows 1..198 (whole pages, distinct):
// b = (the four neighbours in a) div 2 - b, cut at 0, kept modulo 256.
void WaterStep(const uint8_t* a, uint8_t* b);

}  // namespace zulan
