// The network messages: what one side writes the other reads back exactly, and every message
// that breaks its kind's bounds is refused with a reason, never read in part. The host's guard
// over a peer lets through only what that peer may say, in the order it may say it.
#include "net/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/handshake.h"
#include "net/peer_guard.h"

namespace zulan::net {
namespace {

// Copies from begin to end, so zero bytes inside a binary message are kept.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// For an empty vector data() may be null, so ReadMessage has to go by the size first. A stream
// message read this way points into `bytes`, so the caller's vector must outlive its use of
// m.stream.
bool Read(const std::vector<uint8_t>& bytes, Message& m, std::string& why) {
    const char* reason = "";
    bool ok = ReadMessage(bytes.data(), bytes.size(), m, reason);
    why = reason;
    return ok;
}

// The word comes last in the written hello, and the tests below that cut or replace the tail rely
// on that. The version, size and digest equal the host's identity in the handshake test, so an
// unchanged hello is accepted there.
Hello SomeHello() {
    Hello h;
    h.role = Role::Player;
    h.program = "0.42";
    h.archiveSize = 123456;
    h.archiveDigest = 0x0123456789ABCDEFull;
    h.word = "otter";
    return h;
}

// Nothing checks the number of events here: the caller must not pass more than k.events can hold.
KeyMessage Keys(uint64_t frame, std::vector<KeyEvent> events) {
    KeyMessage k;
    k.frame = frame;
    k.count = static_cast<uint8_t>(events.size());
    for (size_t i = 0; i < events.size(); ++i) k.events[i] = events[i];
    return k;
}

// WriteKeys returns how many bytes it used. The rest of the array is uninitialised and must not be
// copied.
std::vector<uint8_t> KeyBytes(const KeyMessage& k) {
    std::array<uint8_t, MaxKeyMessageBytes> out;
    size_t n = WriteKeys(k, out);
    return {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)};
}

TEST(NetMessagesTest, EveryKindReadsBackAsItWasWritten) {
    Message m;
    std::string why;
    Hello hello = SomeHello();
    ASSERT_TRUE(Read(Bytes(HelloBytes(hello)), m, why)) << why;
    EXPECT_EQ(m.kind, Kind::Hello);
    EXPECT_EQ(m.hello.role, Role::Player);
    EXPECT_EQ(m.hello.program, "0.42");
    EXPECT_EQ(m.hello.archiveSize, 123456u);
    EXPECT_EQ(m.hello.archiveDigest, 0x0123456789ABCDEFull);
    EXPECT_EQ(m.hello.word, "otter");

    ASSERT_TRUE(Read(Bytes(WelcomeBytes(Welcome{Role::Watcher, 21})), m, why)) << why;
    EXPECT_EQ(m.kind, Kind::Welcome);
    EXPECT_EQ(m.welcome.role, Role::Watcher);
    EXPECT_EQ(m.welcome.leadFrames, 21);

    ASSERT_TRUE(Read(Bytes(RefusedBytes(Refused{Refusal::Full, "0.43"})), m, why)) << why;
    EXPECT_EQ(m.refused.reason, Refusal::Full);
    EXPECT_EQ(m.refused.program, "0.43");

    // Frames at the edges of each length of their number, and the most keys a message holds.
    for (uint64_t frame : {0ull, 127ull, 128ull, 16383ull, 16384ull, ~0ull}) {
        // The number is written seven bits to a byte: 127 fits in one byte and 128 needs two,
        // 16383 is the last to fit in two and 16384 needs three, and the largest 64-bit frame
        // takes ten.
        std::vector<KeyEvent> events;
        for (size_t i = 0; i < MaxKeysPerMessage; ++i)
            events.push_back({static_cast<uint8_t>(i % PlayerControls), i % 2 == 0});
        // Pause is put in as a press because its release is refused as a bad message.
        events.back() = {PauseControl, true};
        KeyMessage k = Keys(frame, events);
        ASSERT_TRUE(Read(KeyBytes(k), m, why)) << frame << ": " << why;
        EXPECT_EQ(m.keys.frame, frame);
        ASSERT_EQ(m.keys.count, MaxKeysPerMessage);
        for (size_t i = 0; i < MaxKeysPerMessage; ++i) EXPECT_EQ(m.keys.events[i], events[i]) << i;
    }
    // An empty key message is still worth sending: it tells the host that the player pressed
    // nothing in that frame, which is different from keys that have not come yet.
    ASSERT_TRUE(Read(KeyBytes(Keys(9, {})), m, why)) << "a frame with no keys: " << why;
    EXPECT_EQ(m.keys.count, 0);

    std::vector<uint8_t> stream = {StreamHeader, 1, 2, 3};
    ASSERT_TRUE(Read(stream, m, why)) << why;
    EXPECT_EQ(m.streamSize, 3u);
    // The piece is not copied: m.stream points just past the header byte in the buffer that was
    // read, and is good only as long as that buffer.
    EXPECT_EQ(m.stream, stream.data() + 1);
}

TEST(NetMessagesTest, BadMessagesAreRefusedWithTheirReason) {
    std::string hello = HelloBytes(SomeHello());
    std::string longWord = HelloBytes(SomeHello());
    longWord.back() = 'x';
    // Four bytes, which the cases below change by index: 0 is the kind, 1 the frame (5), 2 the
    // count (1) and 3 the one key.
    std::vector<uint8_t> keys = KeyBytes(Keys(5, {{1, true}}));
    // Takes the bytes by value, so each case spoils its own copy and `keys` stays whole for the
    // next.
    auto with = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    std::string badVersion = hello;
    badVersion[9 + 1] = ' ';  // the first byte of "0.42" after its length
    std::string noMagic = hello;
    noMagic[1] = 'X';
    std::string badRole = hello;
    badRole[7] = 9;
    // Drops the last six bytes, the length and the five letters of "otter", and puts a length of
    // 65 and 65 letters in their place. Length and letters agree, so the hello is not cut short
    // and only the bound on the word can refuse it.
    std::string hugeWord = hello.substr(0, hello.size() - 6) + std::string(1, char(65)) + std::string(65, 'w');
    std::vector<uint8_t> tooManyKeys = {uint8_t(Kind::Keys), 5, uint8_t(MaxKeysPerMessage + 1)};
    // Adds as many key bytes as the count claims, so the message is refused for its count and not
    // for being cut short.
    tooManyKeys.resize(tooManyKeys.size() + MaxKeysPerMessage + 1, 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Size is judged before content: one byte after a hello is "bytes after its end", 300 make it
    // larger than any hello. 0x85 0x00 spells 5, which fits in one byte, so a frame has just one
    // spelling. Nine bytes of 0xFF fill 63 bits, leaving the tenth room for one, so 0x7F there
    // overflows. The refusal's version ends up in a printed line, so an escape character in it is
    // refused.
    const std::vector<Case> cases = {
        {"nothing", {}, "an empty message"},
        {"an unknown kind", {0x7E, 1}, "a message of no kind the game sends"},
        {"a hello cut short", Bytes(hello.substr(0, hello.size() - 3)), "a hello cut short"},
        {"a hello with one byte more", Bytes(hello + "!"), "a message with bytes after its end"},
        {"another program", Bytes(noMagic), "a hello from another program"},
        {"a version with a blank", Bytes(badVersion), "a hello with a version that is not one"},
        {"a role of nobody", Bytes(badRole), "a hello with no role"},
        {"a word past its bound", Bytes(hugeWord), "a hello with a join word that is too long"},
        {"a hello the size of a stream piece", Bytes(hello + std::string(300, 'x')), "a hello larger than any the game sends"},
        {"a message past every bound", std::vector<uint8_t>(MaxMessageBytes + 1, uint8_t(Kind::Stream)),
         "a message larger than any the game sends"},
        {"an empty stream piece", {StreamHeader}, "an empty piece of the stream"},
        {"keys cut short", {keys.begin(), keys.end() - 1}, "keys cut short"},
        {"keys past the count", with(keys, 2, 0), "a message with bytes after its end"},
        {"a control of nobody", with(keys, 3, PauseControl + 1), "a key that is not one of a player's"},
        {"Pause let go", with(keys, 3, PauseControl), "a release of Pause"},
        {"too many keys", tooManyKeys, "more keys in a message than a frame holds"},
        {"keys the size of a stream piece", std::vector<uint8_t>(MaxKeyMessageBytes + 1, uint8_t(Kind::Keys)),
         "keys in a message larger than any the game sends"},
        {"a frame number in too many bytes", {uint8_t(Kind::Keys), 0x85, 0x00, 0}, "keys for a frame written in too many bytes"},
        {"a frame past 64 bits",
         {uint8_t(Kind::Keys), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0},
         "keys for a frame written in too many bytes"},
        {"a welcome of nobody", {uint8_t(Kind::Welcome), 0, 0}, "a welcome that is not one"},
        {"a welcome cut short", {uint8_t(Kind::Welcome), 1}, "a welcome that is not one"},
        {"a refusal with no reason", Bytes(std::string{char(Kind::Refused), 0, 4, '0', '.', '4', '2'}),
         "a refusal that is not one"},
        {"a refusal with a version to print that is not one",
         Bytes(std::string{char(Kind::Refused), 1, 4, '0', '\x1b', '4', '2'}), "a refusal that is not one"},
    };
    for (const Case& c : cases) {
        Message m;
        std::string why;
        EXPECT_FALSE(Read(c.bytes, m, why)) << c.what;
        // Comparing the exact reason makes a case fail when it is refused for some other fault
        // than the one it was built to show.
        EXPECT_EQ(why, c.reason) << c.what;
    }
}

TEST(NetHandshakeTest, APeerJoinsOnlyWithTheHostsVersionArchiveAndWord) {
    // The same version, size and digest as in SomeHello, so each row below differs from an
    // acceptable hello only by its own change.
    Identity host{"0.42", 123456, 0x0123456789ABCDEFull};
    struct Case {
        const char* what;
        void (*change)(Hello&);
        std::string word;
        std::optional<Refusal> result;
    };
    // An empty host word means none is asked for, and the hello's "otter" is then ignored. "ott"
    // and "otters" show that the whole word must match, not just the shared letters.
    const std::vector<Case> cases = {
        {"the same", [](Hello&) {}, "otter", std::nullopt},
        {"no word asked", [](Hello&) {}, "", std::nullopt},
        {"other messages", [](Hello& h) { h.protocol = 2; }, "otter", Refusal::Protocol},
        {"another version", [](Hello& h) { h.program = "0.41"; }, "otter", Refusal::Version},
        {"another archive", [](Hello& h) { h.archiveDigest ^= 1; }, "otter", Refusal::Archive},
        {"an archive of another size", [](Hello& h) { h.archiveSize = 0; }, "otter", Refusal::Archive},
        {"no word", [](Hello& h) { h.word.clear(); }, "otter", Refusal::Word},
        {"a longer word", [](Hello& h) { h.word = "otters"; }, "otter", Refusal::Word},
        {"the word's first letters", [](Hello& h) { h.word = "ott"; }, "otter", Refusal::Word},
        {"another case", [](Hello& h) { h.word = "Otter"; }, "otter", Refusal::Word},
    };
    for (const Case& c : cases) {
        Hello h = SomeHello();
        c.change(h);
        EXPECT_EQ(CheckHello(h, host, c.word), c.result) << c.what;
    }
    // Words at the bound still match, but one byte past it even equal words do not, so a host
    // given a longer word could let nobody in by it.
    EXPECT_TRUE(SameWord(std::string(MaxWordBytes, 'a'), std::string(MaxWordBytes, 'a')));
    EXPECT_FALSE(SameWord(std::string(MaxWordBytes + 1, 'a'), std::string(MaxWordBytes + 1, 'a')));

    // Each side's line says which of the three differed.
    Hello old = SomeHello();
    old.program = "0.41";
    // "It" is the other side in both lines: the host names the peer's 0.41 first, while the peer
    // names the host's 0.42, taken from the refusal.
    EXPECT_EQ(HostRefusalLine(Refusal::Version, "10.0.0.2:5000", old, host),
              "refused 10.0.0.2:5000: it runs Zulan v0.41, this is v0.42");
    EXPECT_EQ(PeerRefusalLine(Refused{Refusal::Version, "0.42"}, Identity{"0.41", 1, 1}),
              "the host refused to let this game join: it runs Zulan v0.42, this is v0.41");
    EXPECT_EQ(PeerRefusalLine(Refused{Refusal::Archive, "0.42"}, host),
              "the host refused to let this game join: it has another zulan.dat than this one");
}

TEST(NetPeerGuardTest, APeerMaySayOnlyWhatItsPartAllows) {
    std::string helloText = HelloBytes(SomeHello());
    const std::vector<uint8_t> hello = Bytes(helloText);
    const std::vector<uint8_t> keys5 = KeyBytes(Keys(5, {{0, true}}));
    const std::vector<uint8_t> keys4 = KeyBytes(Keys(4, {{0, false}}));
    // One frame past the limit, counted from the game's frame 100 that the loop below passes to
    // Admit.
    const std::vector<uint8_t> farAhead = KeyBytes(Keys(100 + PeerGuard::FramesAhead + 1, {}));
    const std::vector<uint8_t> welcome = Bytes(WelcomeBytes(Welcome{Role::Player}));
    struct Step {
        uint8_t channel;
        std::vector<uint8_t> bytes;
    };
    struct Case {
        const char* what;
        std::optional<Role> joinedAs;  // the host's answer to the first hello
        std::vector<Step> steps;
        const char* lastVerdict;  // nullptr: all admitted
    };
    // Frame 5 sent twice is admitted: a frame may repeat but not go back. The malformed row
    // expects the message reader's own reason, handed on by the guard unchanged.
    const std::vector<Case> cases = {
        {"a player's keys in order", Role::Player,
         {{StreamChannel, hello}, {KeyChannel, keys4}, {KeyChannel, keys5}, {KeyChannel, keys5}}, nullptr},
        {"keys before the hello", std::nullopt, {{KeyChannel, keys5}}, "something before its hello"},
        {"a hello on the keys' channel", std::nullopt, {{KeyChannel, hello}}, "its hello on the keys' channel"},
        {"a second hello", Role::Player, {{StreamChannel, hello}, {StreamChannel, hello}}, "a second hello"},
        {"a watcher's keys", Role::Watcher, {{StreamChannel, hello}, {KeyChannel, keys5}}, "a message while watching"},
        {"keys going back", Role::Player,
         {{StreamChannel, hello}, {KeyChannel, keys5}, {KeyChannel, keys4}}, "keys for a frame before one it had sent"},
        {"keys far ahead", Role::Player, {{StreamChannel, hello}, {KeyChannel, farAhead}},
         "keys for a frame far ahead of the game"},
        {"keys on the stream's channel", Role::Player, {{StreamChannel, hello}, {StreamChannel, keys5}},
         "keys on the stream's channel"},
        {"a host's message", Role::Player, {{StreamChannel, hello}, {StreamChannel, welcome}},
         "a message only the host sends"},
        {"a malformed message", Role::Player, {{StreamChannel, hello}, {KeyChannel, {keys5.begin(), keys5.end() - 1}}},
         "keys cut short"},
    };
    for (const Case& c : cases) {
        PeerGuard guard(0);
        const char* verdict = nullptr;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            Message m;
            // Admit returns nullptr for a message let through, otherwise the reason. The clock
            // stays at 0, so these cases test order and not pace.
            verdict = guard.Admit(c.steps[i].channel, c.steps[i].bytes.data(), c.steps[i].bytes.size(), 0, 100, m);
            if (verdict) {
                // A refusal is right only at the last step; an earlier one means the lead-up was
                // wrongly turned away.
                EXPECT_EQ(i + 1, c.steps.size()) << c.what << ": refused early: " << verdict;
                break;
            }
            // The guard learns the part from the host's answer, not from the hello, so Joined has
            // to come after the hello is admitted and before the next message.
            if (i == 0 && c.joinedAs) guard.Joined(*c.joinedAs);
        }
        EXPECT_STREQ(verdict ? verdict : "admitted", c.lastVerdict ? c.lastVerdict : "admitted") << c.what;
    }
}

TEST(NetPeerGuardTest, AFloodIsStoppedAndAPlayersPaceIsNot) {
    std::vector<uint8_t> hello = Bytes(HelloBytes(SomeHello()));
    // The same frame is sent over and over, which the order rule allows, so only the pace can get
    // a message refused.
    std::vector<uint8_t> keys = KeyBytes(Keys(1, {}));
    Message m;
    // A player seeing 70 frames a second for a minute, catching up after a 3-second stall at its end.
    PeerGuard player(0);
    ASSERT_EQ(player.Admit(StreamChannel, hello.data(), hello.size(), 0, 0, m), nullptr);
    player.Joined(Role::Player);
    // Times are in milliseconds: frame 70 comes at 1000 and the last, 4199, at 59985.
    for (int frame = 0; frame < 70 * 60; ++frame)
        ASSERT_EQ(player.Admit(KeyChannel, keys.data(), keys.size(), uint64_t(frame) * 1000 / 70, 0, m), nullptr)
            << frame;
    // 210 messages in a single millisecond, so the guard's allowance must hold at least that many
    // after the quiet seconds.
    for (int frame = 0; frame < 3 * 70; ++frame)
        ASSERT_EQ(player.Admit(KeyChannel, keys.data(), keys.size(), 63000, 0, m), nullptr) << frame;

    // The same messages all at once: the burst is the most that goes through.
    PeerGuard flood(0);
    ASSERT_EQ(flood.Admit(StreamChannel, hello.data(), hello.size(), 0, 0, m), nullptr);
    flood.Joined(Role::Player);
    // Starts at 1 because the hello uses up part of the burst too. The clock stands still, so no
    // allowance comes back, and the limit of 10000 ends the loop if the guard refuses nothing.
    uint32_t admitted = 1;
    while (admitted < 10000 && !flood.Admit(KeyChannel, keys.data(), keys.size(), 0, 0, m)) ++admitted;
    EXPECT_EQ(admitted, PeerGuard::BurstMessages);
}

}  // namespace
}  // namespace zulan::net
