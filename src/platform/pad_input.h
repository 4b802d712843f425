#pragma once
// What a game pad (the window's or the browser's) asks of the keyboard: its player's four
// direction keys and the two keys every screen answers to. The pad presses the same keys a
// player would, so the game, its key menus and anything that records the keyboard see nothing
// new. No SDL here.
#include <cstdint>

namespace zulan {

// Directions in the order of a player's control keys.
enum PadDirection { PadUp = 0, PadLeft = 1, PadDown = 2, PadRight = 3, PadDirections = 4 };

// The pad's buttons and left stick as read.
struct PadReading {
    bool dpad[PadDirections] = {};
    int16_t stickX = 0, stickY = 0;  // -32768 .. 32767, y grows downwards
    bool a = false, b = false, start = false, back = false;
};

// What the pad holds down.
struct PadWants {
    bool direction[PadDirections] = {};
    bool enter = false;   // A or Start
    bool escape = false;  // B or Back
    int stick = -1;       // the direction the stick holds, -1 none
    bool operator==(const PadWants&) const = default;
};

// The stick holds one direction at a time, that of its stronger axis, from half way out; once
// held, it lets go only under a third of the way (or when the other axis takes over clearly), so
// a stick resting near the threshold does not chatter. A worm turns one way at a time, so a
// diagonal of the stick does not press two keys (the D-pad's diagonals do, as two keys would).
constexpr int StickTakes = 16384;
constexpr int StickLets = 10923;

constexpr int StickDirection(int x, int y, int before) {
    int ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    int strongest = ax >= ay ? (x < 0 ? PadLeft : PadRight) : (y < 0 ? PadUp : PadDown);
    int strength = ax >= ay ? ax : ay;
    if (before >= 0) {
        bool horizontal = before == PadLeft || before == PadRight;
        int along = horizontal ? x : y;
        bool sameSide = (before == PadLeft || before == PadUp) ? along < 0 : along > 0;
        int held = along < 0 ? -along : along;
        if (sameSide && held >= StickLets && (strongest == before || strength < StickTakes)) return before;
    }
    return strength >= StickTakes ? strongest : -1;
}

constexpr PadWants InterpretPad(const PadReading& r, const PadWants& before) {
    PadWants w;
    w.stick = StickDirection(r.stickX, r.stickY, before.stick);
    for (int d = 0; d < PadDirections; ++d) w.direction[d] = r.dpad[d] || w.stick == d;
    w.enter = r.a || r.start;
    w.escape = r.b || r.back;
    return w;
}

}  // namespace zulan
