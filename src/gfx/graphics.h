#pragma once
// The drawing state every screen shares: the clip rectangle, the installed font, the star field.
#include "gfx/font.h"
#include "gfx/page.h"
#include "gfx/stars.h"

namespace zulan {

struct Graphics {
    ClipRect clip;
    InstalledFont font;
    StarField stars;
};

}  // namespace zulan
