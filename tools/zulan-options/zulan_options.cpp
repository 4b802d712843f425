// zulan-options keeps the option lists of the manual page and the README what the program's own
// table of options says: `check SOURCE_DIR` fails, naming the first line that differs, when either
// has gone its own way; `write SOURCE_DIR` puts the table's text in both.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/command_line.h"

namespace {

struct Part {
    const char* file;     // under the source directory
    std::string begin;    // the part starts with this line (kept) ...
    std::string end;      // ... and runs to the first line after it that starts with this
    bool keepBegin;       // the first line is the generated text's own
    std::string text;     // what the part must hold
};

bool Read(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Where the part stands in `bytes`: [from, to). False when the file has no such part.
bool Find(const std::string& bytes, const Part& part, size_t& from, size_t& to) {
    size_t at = bytes.find(part.begin);
    while (at != std::string::npos && at != 0 && bytes[at - 1] != '\n') at = bytes.find(part.begin, at + 1);
    if (at == std::string::npos) return false;
    from = part.keepBegin ? at : at + part.begin.size();
    to = bytes.find("\n" + part.end, at + part.begin.size() - 1);
    if (to == std::string::npos) return false;
    ++to;
    return true;
}

// The first line where `had` and `wanted` part, for the message.
std::string FirstDifference(const std::string& had, const std::string& wanted) {
    std::istringstream a(had), b(wanted);
    std::string x, y;
    for (int line = 1;; ++line) {
        bool moreA = static_cast<bool>(std::getline(a, x)), moreB = static_cast<bool>(std::getline(b, y));
        if (!moreA && !moreB) return "only in line ends";
        if (x != y || moreA != moreB)
            return "line " + std::to_string(line) + " of the part holds \"" + (moreA ? x : "") +
                   "\" where the table gives \"" + (moreB ? y : "") + "\"";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc != 3 || (mode != "check" && mode != "write")) {
        std::fprintf(stderr, "usage: zulan-options check|write SOURCE_DIR\n");
        return 2;
    }
    const std::string source = argv[2];
    const Part parts[] = {
        {"packaging/zulan.6.in", ".SH OPTIONS\n", ".SH ", true, zulan::ManualOptionsSection()},
        {"README.md", "## Command line\n\n```\n", "```", false, zulan::UsageText()},
    };
    int failures = 0;
    for (const Part& part : parts) {
        const std::string path = source + "/" + part.file;
        std::string bytes;
        size_t from = 0, to = 0;
        if (!Read(path, bytes) || !Find(bytes, part, from, to)) {
            std::fprintf(stderr, "zulan-options: %s has no option list to compare\n", path.c_str());
            ++failures;
            continue;
        }
        const std::string had = bytes.substr(from, to - from);
        if (had == part.text) {
            std::printf("ok   %s: the option list is the table's\n", part.file);
            continue;
        }
        if (mode == "write") {
            bytes.replace(from, to - from, part.text);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            std::printf("wrote the table's option list into %s\n", part.file);
            continue;
        }
        std::fprintf(stderr,
                     "FAIL %s: the option list differs from the program's table: %s\n"
                     "     (the table is in src/platform/command_line.cpp; zulan-options write SOURCE_DIR copies it)\n",
                     part.file, FirstDifference(had, part.text).c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
