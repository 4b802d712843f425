#pragma once
// ENet under the game: one ENet host with its peers, reliable sequenced channels (the stream on
// one, the joining player's keys on the other) and ENet's own pings for the round trip. The rest
// of the network code sees peers as small numbers and messages as bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPacket;
struct _ENetPeer;

namespace zulan::net {

// A peer of this host: its slot and the connection it had when the event came, so that a slot
// used again by a later peer is not taken for the earlier one.
struct PeerId {
    uint16_t slot = 0xFFFF;
    uint32_t connection = 0;
    bool operator==(const PeerId&) const = default;
};

// Why a side ended a connection: told to the other side with the disconnection.
enum class Goodbye : uint32_t { None = 0, Leaving = 1, Dropped = 2, Refused = 3 };

struct NetEvent {
    enum class Kind { None, Connected, Received, Disconnected } kind = Kind::None;
    PeerId peer;
    uint8_t channel = 0;
    const uint8_t* data = nullptr;  // Received: valid until the next Service
    size_t size = 0;
    Goodbye goodbye = Goodbye::None;  // Disconnected: what the other side said (None: the link was lost)
};

class Transport {
public:
    Transport() = default;
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // A host that takes up to `peers` connections on `port` of every address (0: a free port, see
    // Port), or of `bindAddress` when one is given.
    bool Listen(uint16_t port, size_t peers, std::string& error, const std::string& bindAddress = "");
    // A client connecting to `host`:`port`; the Connected event tells when it has.
    bool Connect(const std::string& host, uint16_t port, std::string& error);

    // Sends what is queued and takes one event, waiting up to `timeoutMs` for one; false when
    // nothing happened. A received packet stays valid until the next call.
    bool Service(NetEvent& event, uint32_t timeoutMs);
    // Queues a message on a channel (reliable, in order), sent by the next Service or Flush.
    bool Send(PeerId peer, uint8_t channel, const void* data, size_t size);
    void Flush();
    // Ends a connection, telling the other side why once what is queued has gone.
    void Disconnect(PeerId peer, Goodbye why);
    // Ends it at once, with no more from that peer.
    void Drop(PeerId peer, Goodbye why);

    // ENet's round trip to the peer, from its pings, in milliseconds.
    uint32_t RoundTripMs(PeerId peer) const;
    // How long the link may go silent before ENet counts it as lost: nothing of this side's
    // answered for that long. A message not answered is tried again at least every eighth of it,
    // so that a link back from a short cut is used at once, and one more packet lost then does not
    // leave a message waiting past the limit.
    void SetStallLimit(PeerId peer, uint32_t ms);
    std::string Address(PeerId peer) const;
    uint16_t Port() const;
    bool Open() const { return host_ != nullptr; }
    // Bytes ENet has sent and received on the wire, all peers together.
    uint64_t BytesSent() const;
    uint64_t BytesReceived() const;

private:
    _ENetPeer* Peer(PeerId id) const;
    void Release();
    void BoundRetries();

    _ENetHost* host_ = nullptr;
    // Each slot's connection as it was when it connected: ENet has cleared it by the time it
    // tells of the disconnection.
    std::vector<uint32_t> connections_;
    _ENetPacket* held_ = nullptr;
    uint32_t retryMs_ = 0;  // the longest wait before a message is sent again (0: ENet's own)
};

// "HOST" or "HOST:PORT" (a name or an IPv4 address) into a host and a port; false on a bad port.
bool SplitAddress(const std::string& text, std::string& host, uint16_t& port, uint16_t defaultPort);

}  // namespace zulan::net
