#pragma once
// The real program started from a test, as a player or a script starts it: in a directory of its
// own, with its words, and what it printed on its two outputs kept apart.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace zulan::test {

// The game the build made, with zulan.dat beside it.
inline std::string GameProgram() { return std::string(ZULAN_BINARY_DIR) + "/zulan"; }

struct ProgramRun {
    int status = -1;  // exit status; -1 when the program did not exit by itself (a crash, a signal)
    std::string out, err;
    // Both outputs, for a failure message.
    std::string Log() const { return out + err; }
};

struct ProgramStart {
    std::string directory = ".";
    // Variables set for the program alone.
    std::vector<std::pair<std::string, std::string>> environment;
    // A minute of processor time and, outside the address sanitizer (which reserves far more
    // address space for itself), 2 GB of memory: a program that reads without end is stopped
    // rather than let loose on the machine.
    bool bounded = false;
};

namespace detail {
inline std::string ReadAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    return text;
}
}  // namespace detail

// Runs `program` with `words` after its name and waits for it to end.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& words,
                             const ProgramStart& start = {}) {
    ProgramRun run;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (!out || !err) {
        if (out) std::fclose(out);
        if (err) std::fclose(err);
        run.err = "no temporary file for the program's output";
        return run;
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(start.directory.c_str()) != 0) ::_exit(120);
        for (const auto& [name, value] : start.environment) ::setenv(name.c_str(), value.c_str(), 1);
        ::dup2(::fileno(out), 1);
        ::dup2(::fileno(err), 2);
        if (start.bounded) {
            rlimit cpu{60, 60};
            ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
            rlimit memory{2ull << 30, 2ull << 30};
            ::setrlimit(RLIMIT_AS, &memory);
#endif
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(121);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = detail::ReadAll(out);
    run.err = detail::ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

}  // namespace zulan::test
