#pragma once
// The two hosts a game over the network stands on. On the host's machine, the host around the
// real one presses the joining player's keys as player 2's (the host's own keys for player 2),
// holds the host's own keys back by the input delay, and keeps the joined peers up to date. On
// the joining machine, the host around the real one takes the player's own player 1 keys out of
// what the keyboard gives and gathers them for the host.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/host_session.h"
#include "platform/forwarding_host.h"

namespace zulan::net {

using zulan::ForwardingHost;

// Which of the joining player's keys the host's game takes now: in a round all of them; on its
// pause screen only Pause (which ends it, as it began it); elsewhere none, as the menus, the
// new-game screen and the tables belong to the host (the keys would type into the names there).
enum class PlayerTwoKeys { None, PauseOnly, All };

struct HostInputOptions {
    // Every frame waits until the joining player's keys for it have come, so that the game is
    // the same whatever the link does (the headless host, whose clock is its own). In the window
    // the game keeps its own pace and late keys count from when they come.
    bool lockstep = false;
    // In lock step: how long the game waits for a first player, or for a player who left (said
    // goodbye) to come back, before it plays on alone.
    uint32_t firstPlayerMs = 60000;
    uint64_t inputDelayNanos = 0;
    bool autoDelay = false;  // half the round trip to the joining player
    // The set-1 make code that steers player 2 with a control, as the host's game has it now.
    std::function<int(uint8_t control)> playerTwoKey;
    // Which keys of the player the game takes now (all when not given).
    std::function<PlayerTwoKeys()> takes;
    std::function<void(const std::string&)> lines;
    // Told about once a second while the game goes on: whether a player has joined, and the round
    // trip to it (for the window's title).
    std::function<void(bool joined, uint32_t roundTripMs)> status;
};

class HostInputHost final : public ForwardingHost {
public:
    HostInputHost(Host& inner, HostSession& session, HostInputOptions options);

    void Poll() override;
    bool NextEvent(HostEvent& event) override;
    void FrameShown() override;
    uint64_t Frames() const { return frame_; }
    uint64_t InputDelayNanos() const;

private:
    void TakeKeys();
    void PressDueKeys();
    bool LetsGoOfAKeyJustPressed(const KeyMessage& keys) const;
    // The next place in player 2's ring, cleared; none when it is full.
    HostEvent* Queue();
    void Press(int position, bool down);
    void ReleasePlayerTwo();
    void WaitForPlayer();

    HostSession& session_;
    HostInputOptions options_;
    uint64_t frame_ = 0;
    uint64_t lastStatusNanos_ = 0;
    bool playerEverJoined_ = false, aloneForGood_ = false, waitForReturn_ = false;
    // The player's key messages not yet due, in a ring that never grows.
    std::vector<KeyMessage> due_;
    size_t dueHead_ = 0, dueCount_ = 0;
    std::array<bool, PlayerControls> held_{};
    bool steering_ = true;  // the player's worm keys were pressed at the last look
    // Player 2's keys pressed since the game's last frame: none of them is let go before the next.
    std::array<bool, PlayerControls> downThisFrame_{};
    // Player 2's key events waiting for the game to take them, and the host's own keys held back
    // by the input delay with the moment each came; rings that never grow.
    struct Held {
        uint64_t nanos;
        HostEvent event;
    };
    std::vector<HostEvent> pressed_;
    size_t pressedHead_ = 0, pressedCount_ = 0;
    std::vector<Held> own_;
    size_t ownHead_ = 0, ownCount_ = 0;
};

// The joining player's own keys: the six that steer player 1 in its own zulan.cfg, and Pause.
class JoinKeysHost final : public ForwardingHost {
public:
    // `ownKeys`: set-1 make codes (-1: none, as for a watcher).
    JoinKeysHost(Host& inner, const std::array<int, PlayerControls>& ownKeys);

    bool NextEvent(HostEvent& event) override;
    void Poll() override;
    void SleepUntil(uint64_t nanos) override;
    // The keys gathered since the last take, as a message for `frame`.
    void TakeKeys(uint64_t frame, KeyMessage& keys);
    // Called whenever the game looks for input or waits: the link to the host is looked after
    // then, however long the game goes without showing a frame.
    void SetService(std::function<void()> service) { service_ = std::move(service); }

private:
    void Add(uint8_t control, bool down);

    std::array<int, PlayerControls> ownKeys_;
    KeyMessage gathered_;
    std::function<void()> service_;
};

}  // namespace zulan::net
