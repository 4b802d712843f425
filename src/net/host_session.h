#pragma once
// The host's side of a game over the network: it takes a joining player and up to a few watchers,
// checks each one's hello, sends every one the game's stream from its start, and hands the game
// the joining player's keys. Whatever a peer does, the host's game goes on: a peer that breaks a
// rule, stalls or leaves is let go with a line, and a player may join again.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "net/handshake.h"
#include "net/peer_guard.h"
#include "net/transport.h"
#include "platform/host.h"

namespace zulan::net {

struct HostOptions {
    uint16_t port = DefaultPort;
    std::string bindAddress;  // empty: every address of the machine
    Identity identity;
    std::string word;  // --join-word; empty: anyone may join
    size_t maxWatchers = 8;
    // A link silent this long is lost; a peer that has said no hello this long after it came is let go.
    uint32_t stallMs = 4000;
    uint8_t leadFrames = 0;  // told to the joining player (Welcome)
};

class HostSession {
public:
    using Lines = std::function<void(const std::string&)>;
    // Joined, left and refused peers are told in lines for the terminal and the message line.
    explicit HostSession(Lines lines) : lines_(std::move(lines)) {}
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    bool Start(const HostOptions& options, std::string& error);
    // Takes what the network has brought while the game is at frame `frame`, waiting up to
    // `waitMs` for the first of it.
    void Poll(uint64_t frame, uint32_t waitMs);
    // The next bytes of the game's stream, sent to every peer that has joined by the next Flush.
    void AppendStream(const uint8_t* data, size_t size);
    void Flush();
    // Sends every peer the rest of the stream and tells it the host is leaving; returns once each
    // has answered, or the time a stalled link is given has gone.
    void Close();

    // The joining player's keys, in the order they were sent; false when none is waiting.
    bool NextKeys(KeyMessage& keys);
    bool PlayerJoined() const { return player_.has_value(); }
    // The player's keys are all in up to this frame (it has sent a message for it); none before the first.
    bool PlayerFrame(uint64_t& frame) const;
    // Each coming and going of the joining player once, in order: on a going its keys are to be
    // released. Lost: the link died or the host let it go.
    bool TakePlayerChange(RemotePlayerChange& change);
    uint32_t PlayerRoundTripMs() const;
    size_t Watchers() const;
    uint16_t Port() const { return transport_.Port(); }
    uint64_t BytesSent() const { return transport_.BytesSent(); }
    uint64_t StreamBytes() const { return stream_.size(); }

private:
    struct Peer {
        PeerId id;
        std::string address;
        PeerGuard guard;
        uint64_t cameMs = 0;
        bool joined = false;
        size_t sent = 0;  // bytes of the stream it has been sent
    };

    uint64_t NowMs() const;
    Peer* Find(PeerId id);
    void Received(Peer& peer, const NetEvent& event, uint64_t frame);
    void Answer(Peer& peer, const Hello& hello);
    void Let(Peer& peer, Goodbye why, const std::string& line);
    void Forget(PeerId id, RemotePlayerChange why);
    void SendStream(Peer& peer, size_t budget);

    Lines lines_;
    HostOptions options_;
    Transport transport_;
    std::vector<Peer> peers_;
    std::optional<PeerId> player_;
    std::optional<uint64_t> playerFrame_;
    std::deque<RemotePlayerChange> playerChanges_;
    std::deque<KeyMessage> keys_;
    std::vector<uint8_t> stream_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace zulan::net
