#pragma once
// Resources lie either as plain files in the current directory or as members of the archive
// "zulan.dat"; every reader opens its data through OpenResource and then reads positioned bytes,
// so the same reader works on both. Positions count from 1, as the game's file routines always did.
#include <cstdint>
#include <cstdio>
#include <string>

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

// An open file, closed when it goes out of scope or on Close().
class ResourceFile {
public:
    ResourceFile() = default;
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;
    ~ResourceFile() { Close(); }
    bool IsOpen() const { return file_ != nullptr; }
    void Close();
    // Positioned reads; position counts from 1. Returns the bytes actually read.
    size_t ReadAt(int32_t position, void* buffer, size_t count);
    int64_t Length();
    std::FILE* Handle() { return file_; }
    void Attach(std::FILE* file) {
        Close();
        file_ = file;
    }

private:
    std::FILE* file_ = nullptr;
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
