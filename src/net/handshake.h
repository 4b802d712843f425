#pragma once
// What a peer must share with the host to take part in its game: the same version of the
// messages and of the program, the same zulan.dat (the picture on every side is made from it),
// and the host's join word when it has one. Each side says which of them differed.
#include <cstdint>
#include <optional>
#include <string>

#include "net/messages.h"

namespace zulan::net {

struct Identity {
    std::string program;
    uint64_t archiveSize = 0;
    uint64_t archiveDigest = 0;
};

// Whether the host takes a peer that said this hello; the reason when it does not. The join word
// is compared in a time that does not depend on where it first differs.
std::optional<Refusal> CheckHello(const Hello& hello, const Identity& host, const std::string& word);

// Equal strings, compared in a time that depends only on their bounded lengths.
bool SameWord(const std::string& a, const std::string& b);

// The lines each side prints when a peer is refused: on the host, about the peer at `who`; on
// the peer, about the host.
std::string HostRefusalLine(Refusal reason, const std::string& who, const Hello& hello, const Identity& host);
std::string PeerRefusalLine(const Refused& refused, const Identity& self);

}  // namespace zulan::net
