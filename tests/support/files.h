#pragma once
// Files the tests make for themselves: scratch directories, whole files read and written, and the
// little-endian words of the game's file formats.
#include <grp.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zulan::test {

// A fresh directory, removed with everything in it at the end of the test.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zulan-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string{};
    }
    ~ScratchDir() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file of the directory and returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const;

private:
    std::string path_;
};

// A fresh directory that the test runs in, for the files the game keeps in the current directory
// (the configuration, the high scores, screenshots); the old directory is restored at the end.
class ScratchWorkingDir : public ScratchDir {
public:
    ScratchWorkingDir() : old_(std::filesystem::current_path()) { std::filesystem::current_path(Path()); }
    ~ScratchWorkingDir() {
        std::error_code error;
        std::filesystem::current_path(old_, error);
    }

private:
    std::filesystem::path old_;
};

// A whole file; empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline std::vector<uint8_t> ReadByteVector(const std::string& path) {
    std::string bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Writes `bytes` as the whole file.
inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

inline std::string ScratchDir::Write(const std::string& name, std::string_view bytes) const {
    WriteBytes(File(name), bytes);
    return File(name);
}

// Every entry under `root`, links as links ("-> where"), with the bytes of the files; directories
// and other entries (FIFOs, devices) by their kind.
inline std::map<std::string, std::string> FileTree(const std::string& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string name = e.path().lexically_relative(root).string();
        if (e.is_symlink()) tree[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file()) tree[name] = ReadBytes(e.path().string());
        else if (e.is_directory()) tree[name] = "(directory)";
        else tree[name] = "(special)";
    }
    return tree;
}

inline void AppendWord(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

inline void AppendLong(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// An archive "QBr~", version 31, members in the order of the map (names upper-cased by the caller).
inline std::string BuildArchive(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out = "QBr~";
    AppendWord(out, 31);
    AppendWord(out, 0);
    for (const auto& [name, data] : members) {
        std::string field = name;
        field.resize(13, ' ');
        out += field;
        AppendLong(out, static_cast<uint32_t>(data.size()));
        AppendWord(out, 0);
        out += data;
    }
    return out;
}

// Runs `body` in a child process, which an alarm ends after a minute (a wait that never ends fails
// the test instead of hanging it). With `fileBytes`, on a disk that fills: no file it writes can
// grow past them, as even the superuser meets it (a write past the limit fails with "File too
// large"). What the child says on standard error comes back in `said`, through a pipe the limit
// does not bind. The child's exit status, or -1.
inline int RunInChild(const std::function<int()>& body, std::string& said, rlim_t fileBytes = RLIM_INFINITY) {
    said.clear();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::alarm(60);
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], 2);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{fileBytes, fileBytes};
        if (fileBytes != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
        const int status = body();
        std::fflush(stderr);
        ::_exit(status);
    }
    ::close(pipeEnds[1]);
    char piece[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], piece, sizeof piece)) > 0;) said.append(piece, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Runs `body` in a child process that file permissions bind, with its standard error going to
// `stderrFile`, and returns the child's exit status (-1 when it did not exit). The superuser is not
// bound by permissions (and CI runs as the superuser): its child becomes the user "nobody" first,
// and the working directory is opened to that user.
inline int RunBoundByPermissions(const std::function<int()>& body, const std::string& stderrFile) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::alarm(60);
        if (!std::freopen(stderrFile.c_str(), "w", stderr)) ::_exit(120);
        if (::geteuid() == 0) {
            constexpr uid_t Nobody = 65534;
            if (::chmod(".", 0777) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 ||
                ::setuid(Nobody) != 0)
                ::_exit(121);
        }
        const int status = body();
        std::fflush(stderr);
        ::_exit(status);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace zulan::test
