/*
 * Polls the mouse driver into plain fields that PointerIn tests against a rectangle, so its
 * answers are as old as the last PollMouse.
 */
#include "platform/mouse.h"

namespace zulan {

void Mouse::PollMouse() {
    if (MousePresent == 0) return;
    machine_.Pump();
    int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    MouseCall(ax, bx, cx, dx);
    MouseButtons = bx;
    // The driver counts 640 units across 320 pixels, hence the halving: 320 becomes 165.
    MouseX = static_cast<int16_t>(cx / 2 + 5);
    MouseY = static_cast<int16_t>(dx + 5);

    // The query zeroes that button's count, so the next poll sees only newer presses.
    ax = 5, bx = 0;
    MouseCall(ax, bx, cx, dx);
    int16_t leftPresses = bx;
    ax = 5, bx = 1;
    MouseCall(ax, bx, cx, dx);
    int16_t rightPresses = bx;

    MouseLeftClick = (MouseButtons & leftPresses & 1) ? 1 : 0;
    MouseRightClick = (rightPresses == 1 && (MouseButtons & 2)) ? 1 : 0;

    // The release query asks for the button numbered by the left press count, as the game always did.
    ax = 6, bx = leftPresses;
    MouseCall(ax, bx, cx, dx);
    MouseRelease = (MouseButtons & bx & 1) ? 1 : 0;
}

int16_t Mouse::PointerIn(int16_t x1, int16_t y1, int16_t x2, int16_t y2) const {
    if (MouseX < x1 || MouseX > x2 || MouseY < y1 || MouseY > y2) return -1;
    // 0 means inside with nothing pressed; a left click gives 1 + 16 = 17.
    int16_t result = MouseButtons;
    if (MouseRelease) result = static_cast<int16_t>(result | 8);
    if (MouseLeftClick) result = static_cast<int16_t>(result | 16);
    return result;
}

}  // namespace zulan
