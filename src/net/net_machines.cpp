/*
 * Puts a layer between the machine and the game on the path that keyboard bytes take. Each class
 * registers itself as the inner machine's byte sink, keeps the game's sink in sink_, and decides
 * what reaches it. On the host, Pump merges the machine's own bytes, possibly delayed, with key
 * messages that have fallen due, and FrameShown advances the frame number they are compared with.
 * On the joining side, bytes of the player's controls are turned into key events, which collect
 * until TakeKeys empties them; the rest pass through.
 */
#include "net/net_machines.h"

namespace zulan::net {

namespace {

// What the Pause key sends: it has no break of its own.
constexpr std::array<uint8_t, 6> PauseBytes = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
constexpr uint8_t ExtendedPrefix = 0xE0;
constexpr uint8_t BreakBit = 0x80;
constexpr size_t DueRing = 4096;
constexpr size_t OwnRing = 1024;
constexpr uint32_t WaitSliceMs = 2;

}  // namespace

HostInputMachine::HostInputMachine(Machine& inner, HostSession& session, HostInputOptions options)
    : ForwardingMachine(inner), session_(session), options_(std::move(options)), due_(DueRing) {
    own_.reserve(OwnRing);
    inner_.SetScanByteSink(this);
}

// The inner machine holds a plain pointer to this object, so it must be cleared before the object
// goes.
HostInputMachine::~HostInputMachine() { inner_.SetScanByteSink(nullptr); }

uint64_t HostInputMachine::InputDelayNanos() const {
    if (!options_.autoDelay) return options_.inputDelayNanos;
    // Half the round trip in nanoseconds: 80 ms * 500000 is 40000000, or 40 ms. Widening first
    // keeps the product from wrapping in 32 bits.
    return session_.PlayerJoined() ? uint64_t{session_.PlayerRoundTripMs()} * 500000 : 0;
}

void HostInputMachine::Deliver(uint8_t byte) {
    if (sink_) sink_->OnScanByte(byte);
}

void HostInputMachine::OnScanByte(uint8_t byte) {
    // Even with no delay, a byte must queue while older ones are held, or a release could overtake
    // its press.
    if (InputDelayNanos() == 0 && ownHead_ == own_.size()) return Deliver(byte);
    // Entries already delivered still count towards the size until the buffer empties. When it is
    // full everything goes out early, in order, so no byte is lost and the vector stays within its
    // reserve.
    if (own_.size() == OwnRing) ReleaseOwnDelayed(true);
    own_.push_back({inner_.MonotonicNanos(), byte});
}

void HostInputMachine::ReleaseOwnDelayed(bool all) {
    const uint64_t now = inner_.MonotonicNanos(), delay = InputDelayNanos();
    while (ownHead_ < own_.size() && (all || now - own_[ownHead_].nanos >= delay)) Deliver(own_[ownHead_++].byte);
    if (ownHead_ == own_.size()) own_.clear(), ownHead_ = 0;
}

void HostInputMachine::TakeKeys() {
    KeyMessage keys;
    // With the ring full, further messages stay in the session until a later call.
    while (dueCount_ < DueRing && session_.NextKeys(keys)) {
        due_[(dueHead_ + dueCount_) % DueRing] = keys;
        ++dueCount_;
    }
    if (session_.TakePlayerLeft()) {
        dueCount_ = 0;
        ReleasePlayerTwo();
    }
    if (session_.PlayerJoined()) playerEverJoined_ = true;
}

void HostInputMachine::PressDueKeys() {
    // Late messages are pressed at once: at frame 120, those for 118 and 120 go out and one for
    // 121 stays.
    while (dueCount_ > 0 && due_[dueHead_].frame <= frame_) {
        const KeyMessage& keys = due_[dueHead_];
        for (uint8_t i = 0; i < keys.count; ++i) {
            const KeyEvent& e = keys.events[i];
            if (e.control == PauseControl) {
                for (uint8_t b : PauseBytes) Deliver(b);
                continue;
            }
            const int code = options_.playerTwoKey ? options_.playerTwoKey(e.control) : 0;
            // Only 1 to 0x7F fits beside the break bit: code 0x1E is sent as 0x1E on a press and
            // 0x9E on a release.
            if (code <= 0 || code > 0x7F) continue;
            held_[e.control] = e.down;
            Deliver(static_cast<uint8_t>(code | (e.down ? 0 : BreakBit)));
        }
        dueHead_ = (dueHead_ + 1) % DueRing;
        --dueCount_;
    }
}

void HostInputMachine::ReleasePlayerTwo() {
    // A player who has gone holds no key: the worm is not left turning for ever.
    for (uint8_t c = 0; c < PlayerControls; ++c) {
        if (!held_[c]) continue;
        held_[c] = false;
        const int code = options_.playerTwoKey ? options_.playerTwoKey(c) : 0;
        if (code > 0 && code <= 0x7F) Deliver(static_cast<uint8_t>(code | BreakBit));
    }
}

void HostInputMachine::Pump() {
    inner_.Pump();
    ReleaseOwnDelayed(false);
    // Polling comes before taking and pressing, so keys that arrive now can still act in this
    // pump.
    session_.Poll(frame_, 0);
    TakeKeys();
    PressDueKeys();
    session_.Flush();
}

void HostInputMachine::WaitForPlayer() {
    if (!options_.lockstep || aloneForGood_) return;
    uint64_t waitedSlices = 0;
    for (;;) {
        uint64_t frame = 0;
        if (session_.PlayerJoined() && session_.PlayerFrame(frame) && frame >= frame_) return;
        if (!session_.PlayerJoined() &&
            (playerEverJoined_ || waitedSlices * WaitSliceMs >= options_.firstPlayerMs)) {
            // The game does not wait for a player who has left, nor for ever for a first one.
            if (!playerEverJoined_ && options_.lines) options_.lines("no player has joined: the game goes on alone");
            aloneForGood_ = true;
            return;
        }
        session_.Poll(frame_, WaitSliceMs);
        session_.Flush();
        TakeKeys();
        ++waitedSlices;
    }
}

void HostInputMachine::FrameShown() {
    inner_.FrameShown();
    // The count moves on before the wait, so the wait is for the keys of the frame about to be
    // played.
    ++frame_;
    session_.Flush();
    WaitForPlayer();
}

JoinKeysMachine::JoinKeysMachine(Machine& inner, const std::array<int, PlayerControls>& ownKeys)
    : ForwardingMachine(inner), ownKeys_(ownKeys) {
    inner_.SetScanByteSink(this);
}

JoinKeysMachine::~JoinKeysMachine() { inner_.SetScanByteSink(nullptr); }

void JoinKeysMachine::Pass(uint8_t byte) {
    if (sink_) sink_->OnScanByte(byte);
}

void JoinKeysMachine::Add(uint8_t control, bool down) {
    // A frame holds only so many keys; more than a hand presses in a frame are let go.
    if (gathered_.count < MaxKeysPerMessage) gathered_.events[gathered_.count++] = {control, down};
}

void JoinKeysMachine::OnScanByte(uint8_t byte) {
    // The Pause key's bytes, held while they match.
    if (pendingCount_ > 0 && pending_[0] == PauseBytes[0]) {
        if (byte == PauseBytes[pendingCount_]) {
            pending_[pendingCount_++] = byte;
            if (pendingCount_ == PauseBytes.size()) {
                pendingCount_ = 0;
                Add(PauseControl, true);
            }
            return;
        }
        // The sequence broke off, so the held bytes go on in their order and the new byte is
        // examined afresh below.
        for (size_t i = 0; i < pendingCount_; ++i) Pass(pending_[i]);
        pendingCount_ = 0;
    }
    if (byte == PauseBytes[0]) {
        pending_[0] = byte;
        pendingCount_ = 1;
        return;
    }
    if (byte == ExtendedPrefix) {
        // A pending byte here can only be an earlier prefix, which is passed on before the new one
        // takes its place.
        if (pendingCount_ == 1) Pass(ExtendedPrefix);
        pending_[0] = byte;
        pendingCount_ = 1;
        return;
    }
    const bool prefixed = pendingCount_ == 1 && pending_[0] == ExtendedPrefix;
    pendingCount_ = 0;
    const int code = byte & 0x7F;
    for (uint8_t c = 0; c < PlayerControls; ++c) {
        // The prefix is ignored in the match, and is swallowed along with a matching key. An own
        // key of -1 never matches, as code is 0 to 0x7F.
        if (ownKeys_[c] == code) {
            Add(c, (byte & BreakBit) == 0);
            return;
        }
    }
    if (prefixed) Pass(ExtendedPrefix);
    Pass(byte);
}

void JoinKeysMachine::TakeKeys(uint64_t frame, KeyMessage& keys) {
    keys = gathered_;
    keys.frame = frame;
    // Resetting the count is enough, since Add overwrites the old events from the first slot.
    gathered_.count = 0;
}

}  // namespace zulan::net
