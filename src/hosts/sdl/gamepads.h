#pragma once
// Game pads through SDL's game-controller layer: the first pad belongs to one player, the second
// to the other. A pad's D-pad or left stick gives its player's directions, A or Start a confirm,
// B or Back a back; the PC turns them into keys. Pads plugged in or pulled out while the game
// runs are taken or let go, and whatever a pad held is let go.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host.h"
#include "platform/pad_input.h"

union SDL_Event;
struct _SDL_GameController;

namespace zulan {

class Gamepads {
public:
    // A player's control went down or up.
    using Deliver = std::function<void(int player, PadControl control, bool down)>;

    // firstPlayer: the player the first pad steers. SDL's game-controller layer must be started.
    Gamepads(int firstPlayer, Deliver deliver);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Takes the pad events of SDL's queue; others are left alone.
    void Event(const SDL_Event& event);
    // Lets go of every control the pads hold (the window lost the keyboard); held directions
    // press again when the pad next moves.
    void ReleaseAll();
    // The player each open pad steers, in the order the pads came.
    std::vector<int> Players() const;

private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int32_t instance = -1;
        int player = 0;
        PadWants wants;
    };

    void Open(int deviceIndex);
    void Close(int32_t instance);
    void TakeWaitingPads();
    void Update(Pad& pad);
    void Apply(Pad& pad, const PadWants& wants);
    Pad* Find(int32_t instance);

    int firstPlayer_;
    Deliver deliver_;
    std::vector<Pad> pads_;
};

}  // namespace zulan
