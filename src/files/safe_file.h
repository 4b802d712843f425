#pragma once
// Files the program writes (the configuration, the high scores) must never be left half written:
// the new contents go to a temporary file beside the old one, are flushed to the disk, and only
// then take the old file's name in one step.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/places.h"

namespace zulan {

// True when `name` now holds exactly the `size` bytes. A name that is a symbolic link is saved
// through it: the file it points to gets the new bytes and the link stays. The new file keeps the
// old one's permissions. The temporary file is the file's own name with ".tmp" after it; one left
// behind by a run killed half-way is taken over by the next save. On failure the old file is
// untouched, the temporary file is removed and the reason is written to standard error.
bool WriteFileSafely(const std::string& name, const uint8_t* data, size_t size);

// Saves a file the game names in its places: a memory file when the places hold one of that name
// (or keep every file in memory), else WriteFileSafely in the player's folder.
bool SaveFile(const Places& places, const std::string& name, const uint8_t* data, size_t size);

// The file a save of `name` writes: `name` with every symbolic link on its last component
// followed. Empty for a loop of links.
std::string SaveTarget(const std::string& name);

}  // namespace zulan
