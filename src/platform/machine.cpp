/*
 * Stands between the host and the game: TakeEvents drains the host's queue and Take routes each
 * event to the keys, pads, mouse counters or pending flags. Keys and pads both end as set-1 bytes
 * handed to the sink, each with its own record of what is down, so that every make can be matched
 * by its break. The waits take events too, but a closed window is only remembered there; Pump is
 * what throws QuitRequest. Mouse state gathers between queries, and reading the counters empties
 * them.
 */
#include "platform/machine.h"

#include <algorithm>
#include <utility>

#include "platform/keyboard.h"
#include "platform/text_glyphs.h"

namespace zulan {

namespace {

// The place of the Pause key on the keyboard (USB usage 0x48).
constexpr int PausePosition = 72;

}  // namespace

// screen_ reads the echo file from options_, as the parameter has been moved from by then;
// options_ must therefore stay declared before screen_.
Machine::Machine(Host& host, MachineOptions options)
    : host_(host), options_(std::move(options)), screen_(options_.textEcho) {
    // The machine starts in text mode with the text colours in the DAC, as after a mode set.
    LoadTextPalette(*this);
    host_.Show(screen_);
}

void Machine::SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    // Three bytes per colour, so index 255 starts at 765, the last triple of the 768. Values keep
    // their low six bits: 64 becomes 0.
    uint8_t* e = &screen_.dac_[index * 3u];
    e[0] = red & 63;
    e[1] = green & 63;
    e[2] = blue & 63;
    ++screen_.dacVersion_;
}

void Machine::GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) const {
    const uint8_t* e = &screen_.dac_[index * 3u];
    red = e[0];
    green = e[1];
    blue = e[2];
}

void Machine::SetVideoMode(uint16_t mode) {
    if (mode != TextMode && mode != GraphicsMode) return;
    screen_.videoMode_ = mode;
    ++screen_.dacVersion_;
    // Setting the text mode reloads its colours, so the exit lines are readable whatever the
    // game left in the DAC.
    if (mode == TextMode) LoadTextPalette(*this);
}

void Machine::WaitRetrace() {
    host_.WaitRetrace();
    TakeEvents();
}

void Machine::FrameShown() {
    host_.FrameShown();
    TakeEvents();
}

void Machine::SleepNanos(uint64_t nanos) {
    host_.SleepUntil(host_.MonotonicNanos() + nanos);
    TakeEvents();
}

void Machine::Pump() {
    host_.Poll();
    TakeEvents();
    // A closed window ends the program through its normal shutdown (a host says so once).
    if (quitPending_) {
        // Cleared before the throw, so that a Pump during the shutdown does not throw again.
        quitPending_ = false;
        throw QuitRequest{};
    }
}

void Machine::TakeEvents() {
    HostEvent event;
    while (host_.NextEvent(event)) Take(event);
}

void Machine::Take(const HostEvent& event) {
    switch (event.kind) {
        case HostEvent::Kind::KeyDown:
        case HostEvent::Kind::KeyUp:
            TakeKey(event.code, event.kind == HostEvent::Kind::KeyDown);
            break;
        case HostEvent::Kind::PointerMove:
            // Driver units are twice as fine across as the 320-pixel page: column 160 becomes 320,
            // while rows stay as they are.
            MouseMovedTo(event.x * 2, event.y);
            break;
        case HostEvent::Kind::PointerButton:
            MouseButton(event.code, event.down);
            break;
        case HostEvent::Kind::Pad:
            if (event.player < 2 && event.code >= 0 && event.code < PadControls)
                TakePad(event.player, static_cast<PadControl>(event.code), event.down);
            break;
        case HostEvent::Kind::Closed:
            quitPending_ = true;
            break;
        case HostEvent::Kind::FocusLost: {
            // Keys are released before Pause goes out. Pause is delivered directly and not through
            // TakeKey, so held_ does not show it as down and no release is owed.
            bool pause = event.down && options_.pauseOnFocusLoss && roundInPlay_;
            ReleaseEverything();
            // As if the player had pressed Pause: the game's own pause screen, which a key ends.
            if (pause) Deliver(TranslateKey(PausePosition, KeyAction::Make));
            break;
        }
        case HostEvent::Kind::ScanByte:
            DeliverScanByte(static_cast<uint8_t>(event.code));
            break;
        case HostEvent::Kind::RemotePlayer: {
            if (event.code < 0 || event.code >= RemotePlayerChanges) break;
            const auto change = static_cast<RemotePlayerChange>(event.code);
            remotePlayerJoined_ = change == RemotePlayerChange::Joined;
            // When both places are taken the older change is dropped: after a, b, c the queue
            // holds b, c.
            if (remoteChangesPending_ == remoteChanges_.size()) {
                remoteChanges_[0] = remoteChanges_[1];
                --remoteChangesPending_;
            }
            remoteChanges_[remoteChangesPending_++] = change;
            break;
        }
    }
}

bool Machine::TakeRemotePlayerChange(RemotePlayerChange& change) {
    if (remoteChangesPending_ == 0) return false;
    change = remoteChanges_[0];
    remoteChanges_[0] = remoteChanges_[1];
    --remoteChangesPending_;
    return true;
}

void Machine::Deliver(const ScanBytes& bytes) {
    for (int i = 0; i < bytes.count; ++i) DeliverScanByte(bytes.bytes[i]);
}

// held_ decides the action. Down, down, up for Q (position 20) gives Make, Repeat, Break: bytes
// 0x10, 0x10, 0x90.
void Machine::TakeKey(int position, bool down) {
    if (position <= 0 || position >= KeyPositionCount) return;
    if (!down && !held_[position]) return;
    KeyAction action = !down ? KeyAction::Break : (held_[position] ? KeyAction::Repeat : KeyAction::Make);
    held_[position] = down;
    Deliver(TranslateKey(position, action));
}

void Machine::ReleaseEverything() {
    // Keys let go of while another window has the keyboard would otherwise stay down for ever.
    for (int position = 0; position < KeyPositionCount; ++position)
        if (held_[position]) TakeKey(position, false);
    for (int player = 0; player < 2; ++player)
        for (int control = 0; control < PadControls; ++control) TakePad(player, static_cast<PadControl>(control), false);
}

void Machine::RoundInPlay(bool inPlay, const std::array<std::array<int16_t, 4>, 2>& playerKeys) {
    roundInPlay_ = inPlay;
    playerKeys_ = playerKeys;
}

// The code sent on the press is kept in padPressed_ and used for the release, so a control held
// while the round ends or the settings change still releases the key it pressed. A second down of
// a held control is ignored, which keeps its share in padHolds_ at one.
void Machine::TakePad(int player, PadControl control, bool down) {
    int16_t& pressed = padPressed_[player][static_cast<int>(control)];
    if (!down) {
        ReleaseCode(pressed);
        pressed = 0;
        return;
    }
    if (pressed != 0) return;
    int code = 0;
    switch (control) {
        case PadControl::Up:
        case PadControl::Left:
        case PadControl::Down:
        case PadControl::Right: {
            // In a round a pad is its player's keys; on every other screen it is the arrows.
            constexpr int Arrows[4] = {Key::Up, Key::Left, Key::Down, Key::Right};
            // Both tables run up, left, down, right, so PadControl's four directions must keep the
            // values 0 to 3 in that order.
            int direction = static_cast<int>(control);
            code = roundInPlay_ ? playerKeys_[player][direction] : Arrows[direction];
            break;
        }
        case PadControl::Confirm:
            code = Key::Enter;
            break;
        case PadControl::Back:
            code = Key::Escape;
            break;
    }
    // A player's key of 0 sends nothing, and the upper bound keeps the index inside padHolds_.
    if (code <= 0 || code >= 128) return;
    pressed = static_cast<int16_t>(code);
    PressCode(code);
}

// Only the first holder of a key sends its make and only the last one its break. If both pads hold
// Enter, the first press sends 0x1C, the second raises the count to 2, one release lowers it to 1
// silently, and the other sends 0x9C. A code without a key gives position -1, for which
// TranslateKey returns no bytes.
void Machine::PressCode(int code) {
    if (padHolds_[code]++ != 0) return;
    Deliver(TranslateKey(KeyPositionForCode(code), KeyAction::Make));
}

void Machine::ReleaseCode(int code) {
    if (code <= 0 || code >= 128 || padHolds_[code] == 0) return;
    if (--padHolds_[code] != 0) return;
    Deliver(TranslateKey(KeyPositionForCode(code), KeyAction::Break));
}

void Machine::MouseMovedTo(int driverX, int driverY) {
    // Clamping comes before the difference is taken, so pushing past an edge adds no motion: from
    // 320 to 700 counts 319. The counters thus equal the pointer's net move since they were last
    // emptied, which fits 16 bits.
    driverX = std::clamp(driverX, 0, 639);
    driverY = std::clamp(driverY, 0, 199);
    // The motion counters run in mickeys; eight per eight driver units is the usual ratio.
    motionX_ = static_cast<int16_t>(motionX_ + (driverX - mouseX_));
    motionY_ = static_cast<int16_t>(motionY_ + (driverY - mouseY_));
    mouseX_ = static_cast<int16_t>(driverX);
    mouseY_ = static_cast<int16_t>(driverY);
}

void Machine::MouseButton(int button, bool down) {
    if (button < 0 || button > 1) return;
    int16_t bit = static_cast<int16_t>(1 << button);
    bool wasDown = (buttons_ & bit) != 0;
    // A repeated report of the same state must not count as another press or release.
    if (down == wasDown) return;
    if (down) {
        buttons_ = static_cast<int16_t>(buttons_ | bit);
        presses_[button] = static_cast<int16_t>(presses_[button] + 1);
    } else {
        buttons_ = static_cast<int16_t>(buttons_ & ~bit);
        releases_[button] = static_cast<int16_t>(releases_[button] + 1);
    }
}

// The counters are emptied, but the pointer and the buttons held down stay as they are.
int16_t Machine::ResetMouse(int16_t& buttons) {
    if (!options_.mouse) return 0;
    buttons = 2;
    presses_ = {};
    releases_ = {};
    motionX_ = motionY_ = 0;
    return -1;
}

MouseReading Machine::ReadMouse() {
    if (!options_.mouse) return {};
    return MouseReading{buttons_, mouseX_, mouseY_};
}

int16_t Machine::ButtonCount(std::array<int16_t, 2>& counts, int16_t button) {
    // Without a driver the register that asked is left as it was.
    if (!options_.mouse) return button;
    if (button < 0 || button > 1) return 0;
    // Reading empties this button's count and leaves the other's alone.
    int16_t count = counts[button];
    counts[button] = 0;
    return count;
}

void Machine::MouseMotion(int16_t& x, int16_t& y) {
    if (!options_.mouse) return;
    x = motionX_;
    y = motionY_;
    motionX_ = motionY_ = 0;
}

}  // namespace zulan
