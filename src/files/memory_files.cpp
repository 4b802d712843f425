/*
 * Keeps named byte buffers in a list without duplicate names: setting a name again refills its
 * buffer, and lookups compare names exactly.
 */
#include "files/memory_files.h"

#include <algorithm>

namespace zulan {

void MemoryFiles::Set(std::string_view name, const uint8_t* data, size_t size) {
    auto it = std::find_if(files_.begin(), files_.end(), [&](const File& f) { return f.name == name; });
    if (it == files_.end()) {
        files_.push_back({std::string(name), std::make_unique<std::vector<uint8_t>>()});
        it = files_.end() - 1;
    }
    // Refills the existing vector, so pointers from Find survive; `data` must not point into that
    // vector.
    it->bytes->assign(data, data + size);
}

const std::vector<uint8_t>* MemoryFiles::Find(std::string_view name) const {
    for (const File& f : files_)
        if (f.name == name) return f.bytes.get();
    return nullptr;
}

void MemoryFiles::Remove(std::string_view name) {
    std::erase_if(files_, [&](const File& f) { return f.name == name; });
}

}  // namespace zulan
