#pragma once
// A full picture composed from a script: fills, gradients, boxes, pictures from art files and
// text drawn with the game's font, with a palette of its own. The help page is made this way,
// so its wording can change without redrawing it.
//
//   size W H                        picture size (before anything else)
//   palette game                    start from the game's palette
//   colour I R G B                  set entry I (components 0..63)
//   ramp I J R G B R G B            entries I..J from the first colour to the second
//   fill C                          the whole picture in colour C
//   rect X1 Y1 X2 Y2 C              a filled rectangle, corners included
//   box X1 Y1 X2 Y2 C               its outline
//   vgradient X1 Y1 X2 Y2 I J       rows from colour I at the top to J at the bottom
//   picture X Y SCALE file.art:name colour 0 left clear
//   text X Y C STYLE... "text"      X may be "centre"; STYLE words: shaded bold italic
//                                   underline opaque, scale=N, shadow=C
//   contrast RATIO                  every text after it must stand out from what lies behind
//                                   it, each of its colours against each colour within two
//                                   pixels of it, by at least RATIO (WCAG's ratio of relative
//                                   luminances, 1..21) in the page's final palette
//
// Colours are palette indices or colour names. A picture may not use an entry the script changed.
#include "common.h"
#include "font.h"
#include "palette.h"
#include "picture.h"

namespace zpack {

struct Page {
    Picture picture;
    Palette palette{};
};

Page ComposePage(const fs::path& script, const PaletteSource& colours, const Font& font);

// WCAG's contrast ratio of two colours as the window shows them: 1 (alike) to 21 (black and
// white).
double ContrastRatio(Rgb a, Rgb b);

}  // namespace zpack
