#include "platform/memory_files.h"

#include <memory>
#include <utility>

namespace zulan {

namespace {

struct MemoryFile {
    std::string name;
    // Behind a pointer of its own, so setting another name never moves these bytes.
    std::unique_ptr<std::vector<uint8_t>> bytes;
};

// A handful of names at most: a list searched from the front.
std::vector<MemoryFile>& Files() {
    static std::vector<MemoryFile> files;
    return files;
}

bool& OnlyInMemory() {
    static bool only = false;
    return only;
}

MemoryFile* Find(std::string_view name) {
    for (MemoryFile& f : Files())
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace

void SetMemoryFile(std::string_view name, const uint8_t* data, size_t size) {
    MemoryFile* f = Find(name);
    if (!f) {
        Files().push_back({std::string(name), std::make_unique<std::vector<uint8_t>>()});
        f = &Files().back();
    }
    f->bytes->assign(data, data + size);
}

const std::vector<uint8_t>* FindMemoryFile(std::string_view name) {
    if (Files().empty()) return nullptr;
    MemoryFile* f = Find(name);
    return f ? f->bytes.get() : nullptr;
}

void RemoveMemoryFile(std::string_view name) {
    auto& files = Files();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it->name == name) {
            files.erase(it);
            return;
        }
    }
}

void ClearMemoryFiles() { Files().clear(); }

void KeepFilesInMemory(bool only) { OnlyInMemory() = only; }

bool FilesOnlyInMemory() { return OnlyInMemory(); }

}  // namespace zulan
