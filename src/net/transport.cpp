#include "net/transport.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <charconv>
#include <mutex>

#include "net/messages.h"

namespace zulan::net {

namespace {

// ENet is set up once for the program and left to the end; a host made before it is ready would
// fail on some systems.
bool InitialiseEnet() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = enet_initialize() == 0; });
    return ready;
}

void Bounds(ENetHost* host) {
    // A peer cannot make this side gather a packet larger than any message of the game, nor hold
    // more than a long catch-up's worth of stream waiting.
    // A packet a little larger than that still arrives, so that the host can say why it lets
    // such a peer go; ENet ignores larger ones, and their sender stalls until it is lost.
    host->maximumPacketSize = 2 * MaxMessageBytes;
    host->maximumWaitingData = 64u << 20;
}

}  // namespace

Transport::~Transport() {
    Release();
    if (host_) {
        for (size_t i = 0; i < host_->peerCount; ++i)
            if (host_->peers[i].state == ENET_PEER_STATE_CONNECTED)
                enet_peer_disconnect_now(&host_->peers[i], static_cast<uint32_t>(Goodbye::Leaving));
        enet_host_flush(host_);
        enet_host_destroy(host_);
    }
}

bool Transport::Listen(uint16_t port, size_t peers, std::string& error, const std::string& bindAddress) {
    if (!InitialiseEnet()) return error = "the network library could not start", false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindAddress.empty() && enet_address_set_host_ip(&address, bindAddress.c_str()) != 0)
        return error = "cannot listen on " + bindAddress, false;
    host_ = enet_host_create(&address, peers, ChannelCount, 0, 0);
    if (!host_) return error = "cannot listen on UDP port " + std::to_string(port) + " (is it in use?)", false;
    Bounds(host_);
    return true;
}

bool Transport::Connect(const std::string& name, uint16_t port, std::string& error) {
    if (!InitialiseEnet()) return error = "the network library could not start", false;
    ENetAddress address{};
    if (enet_address_set_host(&address, name.c_str()) != 0) return error = "cannot find the host " + name, false;
    address.port = port;
    host_ = enet_host_create(nullptr, 1, ChannelCount, 0, 0);
    if (!host_) return error = "cannot open a UDP socket", false;
    Bounds(host_);
    if (!enet_host_connect(host_, &address, ChannelCount, 0)) return error = "cannot connect to " + name, false;
    return true;
}

void Transport::Release() {
    if (held_) enet_packet_destroy(held_);
    held_ = nullptr;
}

ENetPeer* Transport::Peer(PeerId id) const {
    if (!host_ || id.slot >= host_->peerCount) return nullptr;
    ENetPeer* peer = &host_->peers[id.slot];
    if (peer->connectID != id.connection || peer->state == ENET_PEER_STATE_DISCONNECTED) return nullptr;
    return peer;
}

void Transport::BoundRetries() {
    // ENet doubles a message's wait for its answer with every try and never lowers it. After a
    // cut of a second or two the messages sent meanwhile wait seconds before their next try, and
    // ENet looks at them only when the first of them is due: one packet of such a try lost on the
    // mended link, and the message's next try comes after the stall limit, so a link that works
    // again is counted as lost. Each wait is held to the bound, and the next look to the earliest.
    if (retryMs_ == 0) return;
    for (size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* peer = &host_->peers[i];
        if (peer->state != ENET_PEER_STATE_CONNECTED || enet_list_empty(&peer->sentReliableCommands)) continue;
        // Never below two round trips: a slow link is not tried again before its answer can come.
        const uint32_t bound = std::max(retryMs_, 2 * peer->roundTripTime);
        bool first = true;
        for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
             it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it)) {
            auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
            command->roundTripTimeout = std::min(command->roundTripTimeout, bound);
            const uint32_t due = command->sentTime + command->roundTripTimeout;
            if (first || ENET_TIME_LESS(due, peer->nextTimeout)) peer->nextTimeout = due;
            first = false;
        }
    }
}

bool Transport::Service(NetEvent& event, uint32_t timeoutMs) {
    Release();
    event = NetEvent{};
    if (!host_) return false;
    BoundRetries();
    ENetEvent e;
    int got = enet_host_service(host_, &e, timeoutMs);
    if (got <= 0) return false;
    const auto slot = static_cast<uint16_t>(e.peer - host_->peers);
    if (connections_.size() < host_->peerCount) connections_.resize(host_->peerCount);
    if (e.type == ENET_EVENT_TYPE_CONNECT) connections_[slot] = e.peer->connectID;
    event.peer = PeerId{slot, connections_[slot]};
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: event.kind = NetEvent::Kind::Connected; break;
        case ENET_EVENT_TYPE_RECEIVE:
            event.kind = NetEvent::Kind::Received;
            event.channel = e.channelID;
            held_ = e.packet;
            event.data = e.packet->data;
            event.size = e.packet->dataLength;
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            event.kind = NetEvent::Kind::Disconnected;
            event.goodbye = e.data <= uint32_t(Goodbye::Refused) ? static_cast<Goodbye>(e.data) : Goodbye::None;
            break;
        default: return false;
    }
    return true;
}

bool Transport::Send(PeerId id, uint8_t channel, const void* data, size_t size) {
    ENetPeer* peer = Peer(id);
    if (!peer || peer->state != ENET_PEER_STATE_CONNECTED) return false;
    ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return false;
    if (enet_peer_send(peer, channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void Transport::Flush() {
    if (host_) enet_host_flush(host_);
}

void Transport::Disconnect(PeerId id, Goodbye why) {
    if (ENetPeer* peer = Peer(id)) enet_peer_disconnect_later(peer, static_cast<uint32_t>(why));
}

void Transport::Drop(PeerId id, Goodbye why) {
    if (ENetPeer* peer = Peer(id)) {
        enet_peer_disconnect_now(peer, static_cast<uint32_t>(why));
        enet_host_flush(host_);
    }
}

uint32_t Transport::RoundTripMs(PeerId id) const {
    ENetPeer* peer = Peer(id);
    return peer ? peer->roundTripTime : 0;
}

void Transport::SetStallLimit(PeerId id, uint32_t ms) {
    // ENet counts a peer lost when a reliable message has gone unanswered for the maximum, or for
    // the minimum after many tries: both are the limit, since the tries come often (BoundRetries).
    // Its pings keep a quiet link answering.
    if (ENetPeer* peer = Peer(id)) enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, ms, ms);
    retryMs_ = std::max<uint32_t>(ms / 8, 1);
}

std::string Transport::Address(PeerId id) const {
    ENetPeer* peer = Peer(id);
    if (!peer) return "a peer that has gone";
    char ip[64] = "?";
    enet_address_get_host_ip(&peer->address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(peer->address.port);
}

uint16_t Transport::Port() const { return host_ ? host_->address.port : 0; }
uint64_t Transport::BytesSent() const { return host_ ? host_->totalSentData : 0; }
uint64_t Transport::BytesReceived() const { return host_ ? host_->totalReceivedData : 0; }

bool SplitAddress(const std::string& text, std::string& host, uint16_t& port, uint16_t defaultPort) {
    port = defaultPort;
    std::string portText;
    size_t colon = text.find(':');
    host = text.substr(0, colon);
    if (colon != std::string::npos) {
        portText = text.substr(colon + 1);
        if (portText.empty()) return false;
    }
    if (host.empty()) return false;
    if (!portText.empty()) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
        if (ec != std::errc() || end != portText.data() + portText.size() || value == 0 || value > 65535) return false;
        port = static_cast<uint16_t>(value);
    }
    return true;
}

}  // namespace zulan::net
