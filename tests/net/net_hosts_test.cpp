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

// The keys a host hands the game now; the comings and goings of a remote player into `changes`.
std::vector<std::pair<int, bool>> Drain(Host& host, std::vector<RemotePlayerChange>* changes = nullptr) {
    std::vector<std::pair<int, bool>> seen;
    HostEvent e;
    host.Poll();
    while (host.NextEvent(e)) {
        if (e.kind == HostEvent::Kind::KeyDown || e.kind == HostEvent::Kind::KeyUp)
            seen.emplace_back(e.code, e.kind == HostEvent::Kind::KeyDown);
        if (e.kind == HostEvent::Kind::RemotePlayer && changes)
            changes->push_back(static_cast<RemotePlayerChange>(e.code));
    }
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

JoinOptions PlayerOf(const HostSession& host, const Identity& identity) {
    JoinOptions j;
    j.host = "127.0.0.1";
    j.port = host.Port();
    j.role = Role::Player;
    j.identity = identity;
    return j;
}

struct Link {
    std::vector<std::string> lines;
    HostSession host{[this](const std::string& l) { lines.push_back(l); }};
    Identity identity{"0.42", 1, 2};
    JoinSession player;

    Link() {
        HostOptions h;
        h.port = 0;
        h.bindAddress = "127.0.0.1";
        h.identity = identity;
        std::string error;
        EXPECT_TRUE(host.Start(h, error)) << error;
        EXPECT_TRUE(player.Start(PlayerOf(host, identity), error)) << error;
        EXPECT_TRUE(Until([&] { return host.PlayerJoined() && player.GetState() == JoinSession::State::Joined; }));
    }
    bool Until(const std::function<bool()>& done, JoinSession* other = nullptr) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            host.Poll(0, 1);
            player.Poll(1);
            if (other) other->Poll(1);
        }
        return true;
    }
    static void Send(JoinSession& from, uint64_t frame, std::vector<KeyEvent> events) {
        KeyMessage m;
        m.frame = frame;
        for (const KeyEvent& e : events) m.events[m.count++] = e;
        from.SendKeys(m);
        from.Flush();
    }
    void Send(uint64_t frame, std::vector<KeyEvent> events) { Send(player, frame, std::move(events)); }
};

TEST(NetHostsTest, TheHostPressesThePlayersKeysAsPlayerTwosAtTheirFrameAndLetsThemGoWhenThePlayerLeaves) {
    using C = RemotePlayerChange;
    Link link;
    TestHost inner;
    HostInputOptions options;
    options.lockstep = true;  // each frame waits for the player's keys of that frame
    options.firstPlayerMs = 300;  // and this long for a player who left to come back
    options.lines = [&](const std::string& l) { link.lines.push_back(l); };
    options.playerTwoKey = [](uint8_t control) { return int{DefaultKeys[6 + control]}; };
    HostInputHost input(inner, link.host, options);

    link.Send(1, {});
    link.Send(2, {{0, true}, {3, true}});  // W and D down for frame 2
    link.Send(3, {{PauseControl, true}, {3, false}});
    input.FrameShown();  // frame 1: its keys (none) have come
    std::vector<C> changes;
    EXPECT_EQ(Drain(input, &changes), (std::vector<std::pair<int, bool>>{}));
    EXPECT_EQ(changes, std::vector<C>{C::Joined}) << "the game is told, with the keys";
    input.FrameShown();
    EXPECT_EQ(Drain(input), (std::vector<std::pair<int, bool>>{{Position("W"), true}, {Position("D"), true}}));
    input.FrameShown();
    EXPECT_EQ(Drain(input), (std::vector<std::pair<int, bool>>{
                                {Position("Pause"), true}, {Position("Pause"), false}, {Position("D"), false}}));

    // The player goes with W still down: it is let go, then the game is told the player left.
    link.player.Leave();
    ASSERT_TRUE(link.Until([&] { return !link.host.PlayerJoined(); }));
    std::vector<std::pair<int, bool>> after;
    changes.clear();
    ASSERT_TRUE(link.Until([&] {
        for (auto& e : Drain(input, &changes)) after.push_back(e);
        return !after.empty();
    }));
    EXPECT_EQ(after, (std::vector<std::pair<int, bool>>{{Position("W"), false}}));
    EXPECT_EQ(changes, std::vector<C>{C::Left});
    // A player who said goodbye is given a while to come back, then the game goes on alone.
    input.FrameShown();
    EXPECT_EQ(input.Frames(), 4u);
    EXPECT_EQ(link.lines.back(), "no player has come back: the game goes on alone");

    // One who joins again is waited for at every frame once more, from the frame it joined at.
    JoinSession again;
    std::string error;
    ASSERT_TRUE(again.Start(PlayerOf(link.host, link.identity), error)) << error;
    ASSERT_TRUE(link.Until([&] { return link.host.PlayerJoined(); }, &again));
    changes.clear();
    EXPECT_TRUE(Drain(input, &changes).empty());
    EXPECT_EQ(changes, std::vector<C>{C::Joined});
    Link::Send(again, 5, {{1, true}});
    input.FrameShown();  // frame 5 waits for the keys above
    EXPECT_EQ(Drain(input), (std::vector<std::pair<int, bool>>{{Position("A"), true}}));
}

// In the window late keys count from when they come. Keys of several of the player's frames that
// come together (a late packet, a link catching up) let a key go only after the game's next frame,
// so a turn the player held for a frame of theirs is never pressed and let go before the game looks.
TEST(NetHostsTest, KeysOfSeveralFramesThatComeTogetherLetAKeyGoOnlyAfterTheGamesNextFrame) {
    Link link;
    TestHost inner;
    HostInputOptions options;
    options.playerTwoKey = [](uint8_t control) { return int{DefaultKeys[6 + control]}; };
    HostInputHost input(inner, link.host, options);
    for (int f = 0; f < 5; ++f) input.FrameShown();
    link.Send(2, {{3, true}});
    link.Send(3, {{3, false}, {0, true}});
    link.Send(4, {{0, false}, {1, true}, {1, false}});
    ASSERT_TRUE(link.Until([&] {
        uint64_t frame = 0;
        return link.host.PlayerFrame(frame) && frame >= 4;
    }));
    using Seen = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(Drain(input), (Seen{{Position("D"), true}}));
    EXPECT_TRUE(Drain(input).empty()) << "D stays down until the game's frame is over";
    input.FrameShown();
    EXPECT_EQ(Drain(input), (Seen{{Position("D"), false}, {Position("W"), true}}));
    input.FrameShown();
    EXPECT_EQ(Drain(input), (Seen{{Position("W"), false}, {Position("A"), true}, {Position("A"), false}}))
        << "a key pressed and let go within one frame of the player's comes as it was";
}

// The menus, the new-game screen and the tables are the host's: there the joining player's keys
// press nothing (they would type into the names); on the pause screen only their Pause counts.
TEST(NetHostsTest, ThePlayersKeysSteerOnlyInARoundAndOnlyPauseEndsItsPause) {
    Link link;
    TestHost inner;
    HostInputOptions options;
    options.playerTwoKey = [](uint8_t control) { return int{DefaultKeys[6 + control]}; };
    PlayerTwoKeys takes = PlayerTwoKeys::None;
    options.takes = [&] { return takes; };
    HostInputHost input(inner, link.host, options);
    using Seen = std::vector<std::pair<int, bool>>;
    const auto arrive = [&](uint64_t frame, std::vector<KeyEvent> keys) {
        link.Send(frame, std::move(keys));
        EXPECT_TRUE(link.Until([&] {
            uint64_t got = 0;
            return link.host.PlayerFrame(got) && got >= frame;
        }));
        input.FrameShown();
        return Drain(input);
    };
    EXPECT_EQ(arrive(1, {{3, true}, {PauseControl, true}}), Seen{}) << "on the new-game screen";
    takes = PlayerTwoKeys::All;
    EXPECT_EQ(arrive(2, {{3, false}, {0, true}, {PauseControl, true}}),
              (Seen{{Position("W"), true}, {Position("Pause"), true}, {Position("Pause"), false}}));
    takes = PlayerTwoKeys::PauseOnly;
    EXPECT_EQ(arrive(3, {{1, true}, {PauseControl, true}}),
              (Seen{{Position("W"), false}, {Position("Pause"), true}, {Position("Pause"), false}}))
        << "the pause screen lets W go and takes only Pause";
    takes = PlayerTwoKeys::All;
    EXPECT_EQ(arrive(4, {{1, false}, {2, true}}), (Seen{{Position("S"), true}})) << "A never went down";
    takes = PlayerTwoKeys::None;
    EXPECT_EQ(arrive(5, {{2, false}, {3, true}}), (Seen{{Position("S"), false}})) << "the round's end lets S go";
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
    EXPECT_EQ(kinds, (std::vector<HostEvent::Kind>{HostEvent::Kind::PointerMove, HostEvent::Kind::RemotePlayer}))
        << "only the key waits (the player who joined is told at once)";
    inner.AdvanceMs(49);
    EXPECT_TRUE(Drain(input).empty());
    inner.AdvanceMs(1);
    EXPECT_EQ(Drain(input), (std::vector<std::pair<int, bool>>{{Position("Up"), true}}));
}

}  // namespace
}  // namespace zulan::net
