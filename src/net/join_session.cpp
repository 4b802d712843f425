/*
 * Runs the joining side of a connection, from the connect through the hello to the stream. Start
 * opens the link, and Poll then has to be called repeatedly: it sends the hello once connected,
 * takes the host's answer and gathers the stream. The state goes from Connecting to Joined on a
 * fitting welcome, and to Ended on a refusal, a bad message, a lost link or Leave. Failures go
 * through End, which keeps the line to show.
 */
#include "net/join_session.h"

#include <chrono>

namespace zulan::net {

namespace {

uint64_t SteadyMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

bool JoinSession::Start(const JoinOptions& options, std::string& error) {
    options_ = options;
    if (!transport_.Connect(options.host, options.port, error)) return false;
    connectStartMs_ = SteadyMs();
    // The first 1,048,576 bytes fit without a reallocation. Beyond that an insert may move the
    // buffer, so pointers into Stream() must not be kept across a Poll.
    stream_.reserve(1 << 20);
    return true;
}

void JoinSession::End(const std::string& line, bool hostLeft) {
    // The first ending stands: a later one changes neither the line nor hostLeft_.
    if (state_ == State::Ended) return;
    state_ = State::Ended;
    hostLeft_ = hostLeft;
    endLine_ = line;
    transport_.Drop(host_, Goodbye::Leaving);
}

void JoinSession::Poll(uint32_t waitMs) {
    NetEvent event;
    uint32_t wait = waitMs;
    // The state is tested before Service, so once a message has ended the session no further event
    // is taken.
    while (state_ != State::Ended && transport_.Service(event, wait)) {
        // Only the first event is waited for; what else has already come is drained without delay.
        wait = 0;
        switch (event.kind) {
            case NetEvent::Kind::Connected: {
                host_ = event.peer;
                transport_.SetStallLimit(host_, options_.stallMs);
                Hello hello;
                hello.role = options_.role;
                hello.program = options_.identity.program;
                hello.archiveSize = options_.identity.archiveSize;
                hello.archiveDigest = options_.identity.archiveDigest;
                hello.word = options_.word;
                std::string bytes = HelloBytes(hello);
                transport_.Send(host_, StreamChannel, bytes.data(), bytes.size());
                // Sends the hello at once instead of leaving it queued until the next Poll.
                transport_.Flush();
                break;
            }
            case NetEvent::Kind::Received: Received(event); break;
            case NetEvent::Kind::Disconnected:
                // Only a Leaving goodbye counts as the host having left, which lets the caller
                // tell a finished game from a failed one. With neither goodbye, the state tells a
                // host that had not yet welcomed this side from a link lost in play.
                if (event.goodbye == Goodbye::Leaving)
                    End("the host at " + HostAddress() + " has left", true);
                else if (event.goodbye == Goodbye::Dropped)
                    End("the host at " + HostAddress() + " let this game go", false);
                else if (state_ == State::Connecting)
                    End("no answer from a host at " + HostAddress(), false);
                else
                    End("the link to the host at " + HostAddress() + " was lost", false);
                break;
            case NetEvent::Kind::None: break;
        }
    }
    // Connecting lasts until the welcome, so this also bounds the wait for an answer after the
    // link is up. With stallMs at 4000, the session ends once more than 4000 ms have passed since
    // Start.
    if (state_ == State::Connecting && SteadyMs() - connectStartMs_ > options_.stallMs)
        End("no answer from a host at " + HostAddress(), false);
}

void JoinSession::Received(const NetEvent& event) {
    Message message;
    const char* why = "";
    if (!ReadMessage(event.data, event.size, message, why)) {
        End("the host at " + HostAddress() + " sent " + why, false);
        return;
    }
    // The first message has to be the answer to the hello: a welcome for the very role asked for,
    // or a refusal. Stream bytes ahead of it end the session.
    if (state_ == State::Connecting) {
        if (message.kind == Kind::Welcome && message.welcome.role == options_.role) {
            state_ = State::Joined;
            leadFrames_ = message.welcome.leadFrames;
        } else if (message.kind == Kind::Refused) {
            End(PeerRefusalLine(message.refused, options_.identity), false);
        } else {
            End("the host at " + HostAddress() + " did not answer as a host of this game", false);
        }
        return;
    }
    if (message.kind != Kind::Stream || event.channel != StreamChannel) {
        End("the host at " + HostAddress() + " sent a message a host does not send", false);
        return;
    }
    // message.stream points into the event's own data, so the bytes are copied out while the event
    // is at hand.
    stream_.insert(stream_.end(), message.stream, message.stream + message.streamSize);
}

bool JoinSession::SendKeys(const KeyMessage& keys) {
    if (state_ != State::Joined) return false;
    std::array<uint8_t, MaxKeyMessageBytes> bytes;
    size_t size = WriteKeys(keys, bytes);
    return transport_.Send(host_, KeyChannel, bytes.data(), size);
}

// Unlike End, this closes with Disconnect and keeps servicing for about half a second so the
// goodbye can go out. Stream pieces arriving meanwhile are discarded, and hostLeft_ stays false.
void JoinSession::Leave() {
    if (state_ == State::Ended) return;
    transport_.Disconnect(host_, Goodbye::Leaving);
    NetEvent event;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) {
        if (transport_.Service(event, 20) && event.kind == NetEvent::Kind::Disconnected) break;
    }
    state_ = State::Ended;
    endLine_ = "left the host's game";
}

}  // namespace zulan::net
