#include "net/host_session.h"

#include <algorithm>

namespace zulan::net {

namespace {

// The most of the stream one flush hands ENet for one peer: a watcher catching up on a long
// game gets it in pieces as fast as the link takes them, not all queued at once.
constexpr size_t FlushBytesPerPeer = 64 * 1024;
// Keys waiting for the game, at most: far more than a player presses between two frames.
constexpr size_t MaxWaitingKeyMessages = 4096;

}  // namespace

uint64_t HostSession::NowMs() const {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

bool HostSession::Start(const HostOptions& options, std::string& error) {
    options_ = options;
    // Room for the player and the watchers, and a few more so that one past the cap hears why.
    if (!transport_.Listen(options.port, options.maxWatchers + 4, error, options.bindAddress)) return false;
    stream_.reserve(1 << 20);
    return true;
}

HostSession::Peer* HostSession::Find(PeerId id) {
    for (Peer& p : peers_)
        if (p.id == id) return &p;
    return nullptr;
}

void HostSession::Forget(PeerId id, RemotePlayerChange why) {
    if (player_ && *player_ == id) {
        player_.reset();
        playerFrame_.reset();
        keys_.clear();
        playerChanges_.push_back(why);
    }
    peers_.erase(std::remove_if(peers_.begin(), peers_.end(), [&](const Peer& p) { return p.id == id; }),
                 peers_.end());
}

void HostSession::Let(Peer& peer, Goodbye why, const std::string& line) {
    lines_(line);
    PeerId id = peer.id;
    if (why == Goodbye::Refused)
        transport_.Disconnect(id, why);  // after the refusal has gone out
    else
        transport_.Drop(id, why);
    Forget(id, RemotePlayerChange::Lost);
}

void HostSession::Poll(uint64_t frame, uint32_t waitMs) {
    NetEvent event;
    uint32_t wait = waitMs;
    while (transport_.Service(event, wait)) {
        wait = 0;
        switch (event.kind) {
            case NetEvent::Kind::Connected: {
                Peer peer{event.peer, transport_.Address(event.peer), PeerGuard(NowMs()), NowMs()};
                transport_.SetStallLimit(event.peer, options_.stallMs);
                peers_.push_back(std::move(peer));
                break;
            }
            case NetEvent::Kind::Received:
                if (Peer* peer = Find(event.peer)) Received(*peer, event, frame);
                break;
            case NetEvent::Kind::Disconnected:
                if (Peer* peer = Find(event.peer)) {
                    bool player = player_ && *player_ == peer->id;
                    if (peer->joined)
                        lines_((player ? "the joining player at " : "the watcher at ") + peer->address +
                               (event.goodbye == Goodbye::Leaving ? " has left" : " was lost"));
                    Forget(event.peer, event.goodbye == Goodbye::Leaving ? RemotePlayerChange::Left
                                                                         : RemotePlayerChange::Lost);
                }
                break;
            case NetEvent::Kind::None: break;
        }
    }
    // A peer that came and said nothing does not keep its place.
    uint64_t now = NowMs();
    for (size_t i = 0; i < peers_.size();) {
        Peer& p = peers_[i];
        if (!p.joined && now - p.cameMs > options_.stallMs) {
            Let(p, Goodbye::Dropped, "let go of " + p.address + ": it said no hello");
            continue;
        }
        ++i;
    }
}

void HostSession::Received(Peer& peer, const NetEvent& event, uint64_t frame) {
    Message message;
    if (const char* why = peer.guard.Admit(event.channel, event.data, event.size, NowMs(), frame, message)) {
        Let(peer, Goodbye::Dropped, "let go of " + peer.address + ": it sent " + why);
        return;
    }
    if (message.kind == Kind::Hello) return Answer(peer, message.hello);
    if (keys_.size() >= MaxWaitingKeyMessages) {
        Let(peer, Goodbye::Dropped, "let go of " + peer.address + ": it sent more keys than the game takes");
        return;
    }
    keys_.push_back(message.keys);
    playerFrame_ = message.keys.frame;
}

void HostSession::Answer(Peer& peer, const Hello& hello) {
    std::optional<Refusal> refusal = CheckHello(hello, options_.identity, options_.word);
    if (!refusal && hello.role == Role::Player && player_) refusal = Refusal::PlayerTaken;
    if (!refusal && hello.role == Role::Watcher && Watchers() >= options_.maxWatchers) refusal = Refusal::Full;
    if (refusal) {
        std::string bytes = RefusedBytes(Refused{*refusal, options_.identity.program});
        transport_.Send(peer.id, StreamChannel, bytes.data(), bytes.size());
        // A peer of another version may not say a version this side can show.
        Hello shown = hello;
        if (!ValidProgramText(shown.program)) shown.program = "?";
        Let(peer, Goodbye::Refused, HostRefusalLine(*refusal, peer.address, shown, options_.identity));
        return;
    }
    peer.guard.Joined(hello.role);
    peer.joined = true;
    std::string bytes = WelcomeBytes(Welcome{hello.role, hello.role == Role::Player ? options_.leadFrames : uint8_t{0}});
    transport_.Send(peer.id, StreamChannel, bytes.data(), bytes.size());
    if (hello.role == Role::Player) {
        player_ = peer.id;
        playerFrame_.reset();
        playerChanges_.push_back(RemotePlayerChange::Joined);
        lines_("a player has joined from " + peer.address);
    } else {
        lines_("a watcher has joined from " + peer.address + " (" + std::to_string(Watchers()) + " watching)");
    }
    SendStream(peer, FlushBytesPerPeer);
}

void HostSession::AppendStream(const uint8_t* data, size_t size) { stream_.insert(stream_.end(), data, data + size); }

void HostSession::SendStream(Peer& peer, size_t budget) {
    // The stream goes out as messages of the kind byte and up to a chunk of bytes, from a buffer
    // kept between flushes.
    static thread_local std::vector<uint8_t> message(1 + MaxStreamChunk);
    while (peer.sent < stream_.size() && budget > 0) {
        size_t n = std::min({stream_.size() - peer.sent, MaxStreamChunk, budget});
        message[0] = StreamHeader;
        std::copy_n(stream_.begin() + static_cast<std::ptrdiff_t>(peer.sent), n, message.begin() + 1);
        if (!transport_.Send(peer.id, StreamChannel, message.data(), n + 1)) return;
        peer.sent += n;
        budget -= n;
    }
}

void HostSession::Flush() {
    for (Peer& p : peers_)
        if (p.joined) SendStream(p, FlushBytesPerPeer);
    transport_.Flush();
}

void HostSession::Close() {
    // Every peer gets the whole game before the goodbye, which ENet sends after what is queued.
    for (Peer& p : peers_)
        if (p.joined) SendStream(p, stream_.size());
    transport_.Flush();
    for (Peer& p : peers_) transport_.Disconnect(p.id, Goodbye::Leaving);
    // Serviced until every peer has answered, or for as long as a stalled link is given.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.stallMs);
    NetEvent event;
    while (!peers_.empty() && std::chrono::steady_clock::now() < until) {
        if (transport_.Service(event, 20) && event.kind == NetEvent::Kind::Disconnected)
            Forget(event.peer, RemotePlayerChange::Left);
    }
    peers_.clear();
}

bool HostSession::NextKeys(KeyMessage& keys) {
    if (keys_.empty()) return false;
    keys = keys_.front();
    keys_.pop_front();
    return true;
}

bool HostSession::PlayerFrame(uint64_t& frame) const {
    if (!playerFrame_) return false;
    frame = *playerFrame_;
    return true;
}

bool HostSession::TakePlayerChange(RemotePlayerChange& change) {
    if (playerChanges_.empty()) return false;
    change = playerChanges_.front();
    playerChanges_.pop_front();
    return true;
}

uint32_t HostSession::PlayerRoundTripMs() const { return player_ ? transport_.RoundTripMs(*player_) : 0; }

size_t HostSession::Watchers() const {
    size_t n = 0;
    for (const Peer& p : peers_)
        if (p.joined && !(player_ && *player_ == p.id)) ++n;
    return n;
}

}  // namespace zulan::net
