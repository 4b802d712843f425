#pragma once
// A joining player's or a watcher's side: it connects to the host, says its hello, and then
// takes the host's stream as it comes (from the game's start, however late it joined); a joining
// player sends its keys back. The host is a peer like any other: what it sends is read and
// checked before it is used, and a message it should not send ends the connection.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "net/handshake.h"
#include "net/transport.h"

namespace zulan::net {

struct JoinOptions {
    std::string host;
    uint16_t port = DefaultPort;
    Role role = Role::Watcher;
    Identity identity;
    std::string word;
    uint32_t stallMs = 4000;  // a link silent this long is lost, also while connecting
};

class JoinSession {
public:
    enum class State { Connecting, Joined, Ended };

    JoinSession() = default;
    JoinSession(const JoinSession&) = delete;
    JoinSession& operator=(const JoinSession&) = delete;

    bool Start(const JoinOptions& options, std::string& error);
    // Takes what the host has sent, waiting up to `waitMs` for the first of it.
    void Poll(uint32_t waitMs);
    // Sends the player's keys for a frame (queued; sent by the next Poll or Flush).
    bool SendKeys(const KeyMessage& keys);
    void Flush() { transport_.Flush(); }
    // Says goodbye to the host and gives it a moment to go out.
    void Leave();

    State GetState() const { return state_; }
    // Once ended: whether the host left as a host leaves (the game is over, not failed), and the
    // line that says how it ended.
    bool HostLeft() const { return hostLeft_; }
    const std::string& EndLine() const { return endLine_; }
    // The stream received so far, from the game's start; `Stream().size()` grows as it comes.
    const std::vector<uint8_t>& Stream() const { return stream_; }
    uint32_t RoundTripMs() const { return transport_.RoundTripMs(host_); }
    uint64_t BytesReceived() const { return transport_.BytesReceived(); }
    // The frames past the one seen that the player's keys are for (the host's word).
    uint8_t LeadFrames() const { return leadFrames_; }
    std::string HostAddress() const { return options_.host + ":" + std::to_string(options_.port); }

private:
    void End(const std::string& line, bool hostLeft);
    void Received(const NetEvent& event);

    JoinOptions options_;
    Transport transport_;
    PeerId host_;
    State state_ = State::Connecting;
    bool hostLeft_ = false;
    std::string endLine_;
    std::vector<uint8_t> stream_;
    uint64_t connectStartMs_ = 0;
    uint8_t leadFrames_ = 0;
};

}  // namespace zulan::net
