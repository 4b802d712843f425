/*
 * Locates data in a plain file or an archive member and hands it out as positioned bytes, text
 * lines or blocks. OpenResource splits the name at its bar, FindArchive locates the archive and
 * FindMember follows the chain to the data, which the caller reads through the ResourceFile left
 * open. ReadLine builds on these and keeps its place in a LineReader: one call opens the resource,
 * later ones return lines. The fallback directory is shared by the whole program and must be set
 * before an archive is sought there. BlockFile stands apart, with C streams and positions from 0.
 */
#include "gfx/resource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/memory_files.h"

namespace zulan {

namespace {

constexpr char ArchiveMagic[4] = {'Q', 'B', 'r', '~'};
constexpr int16_t OldestArchiveVersion = 31;
constexpr int ArchiveHeaderBytes = 8;
// The first member header thus starts at position 9, or at 49 when this block is present.
constexpr int ArchiveBlockBytes = 40;  // follows the header when flags bit 1 is set
constexpr int MemberHeaderBytes = 19;
constexpr int MemberNameBytes = 13;

// A line reader takes the resource in pieces of 128 bytes, four at most per line: a line holds up
// to 510 characters before its carriage return and line feed.
constexpr int32_t LineChunkBytes = 128;
constexpr int LineChunks = 4;
constexpr size_t LongestLine = 510;

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Least significant byte first. The bytes are joined as unsigned so that a high byte of 128 or
// more can go into the top bit; FF FF FF FF comes out as -1, which FindMember rejects as a size.
int32_t ReadInt32(const uint8_t* p) {
    uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    return static_cast<int32_t>(v);
}

int16_t ReadInt16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

// Kept inside a function so that the string exists at its first use, whatever order static objects
// are set up in.
std::string& FallbackDirectory() {
    static std::string directory;
    return directory;
}

// Walks the member chain of an open archive. The sizes come from the file, so each member must
// lie inside the archive: a chain that points outside it is a damaged archive, not a missing member.
int32_t FindMember(ResourceFile& file, const std::string& member, int32_t& size) {
    uint8_t header[ArchiveHeaderBytes];
    // Fewer than four bytes cannot show the magic and mean no archive; four to seven with the
    // right magic mean a header cut short.
    size_t got = file.ReadAt(1, header, sizeof header);
    if (got < sizeof ArchiveMagic || std::memcmp(header, ArchiveMagic, sizeof ArchiveMagic) != 0)
        return ResourceNotArchive;
    if (got < sizeof header) return ResourceDamaged;
    if (ReadInt16(header + 4) < OldestArchiveVersion) return ResourceOldVersion;
    uint16_t flags = static_cast<uint16_t>(ReadInt16(header + 6));

    int64_t length = file.Length();
    // Held in 64 bits because adding a size taken from the file can pass the 32-bit range before
    // it is checked.
    int64_t position = 1 + ArchiveHeaderBytes;
    if (flags & 2) position += ArchiveBlockBytes;
    for (;;) {
        uint8_t entry[MemberHeaderBytes];
        // The chain has no end mark: it ends where a full 19-byte header no longer fits. Every
        // round moves on by at least those 19 bytes, so the loop ends even when the sizes are 0.
        if (position > length || file.ReadAt(static_cast<int32_t>(position), entry, sizeof entry) < sizeof entry)
            return ResourceNoMember;
        position += MemberHeaderBytes;
        int32_t memberSize = ReadInt32(entry + MemberNameBytes);
        uint16_t memberFlags = static_cast<uint16_t>(ReadInt16(entry + 17));
        // Bit 0 announces an extra field ahead of the data: one length byte, then that many bytes.
        // A length of 5 moves the position on by 6.
        if (memberFlags & 1) {
            uint8_t extra = 0;
            if (file.ReadAt(static_cast<int32_t>(position), &extra, 1) < 1) return ResourceDamaged;
            position += 1 + extra;
        }
        // Data run from `position` to position + size - 1, which must not pass the archive's end.
        if (memberSize < 0 || position - 1 + memberSize > length) return ResourceDamaged;
        // Spaces around the name in its 13-byte field are dropped, but its letters stay as stored.
        // OpenResource asks in capitals, so a name has to be stored in capitals to be found.
        std::string name(reinterpret_cast<const char*>(entry), MemberNameBytes);
        if (TrimSpaces(name) == member) {
            size = memberSize;
            return static_cast<int32_t>(position);
        }
        position += memberSize;
    }
}

}  // namespace

std::string FileErrorText(int error) {
    // Tested first because this value is not an errno and strerror has no text of its own for it.
    if (error == NotARegularFile) return "not a regular file";
    return std::strerror(error);
}

bool ResourceFile::Open(const std::string& name, int* error) {
    Close();
    int dummy = 0;
    int& why = error ? *error : dummy;
    if (const std::vector<uint8_t>* bytes = FindMemoryFile(name)) {
        // Borrowed, not copied: the vector must stay alive and keep its size while this file is
        // open, since ReadAt checks against the length taken here.
        memory_ = bytes;
        length_ = static_cast<int64_t>(bytes->size());
        return true;
    }
    if (FilesOnlyInMemory()) {
        why = ENOENT;
        return false;
    }
    // Without O_NONBLOCK the open of a FIFO would wait for a writer that never comes.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = errno;
        return false;
    }
    struct stat info {};
    // Asks the open descriptor, not the name, so what is checked is the very file read later, even
    // if the name is given to another one meanwhile.
    if (::fstat(fd, &info) != 0) {
        why = errno;
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        why = NotARegularFile;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    length_ = info.st_size;
    return true;
}

void ResourceFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    memory_ = nullptr;
    length_ = 0;
    failed_ = false;
}

// Fewer bytes than asked mean the end of the file or an error, which ReadFailed tells apart. In a
// memory file of 10 bytes, position 8 with count 5 gives at = 7 and n = 3.
size_t ResourceFile::ReadAt(int32_t position, void* buffer, size_t count) {
    if (position < 1 || count == 0) return 0;
    const int64_t at = int64_t{position} - 1;
    if (memory_) {
        if (at >= length_) return 0;
        size_t n = std::min(count, static_cast<size_t>(length_ - at));
        std::memcpy(buffer, memory_->data() + at, n);
        return n;
    }
    if (fd_ < 0) return 0;
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < count) {
        // pread may deliver less than asked, so the loop goes on from `done` until a 0 marks the
        // end. The descriptor's own offset is left alone, so reads may come in any order.
        ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(at + static_cast<int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            break;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void SetArchiveFallbackDirectory(const std::string& directory) { FallbackDirectory() = directory; }

std::string FindArchive(const std::string& archive) {
    if (FileExists(archive)) return archive;
    const std::string& directory = FallbackDirectory();
    if (directory.empty() || archive.empty()) return {};
    std::string beside = (std::filesystem::path(directory) / archive).string();
    return FileExists(beside) ? beside : std::string{};
}

const std::string& ArchiveFallbackDirectory() { return FallbackDirectory(); }

int16_t FileExists(const std::string& name) {
    if (name.empty()) return 0;
    if (FindMemoryFile(name)) return 1;
    if (FilesOnlyInMemory()) return 0;
    // The error_code form makes a path that cannot be examined count as no file instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(name, error) ? 1 : 0;
}

std::string TrimSpaces(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

int32_t OpenResource(const std::string& name, ResourceFile& file, int32_t& size) {
    file.Close();
    size_t bar = name.find('|');
    if (bar == std::string::npos) {
        if (!FileExists(name) || !file.Open(name)) return ResourceMissing;
        int64_t length = file.Length();
        if (length > INT32_MAX) {
            file.Close();
            return ResourceDamaged;
        }
        size = static_cast<int32_t>(length);
        return 1;
    }

    std::string member = TrimSpaces(UpperCase(name.substr(0, bar)));
    std::string archive = FindArchive(name.substr(bar + 1));
    if (archive.empty() || !file.Open(archive)) return ResourceMissing;
    if (file.Length() > INT32_MAX) {
        file.Close();
        return ResourceDamaged;
    }
    int32_t memberSize = 0;
    int32_t first = FindMember(file, member, memberSize);
    // A found member begins at position 28 or later, after the archive's header and its own, so
    // the sign alone tells a position from an error.
    if (first < 0) {
        file.Close();
        return first;
    }
    size = memberSize;
    return first;
}

int16_t ReadLine(std::string& text, LineReader& reader, int16_t mode) {
    if (mode == -1) {
        reader.file.Close();
        reader.fileNumber = 0;
        return 0;
    }

    // The opening call returns no line: here `text` is the name going in, while on later calls it
    // is the line coming out.
    if (reader.fileNumber == 0) {
        int32_t size = 0;
        int32_t first = OpenResource(text, reader.file, size);
        if (first < 0) return -1;
        reader.fileNumber = 1;
        reader.position = first;
        reader.endPosition = first + size;
        return 0;
    }

    // Up to four pieces, until one holds a line feed or the resource ends.
    const int32_t start = reader.position;
    text.clear();
    size_t lastPiece = 0;
    int32_t lastCount = 0;
    bool atEnd = false;
    for (int piece = 0; piece < LineChunks; ++piece) {
        // Limits the piece to what the resource still has, so a line cannot run into the archive's
        // next member.
        int32_t count = std::clamp(reader.endPosition - reader.position, int32_t{0}, LineChunkBytes);
        char buffer[LineChunkBytes];
        size_t got = reader.file.ReadAt(reader.position, buffer, static_cast<size_t>(count));
        lastPiece = text.size();
        lastCount = count;
        // What lies past the line feed is read again by the next line.
        const void* feed = std::memchr(buffer, '\n', got);
        text.append(buffer, feed ? static_cast<size_t>(static_cast<const char*>(feed) - buffer) + 1 : got);
        reader.position += static_cast<int32_t>(got);
        // A short read counts as the end too, so a file that gives less than its stated size
        // cannot keep the search going.
        atEnd = got < static_cast<size_t>(count) || reader.position >= reader.endPosition;
        if (feed || atEnd) break;
    }

    size_t feed = text.find('\n', lastPiece);
    if (feed != std::string::npos) {
        // Drop the line feed, the carriage return before it and everything read past it.
        reader.position = start + static_cast<int32_t>(feed) + 1;
        // The character before the line feed goes unexamined, so lines must end in both
        // characters. With start 1000 and the feed at index 11, ten characters remain and the next
        // line begins at 1012.
        text.resize(feed == 0 ? 0 : feed - 1);
        return 0;
    }
    // When the last line ends in a line feed, one more call gives 2 with empty text. A last line
    // without one is returned whole, even at 511 or 512 characters.
    if (lastCount == 0 || atEnd) return 2;

    // No line end within 512 bytes: keep the first 510 characters and skip to the line's end, so
    // the next call reads the next line.
    text.resize(LongestLine);
    while (reader.position < reader.endPosition) {
        int32_t count = std::min(reader.endPosition - reader.position, LineChunkBytes);
        char buffer[LineChunkBytes];
        size_t got = reader.file.ReadAt(reader.position, buffer, static_cast<size_t>(count));
        if (got == 0) {
            // Nothing more can be read, so the reader is put at the end and the next call returns
            // 2 instead of trying here again.
            reader.position = reader.endPosition;
            break;
        }
        const void* lf = std::memchr(buffer, '\n', got);
        if (lf) {
            reader.position += static_cast<int32_t>(static_cast<const char*>(lf) - buffer) + 1;
            break;
        }
        reader.position += static_cast<int32_t>(got);
    }
    return LineTooLong;
}

std::string ResourcePlace(const std::string& name) {
    size_t bar = name.find('|');
    if (bar == std::string::npos) return name;
    std::string archive = name.substr(bar + 1);
    std::string found = FindArchive(archive);
    // An archive that is not found appears under the name asked for, so the message still says
    // which one was wanted.
    return (found.empty() ? archive : found) + ": " + TrimSpaces(UpperCase(name.substr(0, bar)));
}

std::string ResourceErrorText(int32_t result) {
    switch (result) {
        case ResourceMissing: return "missing";
        case ResourceNoMember: return "no such member";
        case ResourceNotArchive: return "not a resource archive";
        case ResourceOldVersion: return "archive version below 31";
        case ResourceDamaged: return "damaged member chain";
        default: return "cannot be read";
    }
}

int16_t BlockFile(int16_t operation, const std::string& name, BlockFileHandle& handle, int32_t& position,
                  uint8_t* buffer, int32_t& count) {
    if (!handle.file) {
        handle.file = std::fopen(name.c_str(), "r+b");
        if (!handle.file) return BlockFileMissing;
    }
    if (operation == 0) {
        std::fclose(handle.file);
        handle.file = nullptr;
        return 0;
    }
    if (operation != 1 && operation != 2) return 0;
    // Position 0 is the first byte here. The seek also lets a write follow a read on the same
    // stream, which C requires between the two.
    if (std::fseek(handle.file, static_cast<long>(position), SEEK_SET) != 0) return 0;
    position += count;
    // Counts are 16-bit words, and the result is such a word seen as signed: 40,000 bytes come
    // back as -25,536.
    size_t bytes = static_cast<uint16_t>(count);
    size_t done = operation == 1 ? std::fread(buffer, 1, bytes, handle.file) : std::fwrite(buffer, 1, bytes, handle.file);
    if (operation == 2) std::fflush(handle.file);
    return static_cast<int16_t>(static_cast<uint16_t>(done));
}

}  // namespace zulan
