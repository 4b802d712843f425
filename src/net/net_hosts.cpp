#include "net/net_hosts.h"

#include "platform/key_translation.h"

namespace zulan::net {

namespace {

constexpr size_t DueRing = 4096;
constexpr size_t PressedRing = 1024;
constexpr size_t OwnRing = 1024;
constexpr uint32_t WaitSliceMs = 2;

bool IsKey(const HostEvent& e) { return e.kind == HostEvent::Kind::KeyDown || e.kind == HostEvent::Kind::KeyUp; }

int PausePosition() {
    static const int position = KeyPositionFromName("Pause");
    return position;
}

}  // namespace

HostInputHost::HostInputHost(Host& inner, HostSession& session, HostInputOptions options)
    : ForwardingHost(inner), session_(session), options_(std::move(options)), due_(DueRing), pressed_(PressedRing),
      own_(OwnRing) {}

uint64_t HostInputHost::InputDelayNanos() const {
    if (!options_.autoDelay) return options_.inputDelayNanos;
    return session_.PlayerJoined() ? uint64_t{session_.PlayerRoundTripMs()} * 500000 : 0;
}

void HostInputHost::TakeKeys() {
    // A going first: the keys of a player who has gone are dropped, those of one who came since kept.
    RemotePlayerChange change{};
    while (session_.TakePlayerChange(change)) {
        if (change != RemotePlayerChange::Joined) {
            dueCount_ = 0;
            ReleasePlayerTwo();
        }
        // The game is told with the keys, so the change is in the stream where it took effect:
        // every machine that plays the stream says it on the message line at that frame.
        if (HostEvent* e = Queue()) {
            e->kind = HostEvent::Kind::RemotePlayer;
            e->code = static_cast<int16_t>(change);
        }
        if (change == RemotePlayerChange::Joined) {
            playerEverJoined_ = true;
            aloneForGood_ = false;
        }
        // A player who said goodbye may be back soon; one whose link died is not waited for.
        waitForReturn_ = change == RemotePlayerChange::Left;
    }
    KeyMessage keys;
    while (dueCount_ < DueRing && session_.NextKeys(keys)) {
        due_[(dueHead_ + dueCount_) % DueRing] = keys;
        ++dueCount_;
    }
}

HostEvent* HostInputHost::Queue() {
    if (pressedCount_ == PressedRing) return nullptr;
    HostEvent& e = pressed_[(pressedHead_ + pressedCount_++) % PressedRing];
    e = HostEvent{};
    return &e;
}

void HostInputHost::Press(int position, bool down) {
    if (position < 0) return;
    if (HostEvent* e = Queue()) {
        e->kind = down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp;
        e->code = static_cast<int16_t>(position);
    }
}

bool HostInputHost::LetsGoOfAKeyJustPressed(const KeyMessage& keys) const {
    for (uint8_t i = 0; i < keys.count; ++i) {
        const KeyEvent& e = keys.events[i];
        if (!e.down && e.control < PlayerControls && downThisFrame_[e.control]) return true;
    }
    return false;
}

void HostInputHost::PressDueKeys() {
    const PlayerTwoKeys takes = options_.takes ? options_.takes() : PlayerTwoKeys::All;
    // A round that ends lets go of the player's keys, so no screen after it finds one held.
    if (steering_ && takes != PlayerTwoKeys::All) ReleasePlayerTwo();
    steering_ = takes == PlayerTwoKeys::All;
    while (dueCount_ > 0 && due_[dueHead_].frame <= frame_) {
        const KeyMessage& keys = due_[dueHead_];
        // The game sees a key only as it stands when it looks, once a frame. Keys of several of
        // the player's frames that come at once (a late packet, a link that caught up) would
        // otherwise press and let go of a key before the game looked, and the turn would be lost:
        // a key the player held across a frame of theirs stays down for a frame of the host's.
        if (LetsGoOfAKeyJustPressed(keys)) break;
        for (uint8_t i = 0; i < keys.count; ++i) {
            const KeyEvent& e = keys.events[i];
            if (e.control == PauseControl) {
                // Pause is a press and a release on the keyboard, which sends its bytes on the press.
                if (takes != PlayerTwoKeys::None) {
                    Press(PausePosition(), true);
                    Press(PausePosition(), false);
                }
                continue;
            }
            // (A key that went down outside the round was never pressed, so its release is not either.)
            if (!steering_ || (!e.down && !held_[e.control])) continue;
            const int code = options_.playerTwoKey ? options_.playerTwoKey(e.control) : 0;
            held_[e.control] = e.down;
            downThisFrame_[e.control] = downThisFrame_[e.control] || e.down;
            Press(KeyPositionForCode(code), e.down);
        }
        dueHead_ = (dueHead_ + 1) % DueRing;
        --dueCount_;
    }
}

void HostInputHost::ReleasePlayerTwo() {
    // A player who has gone holds no key: the worm is not left turning for ever.
    for (uint8_t c = 0; c < PlayerControls; ++c) {
        if (!held_[c]) continue;
        held_[c] = false;
        Press(KeyPositionForCode(options_.playerTwoKey ? options_.playerTwoKey(c) : 0), false);
    }
}

void HostInputHost::Poll() {
    inner_.Poll();
    session_.Poll(frame_, 0);
    TakeKeys();
    PressDueKeys();
    session_.Flush();
}

bool HostInputHost::NextEvent(HostEvent& event) {
    const uint64_t delay = InputDelayNanos();
    while (inner_.NextEvent(event)) {
        if (!IsKey(event) || (delay == 0 && ownCount_ == 0)) return true;
        // The host's own keys wait for the delay, in the order they came.
        if (ownCount_ == OwnRing) break;
        own_[(ownHead_ + ownCount_++) % OwnRing] = {inner_.MonotonicNanos(), event};
    }
    if (ownCount_ > 0 && (ownCount_ == OwnRing || inner_.MonotonicNanos() - own_[ownHead_].nanos >= delay)) {
        event = own_[ownHead_].event;
        ownHead_ = (ownHead_ + 1) % OwnRing;
        --ownCount_;
        return true;
    }
    if (pressedCount_ > 0) {
        event = pressed_[pressedHead_];
        pressedHead_ = (pressedHead_ + 1) % PressedRing;
        --pressedCount_;
        return true;
    }
    return false;
}

void HostInputHost::WaitForPlayer() {
    if (!options_.lockstep) return;
    uint64_t waitedSlices = 0;
    for (;;) {
        uint64_t frame = 0;
        if (session_.PlayerJoined()) {
            // A player who has joined (first or again) is waited for at every frame.
            if (session_.PlayerFrame(frame) && frame >= frame_) return;
        } else if (aloneForGood_ || (playerEverJoined_ && !waitForReturn_)) {
            // A player whose link died is not waited for.
            return;
        } else if (waitedSlices * WaitSliceMs >= options_.firstPlayerMs) {
            // Nor for ever for a first one, or for one who left and may come back.
            if (options_.lines)
                options_.lines(playerEverJoined_ ? "no player has come back: the game goes on alone"
                                                 : "no player has joined: the game goes on alone");
            aloneForGood_ = true;
            return;
        }
        session_.Poll(frame_, WaitSliceMs);
        session_.Flush();
        TakeKeys();
        ++waitedSlices;
    }
}

void HostInputHost::FrameShown() {
    inner_.FrameShown();
    ++frame_;
    downThisFrame_.fill(false);
    session_.Flush();
    WaitForPlayer();
    const uint64_t now = inner_.MonotonicNanos();
    if (options_.status && now - lastStatusNanos_ >= 1000000000ull) {
        lastStatusNanos_ = now;
        options_.status(session_.PlayerJoined(), session_.PlayerRoundTripMs());
    }
}

JoinKeysHost::JoinKeysHost(Host& inner, const std::array<int, PlayerControls>& ownKeys)
    : ForwardingHost(inner), ownKeys_(ownKeys) {}

void JoinKeysHost::Add(uint8_t control, bool down) {
    // A frame holds only so many keys; more than a hand presses in a frame are let go.
    if (gathered_.count < MaxKeysPerMessage) gathered_.events[gathered_.count++] = {control, down};
}

bool JoinKeysHost::NextEvent(HostEvent& event) {
    while (inner_.NextEvent(event)) {
        if (!IsKey(event) || ownKeys_[0] < 0) return true;
        const bool down = event.kind == HostEvent::Kind::KeyDown;
        if (event.code == PausePosition()) {
            if (down) Add(PauseControl, true);
            continue;
        }
        const ScanBytes bytes = TranslateKey(event.code, KeyAction::Make);
        const int code = bytes.count > 0 ? bytes.bytes[bytes.count - 1] & 0x7F : -1;
        bool own = false;
        for (uint8_t c = 0; c < PlayerControls && !own; ++c) {
            if (ownKeys_[c] == code) {
                Add(c, down);
                own = true;
            }
        }
        if (!own) return true;
    }
    return false;
}

void JoinKeysHost::Poll() {
    if (service_) service_();
    inner_.Poll();
}

void JoinKeysHost::SleepUntil(uint64_t nanos) {
    if (service_) service_();
    inner_.SleepUntil(nanos);
}

void JoinKeysHost::TakeKeys(uint64_t frame, KeyMessage& keys) {
    keys = gathered_;
    keys.frame = frame;
    gathered_.count = 0;
}

}  // namespace zulan::net
