/*
 * Turns SDL controller events into presses and releases for two players. A button or stick event
 * of an open pad makes Update read the whole pad again, and Apply compares the result with the
 * wants kept in that pad and hands only the differences to deliver_. Open and Close keep pads_ in
 * step with the devices, at most one pad to a player, and the stored wants decide which releases
 * are still owed.
 */
#include "hosts/sdl/gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <utility>


namespace zulan {

namespace {

PadReading Read(SDL_GameController* c) {
    PadReading r;
    r.dpad[PadUp] = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0;
    r.dpad[PadLeft] = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
    r.dpad[PadDown] = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0;
    r.dpad[PadRight] = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
    r.stickX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    r.stickY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    r.a = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A) != 0;
    r.b = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B) != 0;
    r.start = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_START) != 0;
    r.back = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_BACK) != 0;
    return r;
}

}  // namespace

// A firstPlayer other than 1 counts as 0, so 1 - firstPlayer_ is the other player. deliver_ may be
// called before the constructor returns, when a pad taken here has a control held.
Gamepads::Gamepads(int firstPlayer, Deliver deliver)
    : firstPlayer_(firstPlayer == 1 ? 1 : 0), deliver_(std::move(deliver)) {
    // Pads already plugged in arrive as device events too; this takes them even if those events
    // are not looked at before the first key query.
    TakeWaitingPads();
}

Gamepads::~Gamepads() {
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
}

// The pointer goes into pads_, so it holds only until a pad is added or erased.
Gamepads::Pad* Gamepads::Find(int32_t instance) {
    for (Pad& pad : pads_)
        if (pad.instance == instance) return &pad;
    return nullptr;
}

std::vector<int> Gamepads::Players() const {
    std::vector<int> players;
    for (const Pad& pad : pads_) players.push_back(pad.player);
    return players;
}

void Gamepads::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    int32_t instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // The instance check makes a second Open of the same pad do nothing, which TakeWaitingPads
    // relies on when it goes through all devices.
    if (instance < 0 || Find(instance)) return;
    // Players in turn: the first pad's, then the other; a third pad waits for a free player.
    int player = -1;
    for (int candidate : {firstPlayer_, 1 - firstPlayer_}) {
        bool taken = std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.player == candidate; });
        if (!taken) {
            player = candidate;
            break;
        }
    }
    // Both players have a pad: this one stays unopened until Close calls TakeWaitingPads.
    if (player < 0) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    Pad pad;
    pad.controller = controller;
    pad.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    pad.player = player;
    pads_.push_back(pad);
    Update(pads_.back());
}

void Gamepads::Close(int32_t instance) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == instance; });
    if (it == pads_.end()) return;
    // The releases need the pad's player, so they go out before the erase. Only after it is the
    // player free: with pads on 0 and 1 and a third waiting, pulling out the pad on 0 gives the
    // third player 0.
    Apply(*it, PadWants{});
    SDL_GameControllerClose(it->controller);
    pads_.erase(it);
    TakeWaitingPads();
}

void Gamepads::TakeWaitingPads() {
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) Open(i);
}

void Gamepads::Event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // SDL puts a device index in `which` for an added pad, but an instance id for a
            // removed one.
            Open(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* pad = Find(event.cbutton.which)) Update(*pad);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* pad = Find(event.caxis.which)) Update(*pad);
            break;
        default:
            break;
    }
}

void Gamepads::ReleaseAll() {
    for (Pad& pad : pads_) Apply(pad, PadWants{});
}

void Gamepads::Update(Pad& pad) { Apply(pad, InterpretPad(Read(pad.controller), pad.wants)); }

void Gamepads::Apply(Pad& pad, const PadWants& wants) {
    // Releases first, so a turn from one direction straight to another lets go of the old key
    // before the new one goes down, as fingers on the keys would.
    const bool was[PadControls] = {pad.wants.direction[0], pad.wants.direction[1], pad.wants.direction[2],
                                   pad.wants.direction[3], pad.wants.enter,        pad.wants.escape};
    // The index is cast to PadControl below, so both arrays must keep that enum's order.
    const bool now[PadControls] = {wants.direction[0], wants.direction[1], wants.direction[2],
                                   wants.direction[3], wants.enter,        wants.escape};
    for (int c = 0; c < PadControls; ++c)
        if (was[c] && !now[c]) deliver_(pad.player, static_cast<PadControl>(c), false);
    for (int c = 0; c < PadControls; ++c)
        if (!was[c] && now[c]) deliver_(pad.player, static_cast<PadControl>(c), true);
    pad.wants = wants;
}

}  // namespace zulan
