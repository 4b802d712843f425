// A host and its peers over real sockets on the loopback: a player and watchers join, get the
// whole stream however late they come, and the player's keys reach the host in order; peers the
// host cannot take are refused with a line on both sides; a hostile peer is let go with a line
// while the game and its player go on.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/host_session.h"
#include "net/join_session.h"

namespace zulan::net {
namespace {

// The identity the host plays under and the one peers give by default. The tests make a mismatch
// by changing one field and keeping the rest from here, so a refusal can only come from that
// field.
const Identity Here{"0.42", 4242, 0xFEEDFACECAFEBEEFull};

// The callback captures `this`, so a Host must stay where it was built: after a copy or move the
// session would still write to the old object. `lines` stands before `session`, so it is built
// first and destroyed last and can take a line even while the session goes down.
struct Host {
    std::vector<std::string> lines;
    HostSession session{[this](const std::string& line) { lines.push_back(line); }};
    // Handed to the session on every round of RunUntil; it stays 0 unless a test moves it on.
    uint64_t frame = 0;

    explicit Host(std::string word = "", size_t watchers = 8, uint32_t stallMs = 4000) {
        HostOptions options;
        // Port 0 lets the system pick a free one, so tests running side by side do not collide.
        // Join and RawPeer are given the port the session really got.
        options.port = 0;
        options.bindAddress = "127.0.0.1";
        options.identity = Here;
        options.word = std::move(word);
        options.maxWatchers = watchers;
        options.stallMs = stallMs;
        std::string error;
        // ASSERT_TRUE cannot stand in a constructor because it returns, so a failed start is
        // recorded and the test runs on.
        EXPECT_TRUE(session.Start(options, error)) << error;
    }
    // The text may stand anywhere in a line, and lines are kept for the host's whole life. A line
    // caused by an earlier peer therefore also satisfies a later check, so look for a text that
    // only the peer in question brings about.
    bool Said(const std::string& start) const {
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0 || l.find(start) != std::string::npos) return true;
        return false;
    }
};

// This only starts the join; the handshake moves on while RunUntil polls both ends. The session
// lives on the heap, so the raw pointers the tests put in their peer lists stay valid when the
// owning pointer is moved into a vector.
std::unique_ptr<JoinSession> Join(Host& host, Role role, Identity identity = Here, std::string word = "") {
    auto join = std::make_unique<JoinSession>();
    JoinOptions options;
    options.host = "127.0.0.1";
    options.port = host.session.Port();
    options.role = role;
    options.identity = std::move(identity);
    options.word = std::move(word);
    std::string error;
    EXPECT_TRUE(join->Start(options, error)) << error;
    return join;
}

// Runs the host and the peers until `done` holds; false when a minute goes by first (a test that
// fails, not one that waits a set time).
bool RunUntil(Host& host, const std::vector<JoinSession*>& peers, const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The condition is tested before each round, so one that already holds polls nobody. Host and
    // peers take turns on this one thread: a peer left out of `peers` is not polled and falls
    // silent, which the stall test relies on.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        host.session.Poll(host.frame, 1);
        host.session.Flush();
        for (JoinSession* p : peers) p->Poll(1);
    }
    return true;
}

// The step of 31 is odd, so the bytes run through all 256 values before they repeat, and a lost or
// swapped byte shows. Seed 7 gives 7, 38, 69 and so on up to 255, then wraps to 30.
std::vector<uint8_t> Piece(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 31);
    return bytes;
}

bool Joined(const JoinSession& j) { return j.GetState() == JoinSession::State::Joined; }
bool Ended(const JoinSession& j) { return j.GetState() == JoinSession::State::Ended; }

KeyMessage OneKey(uint64_t frame, uint8_t control, bool down) {
    KeyMessage k;
    k.frame = frame;
    k.count = 1;
    k.events[0] = {control, down};
    return k;
}

TEST(NetSessionTest, APlayerAndLateWatchersGetTheWholeStreamAndThePlayersKeysArriveInOrder) {
    Host host;
    // Longer than a piece of the stream and than one flush's share, so that it goes in several.
    std::vector<uint8_t> early = Piece(200000, 7), late = Piece(5000, 99);
    // Nobody has joined yet, so every peer must be given these bytes from what the host has kept.
    host.session.AppendStream(early.data(), early.size());
    auto player = Join(host, Role::Player);
    ASSERT_TRUE(RunUntil(host, {player.get()}, [&] { return Joined(*player) && host.session.PlayerJoined(); }));
    std::vector<std::unique_ptr<JoinSession>> watchers;
    std::vector<JoinSession*> all = {player.get()};
    for (int i = 0; i < 8; ++i) {
        watchers.push_back(Join(host, Role::Watcher));
        all.push_back(watchers.back().get());
    }
    // Waiting for all eight first means the late bytes are appended with every peer present,
    // whether or not it has caught up with the early ones.
    ASSERT_TRUE(RunUntil(host, all, [&] { return host.session.Watchers() == 8; }));
    host.session.AppendStream(late.data(), late.size());

    // The controls run from 1 to 6, then 0, then 1 again. Even frames press and odd ones release,
    // except that control 6 is always pressed: frame 13 is odd, but 13 % 7 is 6.
    for (uint64_t frame = 1; frame <= 40; ++frame)
        player->SendKeys(OneKey(frame, static_cast<uint8_t>(frame % 7), frame % 7 == 6 || frame % 2 == 0));
    std::vector<KeyMessage> got;
    std::vector<uint8_t> whole = early;
    whole.insert(whole.end(), late.begin(), late.end());
    // Keys are drained before the streams are looked at, so the early return never leaves them
    // waiting in the host. A message that came twice would shift the frames compared below.
    ASSERT_TRUE(RunUntil(host, all, [&] {
        KeyMessage k;
        while (host.session.NextKeys(k)) got.push_back(k);
        for (JoinSession* p : all)
            if (p->Stream().size() < whole.size()) return false;
        return got.size() == 40;
    }));
    // The wait asked only for enough bytes; this finds wrong, misplaced or surplus ones.
    for (JoinSession* p : all) EXPECT_EQ(p->Stream(), whole);
    for (uint64_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].frame, i + 1);
        EXPECT_EQ(got[i].events[0].control, (i + 1) % 7);
    }
    uint64_t frame = 0;
    EXPECT_TRUE(host.session.PlayerFrame(frame));
    EXPECT_EQ(frame, 40u);

    // One watcher past the cap and a second player are refused, each told why.
    auto ninth = Join(host, Role::Watcher);
    auto second = Join(host, Role::Player);
    // The refused peers must be polled too, or they would not learn of the refusal and never reach
    // Ended.
    all.push_back(ninth.get());
    all.push_back(second.get());
    ASSERT_TRUE(RunUntil(host, all, [&] { return Ended(*ninth) && Ended(*second); }));
    EXPECT_TRUE(host.Said("as many watchers as the game takes are watching")) << testing::PrintToString(host.lines);
    EXPECT_TRUE(host.Said("a player has already joined"));
    EXPECT_EQ(ninth->EndLine(), "the host refused to let this game join: as many watchers as it takes are watching");
    // A refusal ends the session as well, but it must not pass for the host's leaving.
    EXPECT_FALSE(ninth->HostLeft());
    // Cuts off the two refused peers, which were added last. They have already ended without
    // HostLeft, so they would fail the checks below.
    all.resize(all.size() - 2);

    // The host leaves: every peer hears it as a host's leaving, not as a lost link.
    host.session.Close();
    // RunUntil goes on calling Poll and Flush on the closed session, so both must still work after
    // Close.
    ASSERT_TRUE(RunUntil(host, all, [&] {
        for (JoinSession* p : all)
            if (!Ended(*p)) return false;
        return true;
    }));
    for (JoinSession* p : all) {
        EXPECT_TRUE(p->HostLeft()) << p->EndLine();
        EXPECT_NE(p->EndLine().find("has left"), std::string::npos) << p->EndLine();
    }
}

TEST(NetSessionTest, AMismatchIsRefusedOnBothSidesWithALineThatSaysWhich) {
    struct Case {
        const char* what;
        Identity identity;
        std::string word;
        const char* hostLine;
        const char* peerLine;
    };
    // In both lines "it" is the other end, so the two versions change places between the host's
    // line and the peer's. Each case spoils one thing and gives the rest correctly.
    const std::vector<Case> cases = {
        {"another version", {"0.41", Here.archiveSize, Here.archiveDigest}, "otter",
         "it runs Zulan v0.41, this is v0.42", "it runs Zulan v0.42, this is v0.41"},
        {"another archive", {"0.42", Here.archiveSize, 1}, "otter", "it has another zulan.dat than this one",
         "it has another zulan.dat than this one"},
        {"the wrong word", Here, "beaver", "it did not give the join word",
         "the join word was not the host's (--join-word)"},
    };
    // One host serves all the cases, so a refused player must leave the player's place free for
    // the next.
    Host host("otter");
    for (const Case& c : cases) {
        auto peer = Join(host, Role::Player, c.identity, c.word);
        ASSERT_TRUE(RunUntil(host, {peer.get()}, [&] { return Ended(*peer); })) << c.what;
        EXPECT_TRUE(host.Said(c.hostLine)) << c.what << ": " << testing::PrintToString(host.lines);
        EXPECT_NE(peer->EndLine().find(c.peerLine), std::string::npos) << c.what << ": " << peer->EndLine();
        EXPECT_FALSE(host.session.PlayerJoined()) << c.what;
    }
    // After three refusals the host must still take a player who matches in everything.
    auto good = Join(host, Role::Player, Here, "otter");
    ASSERT_TRUE(RunUntil(host, {good.get()}, [&] { return Joined(*good); }));
}

// A peer that speaks ENet to the host but says whatever a test gives it.
struct RawPeer {
    Transport transport;
    // Set by the Connected event, so poll until `connected` holds before calling Send.
    PeerId host;
    bool connected = false, gone = false;

    explicit RawPeer(uint16_t port) {
        std::string error;
        EXPECT_TRUE(transport.Connect("127.0.0.1", port, error)) << error;
    }
    void Poll() {
        NetEvent e;
        while (transport.Service(e, 0)) {
            if (e.kind == NetEvent::Kind::Connected) connected = true, host = e.peer;
            if (e.kind == NetEvent::Kind::Disconnected) gone = true;
        }
    }
    // Flushed message by message, so that each goes out at once and none waits for a later Poll.
    void Send(uint8_t channel, const std::string& bytes) {
        transport.Send(host, channel, bytes.data(), bytes.size());
        transport.Flush();
    }
};

// No join word is set, so this hello suits only a host that was started without one.
std::string HelloAs(Role role, Identity identity = Here) {
    Hello h;
    h.role = role;
    h.program = identity.program;
    h.archiveSize = identity.archiveSize;
    h.archiveDigest = identity.archiveDigest;
    return HelloBytes(h);
}

std::string KeyText(const KeyMessage& k) {
    std::array<uint8_t, MaxKeyMessageBytes> out;
    // The buffer has room for the largest key message; only the bytes really written are returned.
    size_t n = WriteKeys(k, out);
    return {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)};
}

TEST(NetSessionTest, AHostilePeerIsLetGoWithALineWhileTheGameAndItsPlayerGoOn) {
    struct Message {
        uint8_t channel;
        std::string bytes;
        int times = 1;
    };
    struct Case {
        const char* what;
        std::vector<Message> messages;
        const char* line;
    };
    // A well-formed message whose last byte is then overwritten, so that the control, not the
    // form, is what the host objects to.
    std::string badControl = KeyText(OneKey(1, 0, true));
    badControl.back() = 0x7F;
    const std::string player = HelloAs(Role::Player);
    // Cases that begin with `player` are let in first, so the message after it is what ends them.
    // The flood repeats one frame 5000 times, so it does not count as going back to an earlier
    // frame. The garbage comes before any hello yet is reported as cut short: a message's form is
    // judged before its order.
    const std::vector<Case> cases = {
        {"wrong version", {{StreamChannel, HelloAs(Role::Player, {"0.40", Here.archiveSize, Here.archiveDigest})}},
         "it runs Zulan v0.40, this is v0.42"},
        {"wrong digest", {{StreamChannel, HelloAs(Role::Player, {"0.42", Here.archiveSize, 0})}},
         "it has another zulan.dat than this one"},
        {"oversized", {{StreamChannel, player}, {KeyChannel, std::string(MaxMessageBytes + 3000, char(Kind::Keys))}},
         "it sent a message larger than any the game sends"},
        {"out of order: keys before the hello", {{KeyChannel, KeyText(OneKey(1, 0, true))}},
         "it sent something before its hello"},
        {"out of order: keys for an earlier frame",
         {{StreamChannel, player}, {KeyChannel, KeyText(OneKey(5, 0, true))}, {KeyChannel, KeyText(OneKey(4, 0, false))}},
         "it sent keys for a frame before one it had sent"},
        {"keys not allowed: a watcher's", {{StreamChannel, HelloAs(Role::Watcher)}, {KeyChannel, KeyText(OneKey(1, 0, true))}},
         "it sent a message while watching"},
        {"keys not allowed: no player's", {{StreamChannel, player}, {KeyChannel, badControl}},
         "it sent a key that is not one of a player's"},
        {"flood", {{StreamChannel, player}, {KeyChannel, KeyText(OneKey(0, 1, true)), 5000}},
         "it sent more messages than a player can send"},
        {"garbage", {{StreamChannel, std::string("\x05\xFF\xFF\xFF", 4)}}, "it sent keys cut short"},
    };
    // The game's own player is a watcher here, so that each hostile peer may try to be the player.
    Host host;
    auto watcher = Join(host, Role::Watcher);
    ASSERT_TRUE(RunUntil(host, {watcher.get()}, [&] { return Joined(*watcher) && host.session.Watchers() == 1; }));
    size_t streamed = 0;
    for (const Case& c : cases) {
        RawPeer raw(host.session.Port());
        // Lines pile up over all the cases, so only one beyond this count can belong to the peer
        // at hand.
        size_t linesBefore = host.lines.size();
        ASSERT_TRUE(RunUntil(host, {watcher.get()}, [&] { return raw.Poll(), raw.connected; })) << c.what;
        for (const Message& m : c.messages)
            for (int i = 0; i < m.times; ++i) raw.Send(m.channel, m.bytes);
        // The three signs may come in different rounds. The player's place must be free as well,
        // or the next case would be refused for a player already there.
        ASSERT_TRUE(RunUntil(host, {watcher.get()}, [&] {
            raw.Poll();
            return host.lines.size() > linesBefore && raw.gone && !host.session.PlayerJoined();
        })) << c.what;
        // Only the last line is compared, so the reason must be the final thing the host writes
        // about this peer.
        EXPECT_NE(host.lines.back().find(c.line), std::string::npos) << c.what << ": " << host.lines.back();
        std::printf("%-40s -> %s\n", c.what, host.lines.back().c_str());

        // The game goes on: its stream still reaches the watcher.
        ++host.frame;
        // The frame rises by one a case, so each case streams a different byte.
        uint8_t b = static_cast<uint8_t>(host.frame);
        host.session.AppendStream(&b, 1);
        ++streamed;
        ASSERT_TRUE(RunUntil(host, {watcher.get()}, [&] { return watcher->Stream().size() == streamed; })) << c.what;
        EXPECT_TRUE(Joined(*watcher)) << c.what;
    }
}

// The host's game is told every coming and going of the player once, in order, with why it went.
std::vector<RemotePlayerChange> Changes(HostSession& session) {
    // Reading takes the changes out, so a second call gives only what has happened since.
    std::vector<RemotePlayerChange> changes;
    RemotePlayerChange change{};
    while (session.TakePlayerChange(change)) changes.push_back(change);
    return changes;
}

TEST(NetSessionTest, APlayerWhoLeavesOrStallsIsLetGoAndAnotherMayJoin) {
    using C = RemotePlayerChange;
    // A stall limit of one second keeps the second half of the test short, far within RunUntil's
    // minute.
    Host host("", 8, 1000);
    auto player = Join(host, Role::Player);
    ASSERT_TRUE(RunUntil(host, {player.get()}, [&] { return host.session.PlayerJoined(); }));
    player->Leave();
    // The player is no longer polled, so word of its leaving must get out through Leave alone.
    ASSERT_TRUE(RunUntil(host, {}, [&] { return !host.session.PlayerJoined(); }));
    EXPECT_EQ(Changes(host.session), (std::vector<C>{C::Joined, C::Left}));
    EXPECT_TRUE(Changes(host.session).empty());
    EXPECT_TRUE(host.Said("has left")) << testing::PrintToString(host.lines);

    // A player that stops answering: the host counts its link as lost once it has stalled for the limit.
    auto again = Join(host, Role::Player);
    ASSERT_TRUE(RunUntil(host, {again.get()}, [&] { return host.session.PlayerJoined(); }));
    uint8_t b = 1;
    // `again` is left out of the peers and so never answers. A byte is appended each round, so the
    // host always has something to send to it.
    ASSERT_TRUE(RunUntil(host, {}, [&] {
        host.session.AppendStream(&b, 1);
        return !host.session.PlayerJoined();
    }));
    // The earlier changes were drained above, so this list starts with the second player's
    // joining. Silence must come out as Lost, not Left.
    EXPECT_EQ(Changes(host.session), (std::vector<C>{C::Joined, C::Lost}));
    EXPECT_TRUE(host.Said("was lost")) << testing::PrintToString(host.lines);
}

}  // namespace
}  // namespace zulan::net
