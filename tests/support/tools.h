#pragma once
// Outside programs a test compares the game with, found by name: the first `name` on PATH that
// answers `check` (words after the program, run through the shell). The first copy on PATH may be
// another program of that name, e.g. a Python of one's own without the imaging library, so every
// copy is tried in PATH's order.
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace zulan::test {

inline std::string FindTool(const std::string& name, const std::string& check) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !(info.st_mode & S_IXUSR)) continue;
        const std::string command = "'" + candidate + "' " + check + " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) return candidate;
    }
    return {};
}

}  // namespace zulan::test
