#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace zulan::fuzz {

namespace {
// Whatever names the input leads a loader to, it finds them in memory or not at all.
const bool InMemoryOnly = (KeepFilesInMemory(true), true);

std::FILE*& RealStandardError() {
    static std::FILE* real = stderr;
    return real;
}
}  // namespace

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

namespace zulan::fuzz {

void AppendWord(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

std::string Archive(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out = "QBr~";
    AppendWord(out, 31);
    AppendWord(out, 0);
    for (const auto& [name, data] : members) {
        std::string field = name;
        field.resize(13, ' ');
        out += field;
        const auto size = static_cast<uint32_t>(data.size());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
        AppendWord(out, 0);
        out += data;
    }
    return out;
}

}  // namespace zulan::fuzz
