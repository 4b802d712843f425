#pragma once
// Builds every member from the sources named in the assets folder's "members.txt":
//
//   colours palette.txt                          the hand-picked colours (first line)
//   zulnlng.00  language  language/english.txt   UTF-8 text -> code page 850 with CR LF
//   zulan.fnt   font      font/zulan.font        glyph grid -> the 2,305-byte font
//   stuf00.pcx  picture   pictures/items.art:food [palette=wormz]
//   help0.pcx   page      help/help0.page font=zulan.fnt
//   lenz.dat    lens      - [magnify=M] [radius=R]
//   any.name    file      path                   copied as it is
//
// Members go into the archive in the order of the list.
#include "archive.h"

namespace zpack {

Archive BuildMembers(const fs::path& assets);

}  // namespace zpack
