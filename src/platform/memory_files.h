#pragma once
// Files held in memory instead of on the disk. Every file routine of the game (OpenResource and
// FileExists, the configuration and high-score loaders, WriteFileSafely) looks here first: a name
// set here is read from and written to these bytes, and the disk is not touched for it. The game
// itself sets none; tests and the fuzz targets use them to run the loaders on bytes they hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zulan {

// Sets (or replaces) the bytes of `name`. The name is matched exactly as the game spells it.
void SetMemoryFile(std::string_view name, const uint8_t* data, size_t size);
// The bytes held for `name`, or nullptr. The pointer stays good (its bytes may change when the
// name is set again) until the name is removed or the files are cleared.
const std::vector<uint8_t>* FindMemoryFile(std::string_view name);
void RemoveMemoryFile(std::string_view name);
void ClearMemoryFiles();

// With this on, the disk is never consulted: a name without memory file is missing, and a save
// of one makes a memory file. For runs that must not touch the file system, whatever names the
// data they read may lead them to.
void KeepFilesInMemory(bool only);
bool FilesOnlyInMemory();

}  // namespace zulan
