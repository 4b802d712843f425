/*
 * Reads a whole regular file into a string under a size limit, and turns file text into plain
 * ASCII for messages. The reader checks the opened descriptor rather than the path, so type, size
 * and bytes belong to the same file.
 */
#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zulan {

bool ReadInputFile(const std::string& path, size_t limit, std::string& bytes, std::string& error) {
    bytes.clear();
    // Without O_NONBLOCK the open of a FIFO would wait for a writer that never comes.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool directory = S_ISDIR(info.st_mode);
        ::close(fd);
        error = directory ? "cannot be read: Is a directory" : "cannot be read: not a regular file";
        return false;
    }
    // An oversized file is refused before its buffer is allocated.
    if (static_cast<uint64_t>(info.st_size) > limit) {
        ::close(fd);
        error = "too large: longer than " + std::to_string(limit >> 20) + " MB";
        return false;
    }
    // Read up to the limit and one byte more: a file that grows while it is read is refused too.
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // A signal can interrupt a read before it delivers anything; that is no failure, so the
        // same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        if (got > limit) {
            ::close(fd);
            error = "too large: longer than " + std::to_string(limit >> 20) + " MB";
            return false;
        }
        // A full buffer doesn't prove the end was reached, so it grows until a read returns 0. An
        // unchanged 10-byte file gets 11 bytes of room: 10 arrive, then 0.
        if (got == bytes.size()) bytes.resize(bytes.size() + 65536);
    }
    ::close(fd);
    bytes.resize(got);
    return true;
}

std::string PrintableText(std::string_view text) {
    static const char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, or bytes from 0x80 up could index Hex negatively. A newline, 0x0A, gives
        // digits 0 and a: \x0a.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out.push_back(c);
        } else {
            out += "\\x";
            out.push_back(Hex[b >> 4]);
            out.push_back(Hex[b & 15]);
        }
    }
    return out;
}

}  // namespace zulan
