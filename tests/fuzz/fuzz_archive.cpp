// The member-chain walk of the resource archive: whatever the sizes and flags in the file say,
// OpenResource either fails with one of its errors and leaves nothing open, or hands out a
// resource that lies wholly inside the file. An archive built from the input's pieces gives each
// piece back whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "files/archive.h"

namespace {

const char* const Requests[] = {"help0.pcx", "WORMZ.PCX", " lenz.dat ", "zulnlng.00", "", "x"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zulan;
    fuzz::SetFile("archive", data, size);
    for (const char* request : Requests) {
        ResourceFile file;
        int32_t length = -7;
        int32_t first = OpenResource(fuzz::InMemory(), std::string(request) + "|archive", file, length);
        if (first < 0) {
            fuzz::Check(first >= ResourceDamaged, "unknown error");
            fuzz::Check(!file.IsOpen(), "file left open after a failure");
            continue;
        }
        fuzz::Check(file.IsOpen(), "success without an open file");
        fuzz::Check(length >= 0 && first >= 1, "negative size or position");
        fuzz::Check(int64_t{first} - 1 + length <= static_cast<int64_t>(size), "resource runs past the file");
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        fuzz::Check(file.ReadAt(first, bytes.data(), bytes.size()) == bytes.size(), "resource cut short");
    }

    // Round trip: the input cut into up to eight members at the bytes that say where; every
    // member is found and reads back as it went in.
    std::vector<std::pair<std::string, std::string>> members;
    size_t at = 0;
    for (int m = 0; m < 8 && at < size; ++m) {
        size_t length = data[at] % 64;
        ++at;
        length = std::min(length, size - at);
        members.push_back({"M" + std::to_string(m), std::string(reinterpret_cast<const char*>(data + at), length)});
        at += length;
    }
    fuzz::SetFile("built", fuzz::Archive(members));
    for (const auto& [name, bytes] : members) {
        ResourceFile file;
        int32_t length = -1;
        int32_t first = OpenResource(fuzz::InMemory(), name + "|built", file, length);
        fuzz::Check(first > 0 && length == static_cast<int32_t>(bytes.size()), "a built member is not found whole");
        std::string back(bytes.size(), '\0');
        fuzz::Check(file.ReadAt(first, back.data(), back.size()) == back.size() && back == bytes,
                    "a built member reads back changed");
    }
    return 0;
}
