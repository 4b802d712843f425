// The network message reader and the host's guard over a peer on any bytes. A message that is
// read writes back to exactly the bytes it was read from (one spelling for each message), a
// stream piece lies inside what was read, and a message that is refused says why. Fed as one
// peer's messages in turn, the guard lets through a hello first and nothing else before it,
// nothing after a watcher's hello, and after a player's only keys on the keys' channel for frames
// that never go back nor run far ahead of the game.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "net/messages.h"
#include "net/peer_guard.h"

namespace {

using namespace zulan::net;
using zulan::fuzz::Check;

void CheckRead(const uint8_t* data, size_t size) {
    Message m;
    const char* why = nullptr;
    if (!ReadMessage(data, size, m, why)) {
        Check(why && *why, "a refused message says no reason");
        return;
    }
    std::string again;
    switch (m.kind) {
        case Kind::Hello:
            if (m.hello.protocol != ProtocolVersion) return;  // read only as far as its version
            again = HelloBytes(m.hello);
            break;
        case Kind::Welcome: again = WelcomeBytes(m.welcome); break;
        case Kind::Refused: again = RefusedBytes(m.refused); break;
        case Kind::Keys: {
            std::array<uint8_t, MaxKeyMessageBytes> out;
            again.assign(reinterpret_cast<const char*>(out.data()), WriteKeys(m.keys, out));
            break;
        }
        case Kind::Stream:
            Check(m.stream == data + 1 && m.streamSize == size - 1 && m.streamSize <= MaxStreamChunk,
                  "a stream piece outside the message");
            return;
    }
    Check(again.size() == size && std::memcmp(again.data(), data, size) == 0,
          "a message read does not write back to its bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each message: a byte with its channel (bit 0) and the time step, two bytes of length, the bytes.
    PeerGuard guard(0);
    uint64_t now = 0, hostFrame = 0;
    bool keysSeen = false;
    uint64_t lastFrame = 0;
    size_t at = 0;
    while (size - at >= 3) {
        const uint8_t head = data[at];
        const size_t length = std::min<size_t>(data[at + 1] | (size_t{data[at + 2]} << 8), size - at - 3);
        const uint8_t* message = data + at + 3;
        at += 3 + length;
        const uint8_t channel = head & 1 ? KeyChannel : StreamChannel;
        now += head >> 1;
        hostFrame += head >> 4;
        CheckRead(message, length);

        const PeerGuard::Stage stage = guard.GetStage();
        Message m;
        if (guard.Admit(channel, message, length, now, hostFrame, m)) break;  // the peer is let go
        switch (stage) {
            case PeerGuard::Stage::Hello:
                Check(m.kind == Kind::Hello && channel == StreamChannel, "something let through before a hello");
                guard.Joined(m.hello.role);
                break;
            case PeerGuard::Stage::Watcher: Check(false, "a watcher's message let through"); break;
            case PeerGuard::Stage::Player:
                Check(m.kind == Kind::Keys && channel == KeyChannel, "a player's message other than keys let through");
                Check(!keysSeen || m.keys.frame >= lastFrame, "keys let through for a frame gone by");
                Check(m.keys.frame <= hostFrame + PeerGuard::FramesAhead, "keys let through for a frame far ahead");
                for (uint8_t i = 0; i < m.keys.count; ++i)
                    Check(m.keys.events[i].control <= PauseControl, "a control of nobody let through");
                keysSeen = true;
                lastFrame = m.keys.frame;
                break;
        }
    }
    CheckRead(data, size);
    return 0;
}
