#pragma once
// Previews of an archive's pictures in the colours the game shows them, as BMP files: each
// picture on its own, the palette, the font, and a few screens put together the way the game
// draws them (a round in play, the lens, the main menu and a key menu in every language).
#include "archive.h"

namespace zpack {

void WritePreviews(const Archive& archive, const fs::path& folder);

}  // namespace zpack
