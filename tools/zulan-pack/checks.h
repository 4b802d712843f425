#pragma once
// What the game needs of its archive: the members start-up loads, the sizes of the places it
// keeps them in, and language files it can read with the font they name.
#include <string>
#include <vector>

#include "archive.h"
#include "language.h"

namespace zpack {

// Fails on the first member the game could not use; returns the lines of a report (the
// start-up log's counts for each language).
std::vector<std::string> CheckArchive(const Archive& archive);

const ArchiveMember* FindMember(const Archive& archive, const std::string& name);

}  // namespace zpack
