#pragma once
// Files held in memory instead of on the disk, for the runs that hand them to the game through
// their Places: every file routine (OpenResource and FileExists, the configuration and high-score
// loaders, SaveFile) looks here first, and a name held here is read from and written to these
// bytes without touching the disk. The game itself holds none; tests and the fuzz targets use them
// to run the loaders on bytes they hold.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zulan {

class MemoryFiles {
public:
    // Sets (or replaces) the bytes of `name`. The name is matched exactly as the game spells it.
    void Set(std::string_view name, const uint8_t* data, size_t size);
    void Set(std::string_view name, std::string_view bytes) {
        Set(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // The bytes held for `name`, or nullptr. The pointer stays good (its bytes may change when the
    // name is set again) until the name is removed or the files are cleared.
    const std::vector<uint8_t>* Find(std::string_view name) const;
    void Remove(std::string_view name);
    void Clear() { files_.clear(); }

    // With this on, the disk is never consulted: a name without memory file is missing, and a save
    // of one makes a memory file. For runs that must not touch the file system, whatever names the
    // data they read may lead them to.
    void KeepOnlyInMemory(bool only) { only_ = only; }
    bool OnlyInMemory() const { return only_; }

private:
    struct File {
        std::string name;
        // Behind a pointer of its own, so setting another name never moves these bytes.
        std::unique_ptr<std::vector<uint8_t>> bytes;
    };
    // A handful of names at most: a list searched from the front.
    std::vector<File> files_;
    bool only_ = false;
};

}  // namespace zulan
