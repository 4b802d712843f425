#include "platform/safe_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zulan {

namespace {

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

bool Fail(const std::string& name, const std::string& temp, const char* what) {
    int error = errno;
    if (!temp.empty()) ::unlink(temp.c_str());
    std::fprintf(stderr, "zulan: could not save %s (%s: %s); the old file is kept\n", name.c_str(), what,
                 std::strerror(error));
    return false;
}

}  // namespace

bool WriteFileSafely(const std::string& name, const uint8_t* data, size_t size) {
    // One temporary name per process: a run killed half-way leaves at most this one stray file,
    // which its next save with the same number simply overwrites.
    const std::string temp = name + "." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(name, "", "creating the temporary file");
    if (!WriteAll(fd, data, size)) {
        ::close(fd);
        return Fail(name, temp, "writing");
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        return Fail(name, temp, "flushing");
    }
    if (::close(fd) != 0) return Fail(name, temp, "closing");
    if (::rename(temp.c_str(), name.c_str()) != 0) return Fail(name, temp, "renaming");
    // The rename itself must reach the disk too, or a power cut could bring the old file back.
    int dir = ::open(DirectoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace zulan
