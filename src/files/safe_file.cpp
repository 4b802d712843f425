#include "files/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "files/memory_files.h"

namespace zulan {

namespace {

// More links than this in a row are taken as a loop, as the system itself does.
constexpr int MaxLinkHops = 40;
// A save's own temporary file: the file's name, this marker, the process and a number.
constexpr const char* TemporaryMarker = ".tmp.";

std::string DirectoryOf(const std::string& name) {
    size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

std::string BaseOf(const std::string& name) {
    size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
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

int CreateExclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// A temporary name of a save is "NAME.tmp.PID.N"; the process it names, or 0 for another name.
long TemporaryOwner(const std::string& entry, const std::string& base) {
    const std::string prefix = base + TemporaryMarker;
    if (entry.compare(0, prefix.size(), prefix) != 0) return 0;
    const char* at = entry.c_str() + prefix.size();
    char* end = nullptr;
    long pid = std::strtol(at, &end, 10);
    if (end == at || *end != '.' || pid <= 0) return 0;
    at = end + 1;
    std::strtoul(at, &end, 10);
    return end != at && *end == '\0' ? pid : 0;
}

// Temporary files of saves killed half-way (their process is gone) leave with the next save.
void RemoveAbandonedTemporaries(const std::string& target) {
    const std::string directory = DirectoryOf(target), base = BaseOf(target);
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    std::vector<std::string> gone;
    while (const dirent* entry = ::readdir(dir)) {
        long pid = TemporaryOwner(entry->d_name, base);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) gone.push_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : gone) ::unlink((directory + "/" + name).c_str());
}

std::string lastFailure;

}  // namespace

const std::string& LastSaveFailure() { return lastFailure; }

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

std::string SaveTargetProblem(const std::string& name) {
    const std::string target = SaveTarget(name);
    if (target.empty()) return std::strerror(ELOOP);
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file";
    return {};
}

SafeWriter::~SafeWriter() { Abandon(); }

bool SafeWriter::Fail(const char* what, int error) {
    error_ = "could not save " + name_ + " (" + what + (error ? std::string(": ") + std::strerror(error) : "") + ")" +
             (oldFileThere_ ? "; the old file is kept" : "");
    if (!quiet_) std::fprintf(stderr, "zulan: %s\n", error_.c_str());
    lastFailure = error_;
    failed_ = true;
    Abandon();
    return false;
}

bool SafeWriter::Open(const std::string& name, const char* temporarySuffix, bool quiet) {
    Abandon();
    name_ = name;
    quiet_ = quiet;
    failed_ = false;
    oldFileThere_ = false;
    error_.clear();
    target_ = SaveTarget(name);
    if (target_.empty()) return Fail("following its links", ELOOP);
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) return Fail(S_ISDIR(old.st_mode) ? "it is a directory" : "it is not a regular file", 0);
        oldFileThere_ = true;
        oldMode_ = old.st_mode & 07777;
        oldUid_ = old.st_uid;
        oldGid_ = old.st_gid;
    }

    if (!temporarySuffix) {
        // This process's own name with a number no one can guess: nobody else makes names of
        // this process, and a name someone planted is passed over.
        const std::string stem = target_ + TemporaryMarker + std::to_string(::getpid()) + ".";
        for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
            temp_ = stem + std::to_string(std::random_device{}());
            fd_ = CreateExclusive(temp_);
            if (fd_ < 0 && errno != EEXIST) break;
        }
    } else {
        temp_ = target_ + temporarySuffix;
        fd_ = CreateExclusive(temp_);
        if (fd_ < 0 && errno == EEXIST) {
            // One left by a run killed half-way is removed and made anew; a link is removed, never
            // followed. One that another run is still writing (it holds its lock) is not touched.
            int stale = ::open(temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            bool inUse = stale >= 0 && ::flock(stale, LOCK_EX | LOCK_NB) != 0;
            if (stale >= 0) ::close(stale);
            if (inUse) {
                temp_.clear();
                return Fail("another run is writing its temporary file", EBUSY);
            }
            if (::unlink(temp_.c_str()) == 0 || errno == ENOENT) fd_ = CreateExclusive(temp_);
            else errno = EEXIST;
        }
    }
    if (fd_ < 0) {
        int error = errno;
        temp_.clear();
        return Fail("creating the temporary file", error);
    }
    ::flock(fd_, LOCK_EX | LOCK_NB);
    return true;
}

bool SafeWriter::Write(const uint8_t* data, size_t size) {
    if (failed_ || fd_ < 0) return false;
    if (!WriteAll(fd_, data, size)) return Fail("writing", errno);
    return true;
}

bool SafeWriter::Commit() {
    if (failed_ || fd_ < 0) return false;
    // The saved file keeps the old one's permissions (and owner, where the system allows it);
    // a new file gets the usual ones.
    mode_t mode = 0;
    if (oldFileThere_) {
        mode = static_cast<mode_t>(oldMode_);
        if (::fchown(fd_, static_cast<uid_t>(oldUid_), static_cast<gid_t>(oldGid_)) != 0) {
            // Only the owner's own saves can keep another owner; the contents matter more.
        }
    } else {
        // A new file is always one its owner can read and write back, whatever the mask says (the
        // browser's file system reports a mask of 0777, which would leave it unreadable).
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = (0666 & ~mask) | S_IRUSR | S_IWUSR;
    }
    if (::fchmod(fd_, mode) != 0) return Fail("setting the permissions", errno);
    if (::fsync(fd_) != 0) return Fail("flushing", errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail("renaming", errno);
    temp_.clear();
    // The bytes are on the disk already, so nothing closing could report changes the outcome.
    ::close(fd_);
    fd_ = -1;
    // The rename itself must reach the disk too, or a power cut could bring the old file back.
    int dir = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    RemoveAbandonedTemporaries(target_);
    return true;
}

void SafeWriter::Abandon() {
    if (fd_ >= 0) {
        if (!temp_.empty()) ::unlink(temp_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
    temp_.clear();
}

void SafeWriter::Leave() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    temp_.clear();
}

bool SaveFile(const Places& places, const std::string& name, const uint8_t* data, size_t size) {
    if (places.memory && (places.InMemory(name) || places.OnlyInMemory())) {
        places.memory->Set(name, data, size);
        return true;
    }
    return WriteFileSafely(places.PathOf(name), data, size);
}

bool WriteFileSafely(const std::string& name, const uint8_t* data, size_t size) {
    SafeWriter writer;
    return writer.Open(name) && writer.Write(data, size) && writer.Commit();
}

}  // namespace zulan
