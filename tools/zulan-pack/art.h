#pragma once
// Pixel art as text. A file holds "legend" blocks, which give each character a colour (a palette
// index or a colour name, see ColourIndex), and "picture NAME" blocks of equally long pixel rows,
// one character per pixel. Blocks end at a blank line; ";" starts a comment line. Later legend
// lines add to or replace earlier ones, so several pictures can share one legend.
#include <map>
#include <string>

#include "common.h"
#include "palette.h"
#include "picture.h"

namespace zpack {

using ArtBook = std::map<std::string, Picture>;

ArtBook ReadArt(const fs::path& file, const PaletteSource& colours);
// "file.art:name" relative to `base`.
Picture ArtPicture(const fs::path& base, const std::string& reference, const PaletteSource& colours);

}  // namespace zpack
