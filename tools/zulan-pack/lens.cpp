#include "lens.h"

#include <algorithm>
#include <cmath>

namespace zpack {

Bytes LensTable(const LensShape& shape) {
    if (shape.size < 1 || shape.blockWidth < 1 || shape.magnify < 1.0 || shape.radius <= 0.0)
        Fail("a lens needs a size, a block width, a magnification of at least 1 and a radius");
    const int w = shape.blockWidth;
    // Inside the glass a point at distance d from the middle shows the picture at distance
    // d * (m + (1 - m) * (d / r)^2), m = 1 / magnify: enlarged `magnify` times in the middle,
    // squeezed towards the rim and meeting the picture outside without a seam.
    const double m = 1.0 / shape.magnify;
    Bytes out;
    PutWord(out, 0);
    PutWord(out, static_cast<uint16_t>(shape.size));
    const int entries = shape.size * shape.size;
    for (int k = 0; k < entries; ++k) {
        const int ox = k % w, oy = k / w;
        const double dx = ox - shape.centreX, dy = oy - shape.centreY;
        const double t = (dx * dx + dy * dy) / (shape.radius * shape.radius);
        // Rounded away from the middle on both sides alike, so the glass is even.
        double sx = ox, sy = oy;
        if (t < 1.0) {
            const double pull = m + (1.0 - m) * t;
            sx = shape.centreX + std::round(dx * pull);
            sy = shape.centreY + std::round(dy * pull);
        }
        const int ix = std::clamp(static_cast<int>(std::lround(sx)), 0, w - 1);
        const int iy = std::clamp(static_cast<int>(std::lround(sy)), 0, w - 1);
        PutWord(out, static_cast<uint16_t>(iy * w + ix));
    }
    return out;
}

}  // namespace zpack
