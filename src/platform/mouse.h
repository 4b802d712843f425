#pragma once
// The optional mouse: one poll per frame leaves the pointer and the button events here for the
// screens to read.
#include <cstdint>

#include "platform/machine.h"

namespace zulan {

class Mouse {
public:
    explicit Mouse(Machine& machine) : machine_(machine) {}

    // The driver's reset at start-up: -1 and the number of buttons with a driver, else 0.
    int16_t ResetMouse(int16_t& buttons) { return machine_.ResetMouse(buttons); }
    // The motion since the last query into MouseX and MouseY, as the setup screen asks for it.
    void ReadMotion() { machine_.MouseMotion(MouseX, MouseY); }
    void PollMouse();
    // -1 outside the rectangle (bounds inclusive); inside the buttons, plus bit 3 for a release
    // and bit 4 for a left click seen by the last poll.
    int16_t PointerIn(int16_t x1, int16_t y1, int16_t x2, int16_t y2) const;

    int16_t MousePresent = 0;
    int16_t MouseX = 0;
    int16_t MouseY = 0;
    int16_t MouseButtons = 0;
    int16_t MouseLeftClick = 0;
    int16_t MouseRightClick = 0;
    int16_t MouseRelease = 0;

private:
    Machine& machine_;
};

}  // namespace zulan
