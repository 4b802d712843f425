/*
 * Turns one driver reading per poll into pointer and click fields, which the rectangle test then
 * reads without asking the driver again.
 */
#include "platform/mouse.h"

namespace zulan {

void Mouse::PollMouse() {
    if (MousePresent == 0) return;
    machine_.Pump();
    MouseReading reading = machine_.ReadMouse();
    MouseButtons = reading.buttons;
    // Halves driver columns 0..639 to 320 pixels, then shifts by 5: column 639 becomes 324.
    MouseX = static_cast<int16_t>(reading.column / 2 + 5);
    MouseY = static_cast<int16_t>(reading.row + 5);

    int16_t leftPresses = machine_.MousePresses(0);
    int16_t rightPresses = machine_.MousePresses(1);

    // Needs the button still down and an odd press count, so two presses between polls give 0.
    MouseLeftClick = (MouseButtons & leftPresses & 1) ? 1 : 0;
    MouseRightClick = (rightPresses == 1 && (MouseButtons & 2)) ? 1 : 0;

    // The release query asks for the button numbered by the left press count, as the game always did.
    int16_t releases = machine_.MouseReleases(leftPresses);
    MouseRelease = (MouseButtons & releases & 1) ? 1 : 0;
}
int16_t Mouse::PointerIn(int16_t x1, int16_t y1, int16_t x2, int16_t y2) const {
    if (MouseX < x1 || MouseX > x2 || MouseY < y1 || MouseY > y2) return -1;
    // A fresh left click gives 1 | 16 = 17; 0 means inside with nothing held.
    int16_t result = MouseButtons;
    if (MouseRelease) result = static_cast<int16_t>(result | 8);
    if (MouseLeftClick) result = static_cast<int16_t>(result | 16);
    return result;
}

}  // namespace zulan
