#pragma once
// The resource archive "zulan.dat": "QBr~", a version word, a flags word (bit 1: a 40-byte
// block follows), then members one after another, each a 13-byte blank-padded upper-case name,
// a signed 32-bit size, a flags word (bit 0: a length byte and that many extra bytes follow)
// and the data. The game finds a member by walking this chain from the first.
#include <string>
#include <vector>

#include "common.h"

namespace zpack {

constexpr int ArchiveVersion = 31;
constexpr int MemberNameBytes = 13;
constexpr int HeaderBlockBytes = 40;

struct ArchiveMember {
    std::string name;  // as stored, upper case, without the padding
    Bytes data;
    bool hasExtra = false;
    Bytes extra;       // at most 255 bytes
};

struct Archive {
    int version = ArchiveVersion;
    bool hasHeaderBlock = false;
    Bytes headerBlock;  // 40 bytes when present
    std::vector<ArchiveMember> members;
};

// The stored form of a member name: upper case; fails for names the game could not ask for.
std::string MemberName(const std::string& name);

Bytes WriteArchive(const Archive& archive);
// Reads every member; fails on a wrong magic, an old version or a member that runs past the end.
Archive ReadArchive(const Bytes& bytes, const std::string& what);

}  // namespace zpack
