#include "files/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>


namespace zulan {

namespace {

constexpr char ArchiveMagic[4] = {'Q', 'B', 'r', '~'};
constexpr int16_t OldestArchiveVersion = 31;
constexpr int ArchiveHeaderBytes = 8;
constexpr int ArchiveBlockBytes = 40;  // follows the header when flags bit 1 is set
constexpr int MemberHeaderBytes = 19;
constexpr int MemberNameBytes = 13;

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

int32_t ReadInt32(const uint8_t* p) {
    uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    return static_cast<int32_t>(v);
}

int16_t ReadInt16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

// Walks the member chain of an open archive. The sizes come from the file, so each member must
// lie inside the archive: a chain that points outside it is a damaged archive, not a missing member.
int32_t FindMember(ResourceFile& file, const std::string& member, int32_t& size) {
    uint8_t header[ArchiveHeaderBytes];
    size_t got = file.ReadAt(1, header, sizeof header);
    if (got < sizeof ArchiveMagic || std::memcmp(header, ArchiveMagic, sizeof ArchiveMagic) != 0)
        return ResourceNotArchive;
    if (got < sizeof header) return ResourceDamaged;
    if (ReadInt16(header + 4) < OldestArchiveVersion) return ResourceOldVersion;
    uint16_t flags = static_cast<uint16_t>(ReadInt16(header + 6));

    int64_t length = file.Length();
    int64_t position = 1 + ArchiveHeaderBytes;
    if (flags & 2) position += ArchiveBlockBytes;
    for (;;) {
        uint8_t entry[MemberHeaderBytes];
        if (position > length || file.ReadAt(static_cast<int32_t>(position), entry, sizeof entry) < sizeof entry)
            return ResourceNoMember;
        position += MemberHeaderBytes;
        int32_t memberSize = ReadInt32(entry + MemberNameBytes);
        uint16_t memberFlags = static_cast<uint16_t>(ReadInt16(entry + 17));
        if (memberFlags & 1) {
            uint8_t extra = 0;
            if (file.ReadAt(static_cast<int32_t>(position), &extra, 1) < 1) return ResourceDamaged;
            position += 1 + extra;
        }
        // Data run from `position` to position + size - 1, which must not pass the archive's end.
        if (memberSize < 0 || position - 1 + memberSize > length) return ResourceDamaged;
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
    if (error == NotARegularFile) return "not a regular file";
    return std::strerror(error);
}

bool ResourceFile::Open(const Places& places, const std::string& name, int* error) {
    Close();
    int dummy = 0;
    int& why = error ? *error : dummy;
    if (const std::vector<uint8_t>* bytes = places.InMemory(name)) {
        memory_ = bytes;
        length_ = static_cast<int64_t>(bytes->size());
        return true;
    }
    if (places.OnlyInMemory()) {
        why = ENOENT;
        return false;
    }
    // Without O_NONBLOCK the open of a FIFO would wait for a writer that never comes.
    int fd = ::open(places.PathOf(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = errno;
        return false;
    }
    struct stat info {};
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

std::string FindArchive(const Places& places, const std::string& archive) {
    if (FileExists(places, archive)) return archive;
    if (places.archiveDirectory.empty() || archive.empty()) return {};
    std::string beside = (std::filesystem::path(places.archiveDirectory) / archive).string();
    return FileExists(places, beside) ? beside : std::string{};
}

int16_t FileExists(const Places& places, const std::string& name) {
    if (name.empty()) return 0;
    if (places.InMemory(name)) return 1;
    if (places.OnlyInMemory()) return 0;
    std::error_code error;
    return std::filesystem::is_regular_file(places.PathOf(name), error) ? 1 : 0;
}

std::string TrimSpaces(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

int32_t OpenResource(const Places& places, const std::string& name, ResourceFile& file, int32_t& size) {
    file.Close();
    size_t bar = name.find('|');
    if (bar == std::string::npos) {
        if (!FileExists(places, name) || !file.Open(places, name)) return ResourceMissing;
        int64_t length = file.Length();
        if (length > INT32_MAX) {
            file.Close();
            return ResourceDamaged;
        }
        size = static_cast<int32_t>(length);
        return 1;
    }

    std::string member = TrimSpaces(UpperCase(name.substr(0, bar)));
    std::string archive = FindArchive(places, name.substr(bar + 1));
    if (archive.empty() || !file.Open(places, archive)) return ResourceMissing;
    if (file.Length() > INT32_MAX) {
        file.Close();
        return ResourceDamaged;
    }
    int32_t memberSize = 0;
    int32_t first = FindMember(file, member, memberSize);
    if (first < 0) {
        file.Close();
        return first;
    }
    size = memberSize;
    return first;
}

std::string ResourcePlace(const Places& places, const std::string& name) {
    size_t bar = name.find('|');
    if (bar == std::string::npos) return name;
    std::string archive = name.substr(bar + 1);
    std::string found = FindArchive(places, archive);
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

}  // namespace zulan
