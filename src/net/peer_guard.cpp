/*
 * Decides, message by message, whether the host may use what one peer sent: first the rate, then
 * the reader, then the rules of the peer's stage. The stage and the last key frame carry over
 * between calls, and only Joined moves a peer out of the Hello stage.
 */
#include "net/peer_guard.h"

namespace zulan::net {

bool PeerGuard::TakeToken(uint64_t nowMs, uint64_t hostFrame) {
    if (nowMs > lastMs_) {
        // One millisecond adds 256 thousandths, so a gap of 4 ms adds 1024, enough for one
        // message. A clock that steps back adds nothing.
        milliTokens_ += (nowMs - lastMs_) * MessagesPerSecond;
        lastMs_ = nowMs;
    }
    if (hostFrame > lastHostFrame_) {
        // A headless game makes frames far faster than the clock on the wall, and its player
        // answers each one.
        milliTokens_ += (hostFrame - lastHostFrame_) * MessagesPerFrame * 1000;
        lastHostFrame_ = hostFrame;
    }
    if (milliTokens_ > uint64_t{BurstMessages} * 1000) milliTokens_ = uint64_t{BurstMessages} * 1000;
    if (milliTokens_ < 1000) return false;
    milliTokens_ -= 1000;
    return true;
}

const char* PeerGuard::Admit(uint8_t channel, const uint8_t* data, size_t size, uint64_t nowMs, uint64_t hostFrame,
                             Message& message) {
    // The token is spent before parsing, so unreadable messages count against the rate too.
    if (!TakeToken(nowMs, hostFrame)) return "more messages than a player can send";
    const char* why = "";
    if (!ReadMessage(data, size, message, why)) return why;
    switch (stage_) {
        case Stage::Hello:
            if (message.kind != Kind::Hello) return "something before its hello";
            if (channel != StreamChannel) return "its hello on the keys' channel";
            return nullptr;
        case Stage::Watcher:
            return message.kind == Kind::Hello ? "a second hello" : "a message while watching";
        case Stage::Player:
            break;
    }
    if (message.kind == Kind::Hello) return "a second hello";
    if (message.kind != Kind::Keys) return "a message only the host sends";
    if (channel != KeyChannel) return "keys on the stream's channel";
    const KeyMessage& keys = message.keys;
    // A second message for the same frame passes; only a lower number is refused.
    if (keysSeen_ && keys.frame < lastFrame_) return "keys for a frame before one it had sent";
    if (keys.frame > hostFrame + FramesAhead) return "keys for a frame far ahead of the game";
    keysSeen_ = true;
    lastFrame_ = keys.frame;
    return nullptr;
}

}  // namespace zulan::net
