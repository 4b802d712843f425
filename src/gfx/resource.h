#pragma once
// Resources lie either as plain files in the current directory or as members of the archive
// "zulan.dat"; every reader opens its data through OpenResource and then reads positioned bytes,
// so the same reader works on both. Positions count from 1, as the game's file routines always did.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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
// name when there is one (platform/memory_files.h), otherwise the disk.
class ResourceFile {
public:
    ResourceFile() = default;
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;
    ~ResourceFile() { Close(); }
    // Opens a regular file for reading, without waiting on one that is not; false with the reason
    // in `error`.
    bool Open(const std::string& name, int* error = nullptr);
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
// nothing left open. An archive that is not in the current directory is looked for beside the
// executable.
int32_t OpenResource(const std::string& name, ResourceFile& file, int32_t& size);

// Where else to look for the archive (the directory of the executable); set once at start.
void SetArchiveFallbackDirectory(const std::string& directory);
const std::string& ArchiveFallbackDirectory();
// The archive as OpenResource finds it: in the current directory, else beside the executable;
// empty when neither holds it.
std::string FindArchive(const std::string& archive);

int16_t FileExists(const std::string& name);

// Where a resource lies, for messages: "zulan.dat: LENZ.DAT" for a member (the archive as it was
// found, in the current directory or beside the executable, and the member as the archive spells
// it); a plain name as it is.
std::string ResourcePlace(const std::string& name);
// A negative OpenResource result in words: "no such member", "damaged member chain", ...
std::string ResourceErrorText(int32_t result);
std::string TrimSpaces(const std::string& text);

// State of a text resource read line by line.
struct LineReader {
    ResourceFile file;
    int16_t fileNumber = 0;   // 0 while nothing is open
    int32_t position = 0;     // next byte to read, from 1
    int32_t endPosition = 0;  // just past the resource's last byte
};

// mode -1 closes; with nothing open `text` names the resource to open (-1 on failure);
// otherwise the next line without its line end: 0, or 2 at the end of the resource (the text
// returned with 2 is still the last line). A line without a line end in its first 512 bytes gives
// LineTooLong: `text` holds its first 510 characters and the rest of that line is skipped.
constexpr int16_t LineTooLong = -3;
int16_t ReadLine(std::string& text, LineReader& reader, int16_t mode);

// Whole-table reads and writes for the high-score file (operation 0 close, 1 read, 2 write).
// The result is the number of bytes moved; BlockFileMissing when the file cannot be opened (it is
// never created here).
constexpr int16_t BlockFileMissing = -1;
struct BlockFileHandle {
    std::FILE* file = nullptr;
};
int16_t BlockFile(int16_t operation, const std::string& name, BlockFileHandle& handle, int32_t& position,
                  uint8_t* buffer, int32_t& count);

}  // namespace zulan
