#pragma once
// Resources lie either as plain files in the player's folder or as members of the archive
// "zulan.dat"; every reader opens its data through OpenResource and then reads positioned bytes,
// so the same reader works on both. Positions count from 1, as the game's file routines always did.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/places.h"

namespace zulan {

// Negative results of OpenResource.
constexpr int32_t ResourceMissing = -1;        // the plain file or the archive does not exist
constexpr int32_t ResourceNoMember = -2;       // the archive holds no member of that name
constexpr int32_t ResourceNotArchive = -3;     // the archive does not begin with "QBr~"
constexpr int32_t ResourceOldVersion = -4;     // the archive's version is below 31
constexpr int32_t ResourceDamaged = -5;        // a member runs past the end of the archive (its size or
                                               // extra field), its size is negative, or the archive's
                                               // header is cut short

constexpr const char* ArchiveSuffix = "|zulan.dat";

// Why a file could not be opened: an errno value, or NotARegularFile for a directory, a FIFO or a
// device, which the game never reads (a FIFO would hold it for ever).
constexpr int NotARegularFile = -1;
std::string FileErrorText(int error);

// An open file, closed when it goes out of scope or on Close(). It reads the memory file of its
// name when the places hold one, otherwise the disk.
class ResourceFile {
public:
    ResourceFile() = default;
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;
    ~ResourceFile() { Close(); }
    // Opens a regular file for reading, without waiting on one that is not; false with the reason
    // in `error`.
    bool Open(const Places& places, const std::string& name, int* error = nullptr);
    bool IsOpen() const { return fd_ >= 0 || memory_ != nullptr; }
    void Close();
    // Positioned reads; position counts from 1. Returns the bytes actually read.
    size_t ReadAt(int32_t position, void* buffer, size_t count);
    int64_t Length() const { return length_; }
    // A read the system refused (an I/O error), as against one that met the end of the file.
    bool ReadFailed() const { return failed_; }

private:
    int fd_ = -1;
    const std::vector<uint8_t>* memory_ = nullptr;
    int64_t length_ = 0;
    bool failed_ = false;
};

// A plain name or "member|archive". On success the file stays open and the result is the
// position of the resource's first byte, with its size in `size`; otherwise a negative result and
// nothing left open. An archive that is not in the player's folder is looked for in the places'
// archive folder.
int32_t OpenResource(const Places& places, const std::string& name, ResourceFile& file, int32_t& size);

// The archive as OpenResource finds it: its own name when the player's folder (or memory) holds
// it, else its path in the archive folder; empty when neither holds it.
std::string FindArchive(const Places& places, const std::string& archive);

int16_t FileExists(const Places& places, const std::string& name);

// Where a resource lies, for messages: "zulan.dat: LENZ.DAT" for a member (the archive as it was
// found, in the player's folder or the archive folder, and the member as the archive spells it); a
// plain name as it is.
std::string ResourcePlace(const Places& places, const std::string& name);
// A negative OpenResource result in words: "no such member", "damaged member chain", ...
std::string ResourceErrorText(int32_t result);
std::string TrimSpaces(const std::string& text);

}  // namespace zulan
