// The hosts a game over the network stands on. The joining machine's keeps its player's own
// player 1 keys and Pause for the host and lets every other event through; the host's presses
// them as player 2's keys at the frame they are for, lets them go when the player leaves, and holds
// the host's own keys back by the input delay.
#include "net/net_hosts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "game/state.h"
#include "net/join_session.h"
#include "platform/key_translation.h"
#include "support/test_machine.h"

namespace zulan::net {
namespace {

int Position(const char* name) { return KeyPositionFromName(name); }

HostEvent Key(const char* name, bool down) {
    HostEvent e;
    e.kind = down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp;
    e.code = static_cast<int16_t>(Position(name));
    return e;
}

std::array<int, PlayerControls> PlayerOneKeys() {
    std::array<int, PlayerControls> keys{};
    for (size_t c = 0; c < keys.size(); ++c) keys[c] = DefaultKeys[c];
    return keys;
}

std::vector<std::pair<int, bool>> Drain(Host& host) {
    std::vector<std::pair<int, bool>> seen;
    HostEvent e;
    host.Poll();
    while (host.NextEvent(e))
        if (e.kind == HostEvent::Kind::KeyDown || e.kind == HostEvent::Kind::KeyUp)
            seen.emplace_back(e.code, e.kind == HostEvent::Kind::KeyDown);
    return seen;
}

TEST(NetHostsTest, TheJoiningMachineKeepsItsPlayersOwnKeysAndPauseAndLetsTheRestThrough) {
    TestHost inner;
    for (const HostEvent& e : {Key("Up", true), Key("A", true), Key("Up", false), Key("Pause", true),
                               Key("Pause", false), Key("Right Ctrl", true), Key("Escape", true)})
        inner.QueueEvent(e);
    JoinKeysHost keys(inner, PlayerOneKeys());
    EXPECT_EQ(Drain(keys), (std::vector<std::pair<int, bool>>{{Position("A"), true}, {Position("Escape"), true}}));
    KeyMessage m;
    keys.TakeKeys(17, m);
    EXPECT_EQ(m.frame, 17u);
    ASSERT_EQ(m.count, 4);
    EXPECT_EQ(m.events[0], (KeyEvent{0, true}));  // Up: the worm's first control
    EXPECT_EQ(m.events[1], (KeyEvent{0, false}));
    EXPECT_EQ(m.events[2], (KeyEvent{PauseControl, true}));
    EXPECT_EQ(m.events[3], (KeyEvent{5, true}));  // Ctrl, either of them
    keys.TakeKeys(18, m);
    EXPECT_EQ(m.count, 0) << "taken once";

    // A watcher keeps nothing.
    TestHost watching;
    watching.QueueEvent(Key("Up", true));
    std::array<int, PlayerControls> none;
    none.fill(-1);
    JoinKeysHost watcher(watching, none);
    EXPECT_EQ(Drain(watcher).size(), 1u);
}

struct Link {
    std::vector<std::string> lines;
    HostSession host{[this](const std::string& l) { lines.push_back(l); }};
    JoinSession player;

    Link() {
        HostOptions h;
        h.port = 0;
        h.bindAddress = "127.0.0.1";
        h.identity = {"0.42", 1, 2};
        std::string error;
        EXPECT_TRUE(host.Start(h, error)) << error;
        JoinOptions j;
        j.host = "127.0.0.1";
        j.port = host.Port();
        j.role = Role::Player;
        j.identity = h.identity;
        EXPECT_TRUE(player.Start(j, error)) << error;
        EXPECT_TRUE(Until([&] { return host.PlayerJoined() && player.GetState() == JoinSession::State::Joined; }));
    }
    bool Until(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            host.Poll(0, 1);
            player.Poll(1);
        }
        return true;
    }
    void Send(uint64_t frame, std::vector<KeyEvent> events) {
        KeyMessage m;
        m.frame = frame;
        for (const KeyEvent& e : events) m.events[m.count++] = e;
        player.SendKeys(m);
        player.Flush();
    }
};

TEST(NetHostsTest, TheHostPressesThePlayersKeysAsPlayerTwosAtTheirFrameAndLetsThemGoWhenThePlayerLeaves) {
    Link link;
    TestHost inner;
    HostInputOptions options;
    options.lockstep = true;  // each frame waits for the player's keys of that frame
    options.playerTwoKey = [](uint8_t control) { return int{DefaultKeys[6 + control]}; };
    HostInputHost input(inner, link.host, options);

    link.Send(1, {});
    link.Send(2, {{0, true}, {3, true}});  // W and D down for frame 2
    link.Send(3, {{PauseControl, true}, {3, false}});
    input.FrameShown();  // frame 1: its keys (none) have come
    EXPECT_EQ(Drain(input), (std::vector<std::pair<int, bool>>{}));
    input.FrameShown();
    EXPECT_EQ(Drain(input), (std::vector<std::pair<int, bool>>{{Position("W"), true}, {Position("D"), true}}));
    input.FrameShown();
    EXPECT_EQ(Drain(input), (std::vector<std::pair<int, bool>>{
                                {Position("Pause"), true}, {Position("Pause"), false}, {Position("D"), false}}));

    // The player goes with W still down: it is let go, and the game goes on without waiting.
    link.player.Leave();
    ASSERT_TRUE(link.Until([&] { return !link.host.PlayerJoined(); }));
    std::vector<std::pair<int, bool>> after;
    ASSERT_TRUE(link.Until([&] {
        for (auto& e : Drain(input)) after.push_back(e);
        return !after.empty();
    }));
    EXPECT_EQ(after, (std::vector<std::pair<int, bool>>{{Position("W"), false}}));
    input.FrameShown();
    EXPECT_EQ(input.Frames(), 4u);
}

TEST(NetHostsTest, TheHostsOwnKeysWaitForTheInputDelay) {
    Link link;
    TestHost inner;
    HostInputOptions options;
    options.inputDelayNanos = 50 * 1000000ull;
    HostInputHost input(inner, link.host, options);
    inner.QueueEvent(Key("Up", true));
    HostEvent pointer;
    pointer.kind = HostEvent::Kind::PointerMove;
    inner.QueueEvent(pointer);
    std::vector<HostEvent::Kind> kinds;
    HostEvent e;
    input.Poll();
    while (input.NextEvent(e)) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, std::vector<HostEvent::Kind>{HostEvent::Kind::PointerMove}) << "only the key waits";
    inner.AdvanceMs(49);
    EXPECT_TRUE(Drain(input).empty());
    inner.AdvanceMs(1);
    EXPECT_EQ(Drain(input), (std::vector<std::pair<int, bool>>{{Position("Up"), true}}));
}

}  // namespace
}  // namespace zulan::net
