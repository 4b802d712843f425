/*
 * Turns a name into a disk path or finds its bytes in memory; without a MemoryFiles, the memory
 * queries answer nullptr and false.
 */
#include "files/places.h"

#include "files/memory_files.h"

namespace zulan {

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    return directory + (directory.back() == '/' ? "" : "/") + name;
}

std::string Places::PathOf(const std::string& name) const {
    // An empty name stays empty instead of becoming the folder's own path.
    if (playerDirectory.empty() || name.empty() || name.front() == '/') return name;
    return JoinPath(playerDirectory, name);
}

const std::vector<uint8_t>* Places::InMemory(const std::string& name) const {
    return memory ? memory->Find(name) : nullptr;
}

bool Places::OnlyInMemory() const { return memory && memory->OnlyInMemory(); }

}  // namespace zulan
