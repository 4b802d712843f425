#include "files/safe_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/memory_files.h"

namespace zulan {

namespace {

// More links than this in a row are taken as a loop, as the system itself does.
constexpr int MaxLinkHops = 40;

std::string DirectoryOf(const std::string& name) {
    size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

struct Save {
    const std::string& name;
    bool oldFileThere = false;

    bool Fail(const char* what, int fd = -1, const std::string& temp = {}) {
        int error = errno;
        if (!temp.empty()) ::unlink(temp.c_str());
        if (fd >= 0) ::close(fd);
        std::fprintf(stderr, "zulan: could not save %s (%s: %s)%s\n", name.c_str(), what, std::strerror(error),
                     oldFileThere ? "; the old file is kept" : "");
        return false;
    }
};

// Opens the temporary file for this save alone. Two saves of one file at the same moment take
// turns on its lock; one that finds, once it holds the lock, that the file it opened has meanwhile
// become the saved file (the other save renamed it) opens the temporary name again.
int OpenTemporary(const std::string& temp) {
    bool removed = false;
    for (;;) {
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && (errno == EACCES || errno == EPERM) && !removed) {
            // Our own saves always leave the temporary file writable for its owner, so one this
            // user cannot open was left by another user's save: it is removed and made anew.
            removed = true;
            if (::unlink(temp.c_str()) == 0 || errno == ENOENT) continue;
            errno = EACCES;
        }
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX) != 0) {
            int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(temp.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
}

}  // namespace

std::string SaveTarget(const std::string& name) {
    std::string path = name;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) return path;
        if (static_cast<size_t>(n) == link.size()) {
            // The link grew since lstat: read it again with room to spare.
            link.resize(4096);
            n = ::readlink(path.c_str(), link.data(), link.size());
            if (n < 0 || static_cast<size_t>(n) == link.size()) return path;
        }
        std::string to(link.data(), static_cast<size_t>(n));
        path = to.front() == '/' ? to : DirectoryOf(path) + "/" + to;
    }
    return {};
}

bool SaveFile(const Places& places, const std::string& name, const uint8_t* data, size_t size) {
    if (places.memory && (places.InMemory(name) || places.OnlyInMemory())) {
        places.memory->Set(name, data, size);
        return true;
    }
    return WriteFileSafely(places.PathOf(name), data, size);
}

bool WriteFileSafely(const std::string& name, const uint8_t* data, size_t size) {
    Save save{name};
    const std::string target = SaveTarget(name);
    if (target.empty()) {
        errno = ELOOP;
        return save.Fail("following its links");
    }
    struct stat old {};
    save.oldFileThere = ::stat(target.c_str(), &old) == 0;

    // One temporary name per file: a run killed half-way leaves at most this one file, which the
    // next save takes over and renames away.
    const std::string temp = target + ".tmp";
    int fd = OpenTemporary(temp);
    if (fd < 0) return save.Fail("creating the temporary file");
    if (::ftruncate(fd, 0) != 0) return save.Fail("emptying the temporary file", fd, temp);
    if (!WriteAll(fd, data, size)) return save.Fail("writing", fd, temp);
    // The saved file keeps the old one's permissions (and owner, where the system allows it);
    // a new file gets the usual ones.
    mode_t mode = 0;
    if (save.oldFileThere) {
        mode = old.st_mode & 07777;
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only the owner's own saves can keep another owner; the contents matter more.
        }
    } else {
        // A new file is always one its owner can read and write back, whatever the mask says (the
        // browser's file system reports a mask of 0777, which would leave it unreadable).
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = (0666 & ~mask) | S_IRUSR | S_IWUSR;
    }
    // Until the rename the owner keeps the right to write, so a temporary file left by a save
    // killed half-way is always one the next save can open; a file without it gets its own mode
    // the moment it is in place.
    if (::fchmod(fd, mode | S_IWUSR) != 0) return save.Fail("setting the permissions", fd, temp);
    if (::fsync(fd) != 0) return save.Fail("flushing", fd, temp);
    if (::rename(temp.c_str(), target.c_str()) != 0) return save.Fail("renaming", fd, temp);
    if ((mode & S_IWUSR) == 0 && ::fchmod(fd, mode) != 0) {
        // The new bytes are in place; only the owner's right to write is left over.
    }
    // Closing lets a save waiting on the lock go on; it finds the name free and starts afresh.
    // The bytes are on the disk already, so nothing closing could report changes the outcome.
    ::close(fd);
    // The rename itself must reach the disk too, or a power cut could bring the old file back.
    int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace zulan
