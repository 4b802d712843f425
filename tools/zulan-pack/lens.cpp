#include "lens.h"

#include <algorithm>
#include <cmath>

namespace zpack {

namespace {

// How many steps of `step` a ray from `centre` takes before it leaves the pixels 0..w - 1 on
// the nearer side, so that opposite directions reach alike.
double Room(double centre, double step, int w) {
    if (step == 0) return 1e9;
    return std::min(centre, w - 1 - centre) / std::abs(step);
}

}  // namespace

Bytes LensTable(const LensShape& shape) {
    if (shape.size < 1 || shape.blockWidth < 1 || shape.magnify < 1.0 || shape.radius <= 0.0 || shape.rim < 0.0 ||
        shape.rim >= shape.radius)
        Fail("a lens needs a size, a block width, a magnification of at least 1, a radius and a rim thinner than it");
    const int w = shape.blockWidth;
    // The glass proper, inside the rim: a point at distance d from the middle shows the picture
    // at distance d * (m + (1 - m) * (d / g)^2), m = 1 / magnify, g the glass's radius: enlarged
    // `magnify` times in the middle, squeezed towards the rim.
    // The rim, from g to the radius r, shows the ring of picture from g out to r + 2 * rim,
    // squeezed three times, so whatever lies just outside the lens shows twice, in the rim and
    // beside it: the thick edge of a real magnifier. Its outer edge is the one seam of the lens.
    const double m = 1.0 / shape.magnify;
    const double r = shape.radius, g = r - shape.rim, reach = r + 2.0 * shape.rim;
    Bytes out;
    PutWord(out, 0);
    PutWord(out, static_cast<uint16_t>(shape.size));
    const int entries = shape.size * shape.size;
    for (int k = 0; k < entries; ++k) {
        const int ox = k % w, oy = k / w;
        const double dx = ox - shape.centreX, dy = oy - shape.centreY;
        const double d = std::sqrt(dx * dx + dy * dy);
        double pull = 1.0;  // outside the lens every pixel stays
        if (d < g) {
            const double t = (d * d) / (g * g);
            pull = m + (1.0 - m) * t;
        } else if (d < r) {
            // Along the ray, no further than the captured square reaches on both sides.
            const double room = d * std::min(Room(shape.centreX, dx, w), Room(shape.centreY, dy, w));
            pull = std::min(g + (d - g) * (reach - g) / (r - g), std::max(d, room)) / d;
        }
        // Rounded away from the middle on both sides alike, so the glass is even.
        const double sx = shape.centreX + std::round(dx * pull);
        const double sy = shape.centreY + std::round(dy * pull);
        const int ix = std::clamp(static_cast<int>(std::lround(sx)), 0, w - 1);
        const int iy = std::clamp(static_cast<int>(std::lround(sy)), 0, w - 1);
        PutWord(out, static_cast<uint16_t>(iy * w + ix));
    }
    return out;
}

}  // namespace zpack
