// The member-chain walk of the resource archive: whatever the sizes and flags in the file say,
// OpenResource either fails with one of its errors and leaves nothing open, or hands out a
// resource that lies wholly inside the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_file.h"
#include "gfx/resource.h"

namespace {

const char* const Requests[] = {"help0.pcx", "WORMZ.PCX", " lenz.dat ", "zulnlng.00", "", "x"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zulan;
    const std::string& archive = fuzz::WriteScratch("archive", data, size);
    for (const char* request : Requests) {
        ResourceFile file;
        int32_t length = -7;
        int32_t first = OpenResource(std::string(request) + "|" + archive, file, length);
        if (first < 0) {
            if (first < ResourceDamaged) fuzz::Violated("unknown error");
            if (file.IsOpen()) fuzz::Violated("file left open after a failure");
            continue;
        }
        if (!file.IsOpen()) fuzz::Violated("success without an open file");
        if (length < 0 || first < 1) fuzz::Violated("negative size or position");
        if (int64_t{first} - 1 + length > static_cast<int64_t>(size)) fuzz::Violated("resource runs past the file");
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        if (file.ReadAt(first, bytes.data(), bytes.size()) != bytes.size()) fuzz::Violated("resource cut short");
    }
    return 0;
}
