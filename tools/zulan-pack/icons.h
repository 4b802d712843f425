#pragma once
// The game's icon for the desktop, put together from the game's own pictures: the first player's
// worm curled round an apple, from the worm tiles and the food picture in the colours the game
// shows them, on a clear ground. Drawn 16 pixels square and enlarged by whole factors, so every
// size keeps the pictures' hard pixels.
#include <vector>

#include "common.h"
#include "picture.h"

namespace zpack {

// The icon at its own 16 x 16 pixels (palette indices, 0 clear) and the palette it is shown in.
Picture IconPicture(const fs::path& assets, Palette& palette);

// A PNG of the picture, each pixel a scale x scale square, colour 0 fully transparent.
Bytes EncodePng(const Picture& picture, const Palette& palette, int scale);

// Writes FOLDER/SIZExSIZE/apps/zulan.png for each size (a whole multiple of 16), the layout of an
// icon theme.
void WriteIcons(const fs::path& assets, const fs::path& folder, const std::vector<int>& sizes);

// Writes FILE: the same icon as C++ for the game's window to show (WindowIconSize pixels square,
// WindowIconPixels as ARGB, colour 0 clear), made when the game is built.
void WriteWindowIcon(const fs::path& assets, const fs::path& file);

}  // namespace zpack
