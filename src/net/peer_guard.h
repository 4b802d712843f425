#pragma once
// The host's watch over one peer: every message the peer sends passes here before the host uses
// it. A peer may say one hello and then, as the joining player, only player 2's keys and Pause,
// for frames that never go back and lie not far ahead; a watcher may say nothing after its hello.
// Messages are bounded in size by the reader and in rate here. The first message that breaks a
// rule is the peer's last: the host drops it with the reason.
#include <cstddef>
#include <cstdint>

#include "net/messages.h"

namespace zulan::net {

class PeerGuard {
public:
    enum class Stage { Hello, Player, Watcher };

    // A burst a joining player may send (a catch-up after a stall, one message a frame it saw)
    // and the rate it may keep up: well above a player's 70 frames a second, far below a flood.
    static constexpr uint32_t BurstMessages = 512;
    static constexpr uint32_t MessagesPerSecond = 256;
    // ... or, when the host's game makes frames faster than that, a few for each frame it makes.
    static constexpr uint32_t MessagesPerFrame = 4;
    // How far ahead of the host's frame a key may be meant for: ten seconds of frames.
    static constexpr uint64_t FramesAhead = 700;

    explicit PeerGuard(uint64_t nowMs) : lastMs_(nowMs) {}

    // Reads and checks one message that came on `channel` at `nowMs` while the host was at frame
    // `hostFrame`; nullptr when the host may use `message`, else what the peer sent that gets it
    // dropped ("a second hello").
    const char* Admit(uint8_t channel, const uint8_t* data, size_t size, uint64_t nowMs, uint64_t hostFrame,
                      Message& message);
    // The host has answered the hello: the peer now plays or watches.
    void Joined(Role role) { stage_ = role == Role::Player ? Stage::Player : Stage::Watcher; }
    Stage GetStage() const { return stage_; }

private:
    bool TakeToken(uint64_t nowMs, uint64_t hostFrame);

    Stage stage_ = Stage::Hello;
    bool keysSeen_ = false;
    uint64_t lastFrame_ = 0;
    uint64_t lastMs_ = 0;
    uint64_t lastHostFrame_ = 0;
    // Tokens in thousandths of a message, so that a slow trickle refills exactly.
    uint64_t milliTokens_ = uint64_t{BurstMessages} * 1000;
};

}  // namespace zulan::net
