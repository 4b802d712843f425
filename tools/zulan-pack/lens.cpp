#include "lens.h"

#include <algorithm>
#include <cmath>

namespace zpack {

Bytes LensTable(const LensShape& shape) {
    if (shape.size < 1 || shape.blockWidth < 1 || shape.magnify < 1.0 || shape.radius <= 0.0)
        Fail("a lens needs a size, a block width, a magnification of at least 1 and a radius");
    const int w = shape.blockWidth;
    const double centre = (w - 1) / 2.0;
    const double r2 = shape.radius * shape.radius;
    // A glass ball seen from above: a ray through the point at distance d from the centre meets
    // the sphere at height z and bends towards the middle by depth / (z + depth). With depth =
    // radius / (magnify - 1) the middle is magnified `magnify` times and the rim not at all, so
    // the lens joins the picture around it without a seam.
    const double depth = shape.magnify > 1.0 ? shape.radius / (shape.magnify - 1.0) : 1e9;
    Bytes out;
    PutWord(out, 0);
    PutWord(out, static_cast<uint16_t>(shape.size));
    const int entries = shape.size * shape.size;
    for (int k = 0; k < entries; ++k) {
        const int ox = k % w, oy = k / w;
        const double dx = ox - centre, dy = oy - centre;
        const double d2 = dx * dx + dy * dy;
        double sx = ox, sy = oy;
        if (d2 < r2) {
            const double z = std::sqrt(r2 - d2);
            const double pull = depth / (z + depth);
            sx = centre + dx * pull;
            sy = centre + dy * pull;
        }
        const int ix = std::clamp(static_cast<int>(std::lround(sx)), 0, w - 1);
        const int iy = std::clamp(static_cast<int>(std::lround(sy)), 0, w - 1);
        PutWord(out, static_cast<uint16_t>(iy * w + ix));
    }
    return out;
}

}  // namespace zpack
