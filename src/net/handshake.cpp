/*
 * Decides whether a peer's hello lets it into the game, and words a refusal for both ends.
 * CheckHello gives the first mismatch as a Refusal; HostRefusalLine and PeerRefusalLine turn that
 * reason into a line, sharing the texts that read the same from either side. They also word
 * PlayerTaken and Full, which CheckHello does not return because they depend on who has already
 * joined.
 */
#include "net/handshake.h"

namespace zulan::net {

bool SameWord(const std::string& a, const std::string& b) {
    // Every byte up to the bound is looked at whatever the words hold, so how long the host takes
    // to answer tells a guesser nothing about how much of the word was right.
    unsigned difference = a.size() == b.size() && a.size() <= MaxWordBytes ? 0u : 1u;
    for (size_t i = 0; i < MaxWordBytes; ++i) {
        // Past its end a word reads as zeros, so the loop runs the same number of times for any
        // pair. Padding alone would make a word equal to itself plus a zero byte; the size test
        // above keeps them apart.
        unsigned x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        unsigned y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
        difference |= x ^ y;
    }
    return difference == 0;
}

// The protocol goes first: ReadHello stops after it when it differs, so the later fields are then
// unread and would give a wrong reason.
std::optional<Refusal> CheckHello(const Hello& hello, const Identity& host, const std::string& word) {
    if (hello.protocol != ProtocolVersion) return Refusal::Protocol;
    if (hello.program != host.program) return Refusal::Version;
    if (hello.archiveSize != host.archiveSize || hello.archiveDigest != host.archiveDigest) return Refusal::Archive;
    if (!word.empty() && !SameWord(hello.word, word)) return Refusal::Word;
    return std::nullopt;
}

namespace {

// What differs between the two sides, said the same way on both.
const char* NotShared(Refusal reason) {
    switch (reason) {
        case Refusal::Protocol: return "it speaks another version of the network messages";
        case Refusal::Archive: return "it has another zulan.dat than this one";
        // Null tells the caller that this reason needs a line of its own.
        default: return nullptr;
    }
}

std::string Versions(const std::string& theirs, const std::string& ours) {
    return "it runs Zulan v" + theirs + ", this is v" + ours;
}

}  // namespace

std::string HostRefusalLine(Refusal reason, const std::string& who, const Hello& hello, const Identity& host) {
    std::string line = "refused " + who + ": ";
    if (const char* differs = NotShared(reason)) return line + differs;
    switch (reason) {
        case Refusal::Version: return line + Versions(hello.program, host.program);
        case Refusal::Word: return line + "it did not give the join word";
        case Refusal::PlayerTaken: return line + "a player has already joined";
        case Refusal::Full: return line + "as many watchers as the game takes are watching";
        default: return line + "no reason";
    }
}

std::string PeerRefusalLine(const Refused& refused, const Identity& self) {
    std::string line = "the host refused to let this game join: ";
    if (const char* differs = NotShared(refused.reason)) return line + differs;
    switch (refused.reason) {
        case Refusal::Version: return line + Versions(refused.program, self.program);
        case Refusal::Word: return line + "the join word was not the host's (--join-word)";
        case Refusal::PlayerTaken: return line + "a player has already joined; --watch still may";
        case Refusal::Full: return line + "as many watchers as it takes are watching";
        default: return line + "no reason";
    }
}

}  // namespace zulan::net
