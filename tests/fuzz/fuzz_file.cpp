/*
 * A failed open or short write ends the run through the same abort as a broken property.
 */
#include "fuzz_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace zulan::fuzz {

const std::string& WriteScratch(const char* label, const uint8_t* data, size_t size) {
    // Built on the first call only, so a later label changes nothing; the process id keeps
    // parallel runs apart.
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("zulan-fuzz-" + std::string(label) + "-" + std::to_string(getpid())))
                                        .string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) Violated("cannot write the scratch file");
    // Empty input skips the write; "wb" has already cut the file to zero bytes.
    if (size && std::fwrite(data, 1, size, f) != size) Violated("cannot write the scratch file");
    std::fclose(f);
    return path;
}

void Violated(const char* what) {
    std::fprintf(stderr, "fuzz property violated: %s\n", what);
    std::abort();
}

}  // namespace zulan::fuzz
