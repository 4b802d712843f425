#pragma once
// Where the game's files are: the folder the player's own files are read from and written to (the
// configuration, the high scores, screenshots, plain resources), the folder the data archive is
// looked for in when that one does not hold it, and, for tests and fuzzers, files held in memory.
// The program makes one at start (the current directory, --user-dir, a replay's scratch folder)
// and hands it to everything that opens a file; nothing changes the process's current directory.
#include <cstdint>
#include <string>
#include <vector>

namespace zulan {

class MemoryFiles;

struct Places {
    // The player's folder; empty for the current directory.
    std::string playerDirectory;
    // An absolute folder to look for the archive in when the player's folder does not hold it
    // (beside the executable, the installed data); empty for none.
    std::string archiveDirectory;
    // Files held in memory, looked at before the disk; none for the game itself.
    MemoryFiles* memory = nullptr;

    // The disk path of a file the game names: an absolute name as it is, any other in the player's
    // folder.
    std::string PathOf(const std::string& name) const;
    // The bytes held in memory for `name`, or nullptr.
    const std::vector<uint8_t>* InMemory(const std::string& name) const;
    // True when the disk is never consulted: a name without memory file is missing, and a save of
    // one makes a memory file.
    bool OnlyInMemory() const;
};

// The current directory, nothing beside it and nothing in memory.
inline const Places& CurrentDirectory() {
    static const Places here;
    return here;
}

// `directory`/`name`, with no doubled slash.
std::string JoinPath(const std::string& directory, const std::string& name);

}  // namespace zulan
