#pragma once
// The messages of a game played over the network. Each is one ENet packet: a kind byte, then the
// kind's fields, with nothing after them. Everything a peer sends is read here and checked against
// the bounds of its kind before anything else looks at it; a message that breaks one is not read
// at all. docs/network.md describes the bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zulan::net {

constexpr uint16_t ProtocolVersion = 1;
constexpr uint16_t DefaultPort = 7462;
constexpr char Magic[4] = {'Z', 'L', 'N', 'T'};

// The game's stream goes on one channel, the joining player's keys on another, so that a long
// catch-up of the stream never holds a key back.
constexpr uint8_t StreamChannel = 0;
constexpr uint8_t KeyChannel = 1;
constexpr size_t ChannelCount = 2;

// Bounds of what a message may hold. Nothing larger is ever read: ENet itself refuses a packet
// larger than MaxMessageBytes before it is put together.
constexpr size_t MaxProgramBytes = 32;
constexpr size_t MaxWordBytes = 64;
constexpr size_t MaxStreamChunk = 16384;
constexpr size_t MaxKeysPerMessage = 16;
constexpr size_t MaxMessageBytes = 1 + MaxStreamChunk;
constexpr size_t MaxKeyMessageBytes = 1 + 10 + 1 + MaxKeysPerMessage;
constexpr size_t MaxHelloBytes = 1 + 4 + 2 + 1 + 1 + MaxProgramBytes + 8 + 8 + 1 + MaxWordBytes;

enum class Kind : uint8_t {
    Hello = 1,    // a peer to the host: who it is and what it runs
    Welcome = 2,  // the host to a peer: it has joined
    Refused = 3,  // the host to a peer: it may not join, and why
    Stream = 4,   // the host to its peers: the next bytes of the game's stream
    Keys = 5,     // the joining player to the host: the keys pressed and let go at one frame
};

enum class Role : uint8_t { Player = 1, Watcher = 2 };

enum class Refusal : uint8_t {
    Version = 1,      // another version of the program
    Archive = 2,      // another zulan.dat
    Word = 3,         // the host's join word was not given
    PlayerTaken = 4,  // the host already has a joining player
    Full = 5,         // the host has as many watchers as it takes
    Protocol = 6,     // another version of these messages
};

// The controls a joining player may press: the six of a worm, then Pause. The host presses the
// matching keys of player 2.
constexpr uint8_t PlayerControls = 6;
constexpr uint8_t PauseControl = PlayerControls;
constexpr uint8_t KeyDownBit = 0x80;

struct Hello {
    uint16_t protocol = ProtocolVersion;
    Role role = Role::Watcher;
    std::string program;  // the program's version, "0.42": digits, letters, '.', '+', '-'
    uint64_t archiveSize = 0;
    uint64_t archiveDigest = 0;
    std::string word;  // the join word, empty when none is given
};

struct Welcome {
    Role role = Role::Watcher;
    // How many frames past the one it has just seen the joining player's keys are for: the
    // host's input delay, which lets a host that waits for every frame's keys run that far ahead.
    uint8_t leadFrames = 0;
};

struct Refused {
    Refusal reason = Refusal::Protocol;
    std::string program;  // the host's version, for the line that says which
};

struct KeyEvent {
    uint8_t control = 0;  // 0..PlayerControls-1, or PauseControl
    bool down = false;
    bool operator==(const KeyEvent&) const = default;
};

// The keys the joining player pressed and let go for the host's frame `frame` (none: it has
// nothing more for that frame). Messages of one peer name frames that never go back.
struct KeyMessage {
    uint64_t frame = 0;
    uint8_t count = 0;
    std::array<KeyEvent, MaxKeysPerMessage> events{};
};

struct Message {
    Kind kind = Kind::Hello;
    Hello hello;
    Welcome welcome;
    Refused refused;
    KeyMessage keys;
    // Stream: the bytes, inside the buffer that was read (valid while it lives).
    const uint8_t* stream = nullptr;
    size_t streamSize = 0;
};

// Reads one message. False, with a short reason ("a hello cut short"), on anything that is not a
// whole message of a known kind within its bounds.
bool ReadMessage(const uint8_t* data, size_t size, Message& message, const char*& why);

// A program version as a message may carry it: 1 to MaxProgramBytes of [0-9A-Za-z.+-], so that
// it can be shown in a line as it is.
bool ValidProgramText(const std::string& text);

std::string HelloBytes(const Hello& hello);
std::string WelcomeBytes(const Welcome& welcome);
std::string RefusedBytes(const Refused& refused);
// The kind byte of a stream message, followed by up to MaxStreamChunk bytes of the stream.
constexpr uint8_t StreamHeader = static_cast<uint8_t>(Kind::Stream);
// Writes a key message into `out` (no allocation, it is sent every frame); its size.
size_t WriteKeys(const KeyMessage& keys, std::array<uint8_t, MaxKeyMessageBytes>& out);

}  // namespace zulan::net
