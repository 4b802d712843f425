/*
 * Turns an Archive into the bytes of the resource file and back. The writer puts each name through
 * MemberName, so it alone enforces the naming rules and refuses duplicates; the reader takes names
 * as they are stored and strips the padding. ReadArchive moves one offset, `at`, past each piece,
 * and a length or size taken from the file is checked against the bytes left before it is used.
 * All failures leave through Fail, so a caller gets either a whole result or an exception.
 */
#include "archive.h"

#include <cstring>
#include <set>

namespace zpack {

std::string MemberName(const std::string& name) {
    std::string upper = ToUpper(name);
    if (upper.empty() || upper.size() > MemberNameBytes)
        Fail("member name \"" + name + "\" must have 1 to 13 characters");
    // Bytes from 0x80 up are refused whether char is signed or not: as negative values they fall
    // under `c <= ' '`, as positive ones they exceed '~'.
    for (char c : upper) {
        // The game trims blanks and splits resource names at "|", so neither may be part of a name.
        if (c <= ' ' || c > '~' || c == '|')
            Fail("member name \"" + name + "\" may hold only printable characters without blanks or \"|\"");
    }
    return upper;
}

Bytes WriteArchive(const Archive& archive) {
    Bytes out = {'Q', 'B', 'r', '~'};
    PutWord(out, static_cast<uint16_t>(archive.version));
    PutWord(out, archive.hasHeaderBlock ? 2 : 0);
    if (archive.hasHeaderBlock) {
        // Works on a copy because the archive is const. The resize makes the block exactly 40
        // bytes, which the reader relies on: a 10-byte block gets 30 zeros, a longer one is cut.
        Bytes block = archive.headerBlock;
        block.resize(HeaderBlockBytes, 0);
        out.insert(out.end(), block.begin(), block.end());
    }
    // Holds names in stored form, so "Help0.pcx" and "HELP0.PCX" count as the same member.
    std::set<std::string> seen;
    for (const ArchiveMember& member : archive.members) {
        std::string name = MemberName(member.name);
        // The game takes the first member of a name; a second one could never be read.
        if (!seen.insert(name).second) Fail("member " + name + " appears twice");
        // "ZULAN.FNT" has 9 characters and gets 4 blanks. Padding comes after the duplicate check
        // so that its message shows the bare name.
        name.resize(MemberNameBytes, ' ');
        out.insert(out.end(), name.begin(), name.end());
        // The reader takes the size as signed, so a larger value would come back negative and be
        // refused.
        if (member.data.size() > 0x7FFFFFFF) Fail("member " + member.name + " is too large");
        PutLong(out, static_cast<uint32_t>(member.data.size()));
        PutWord(out, member.hasExtra ? 1 : 0);
        if (member.hasExtra) {
            if (member.extra.size() > 255) Fail("the extra field of " + member.name + " is longer than 255 bytes");
            // The length must fit this single byte. The extra bytes are not counted in the size
            // field above, which covers the data alone.
            out.push_back(static_cast<uint8_t>(member.extra.size()));
            out.insert(out.end(), member.extra.begin(), member.extra.end());
        }
        out.insert(out.end(), member.data.begin(), member.data.end());
    }
    return out;
}

Archive ReadArchive(const Bytes& bytes, const std::string& what) {
    // The length test runs first, so the magic and the two words behind it can be read without
    // leaving the buffer.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "QBr~", 4) != 0) Fail(what + " is not a Zulan archive");
    Archive archive;
    // The word is read as signed: 0xFFFF becomes -1 and is refused as too old.
    archive.version = static_cast<int16_t>(GetWord(&bytes[4]));
    if (archive.version < ArchiveVersion)
        Fail(what + " has version " + std::to_string(archive.version) + ", the game needs 31 or more");
    uint16_t flags = GetWord(&bytes[6]);
    size_t at = 8;
    if (flags & 2) {
        if (bytes.size() < at + HeaderBlockBytes) Fail(what + " ends inside its header block");
        archive.hasHeaderBlock = true;
        archive.headerBlock.assign(bytes.begin() + at, bytes.begin() + at + HeaderBlockBytes);
        at += HeaderBlockBytes;
    }
    // Like the game: a member header cut short by the end of the file ends the chain.
    while (at + 19 <= bytes.size()) {
        // The 19 bytes are 13 for the name, 4 for the size and 2 for the flags.
        ArchiveMember member;
        member.name = Trim(std::string(bytes.begin() + at, bytes.begin() + at + MemberNameBytes));
        auto size = static_cast<int32_t>(GetLong(&bytes[at + 13]));
        uint16_t memberFlags = GetWord(&bytes[at + 17]);
        at += 19;
        if (memberFlags & 1) {
            // The member header may be the last thing in the file, and then there is no length
            // byte to read.
            if (at >= bytes.size()) Fail(what + ": member " + member.name + " ends inside its extra field");
            size_t length = bytes[at++];
            if (at + length > bytes.size()) Fail(what + ": member " + member.name + " ends inside its extra field");
            member.hasExtra = true;
            member.extra.assign(bytes.begin() + at, bytes.begin() + at + length);
            at += length;
        }
        // `at` is never beyond the end here, so the subtraction cannot wrap. With 100 bytes and
        // `at` at 90, a size of 10 passes and 11 fails; 0 is an empty member.
        if (size < 0 || static_cast<size_t>(size) > bytes.size() - at)
            Fail(what + ": member " + member.name + " claims " + std::to_string(size) + " bytes, more than the file holds");
        member.data.assign(bytes.begin() + at, bytes.begin() + at + size);
        at += static_cast<size_t>(size);
        archive.members.push_back(std::move(member));
    }
    return archive;
}

}  // namespace zpack
