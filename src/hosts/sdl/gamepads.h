#pragma once
// Game pads through SDL's game-controller layer: the first pad steers one player, the second the
// other. A pad presses its player's direction keys with the D-pad or the left stick, Enter with A
// or Start and Esc with B or Back, as key bytes through the keyboard's own table. Pads plugged in
// or pulled out while the game runs are taken or let go, and whatever a pad held is released.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/pad_input.h"

union SDL_Event;
struct _SDL_GameController;

namespace zulan {

class Gamepads {
public:
    using PlayerKey = std::function<int(int player, int direction)>;
    using Deliver = std::function<void(uint8_t byte)>;

    // firstPlayer: the player the first pad steers. SDL's game-controller layer must be started.
    Gamepads(int firstPlayer, PlayerKey playerKey, Deliver deliver);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Takes the pad events of SDL's queue; others are left alone.
    void Event(const SDL_Event& event);
    // Lets go of every key the pads hold (the window lost the keyboard); held directions press
    // again when the pad next moves.
    void ReleaseAll();
    // The player each open pad steers, in the order the pads came.
    std::vector<int> Players() const;

private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int32_t instance = -1;
        int player = 0;
        PadWants wants;
        int pressed[PadDirections] = {};  // the key code each held direction pressed
    };

    void Open(int deviceIndex);
    void Close(int32_t instance);
    void TakeWaitingPads();
    void Update(Pad& pad);
    void Apply(Pad& pad, const PadWants& wants);
    void Press(int code);
    void Release(int code);
    Pad* Find(int32_t instance);

    int firstPlayer_;
    PlayerKey playerKey_;
    Deliver deliver_;
    std::vector<Pad> pads_;
    // How many pad buttons hold each key down: two pads may press the same key (Enter).
    std::array<uint8_t, 128> holds_{};
};

}  // namespace zulan
