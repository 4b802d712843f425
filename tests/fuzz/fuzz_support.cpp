#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace zulan::fuzz {

MemoryFiles& Files() {
    static MemoryFiles files = [] {
        MemoryFiles only;
        only.KeepOnlyInMemory(true);
        return only;
    }();
    return files;
}

const Places& InMemory() {
    static const Places places = [] {
        Places p;
        p.memory = &Files();
        return p;
    }();
    return places;
}

namespace {

std::FILE*& RealStandardError() {
    static std::FILE* real = stderr;
    return real;
}
}  // namespace

void Report(const std::string& line) {
    std::fprintf(RealStandardError(), "%s\n", line.c_str());
    std::fflush(RealStandardError());
}

void Violated(const char* what) {
    std::fprintf(RealStandardError(), "fuzz property violated: %s\n", what);
    std::fflush(RealStandardError());
    std::abort();
}

}  // namespace zulan::fuzz

// The game names each damaged file it meets on standard error, which would be a line in the log
// for nearly every run: those lines go nowhere. The fuzzer and the sanitizers keep the stream
// they took at start-up (or write to the descriptor itself), so their reports are still seen, and
// so is a property that does not hold.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zulan::fuzz::RealStandardError() = stderr;
    if (std::FILE* nowhere = std::fopen("/dev/null", "w")) stderr = nowhere;
    return 0;
}

