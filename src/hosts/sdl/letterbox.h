#pragma once
// Where the 4:3 picture sits in the window: as large as fits, centred, black bars on the spare
// sides. The same rectangle maps the pointer back to a pixel of the 320 x 200 screen.
namespace zulan {

// How the picture is fitted to the window: 4:3 as large as fits, or (exact) the largest whole
// multiple of the picture's own pixels, square and without the aspect correction.
enum class Fit { FourByThree, WholeMultiple };

struct OutputRect {
    int x = 0, y = 0, w = 0, h = 0;
};

constexpr OutputRect FitFourByThree(int width, int height) {
    OutputRect r;
    if (width <= 0 || height <= 0) return r;
    if (width * 3 >= height * 4) {
        r.h = height;
        r.w = height * 4 / 3;
    } else {
        r.w = width;
        r.h = width * 3 / 4;
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

// The largest whole multiple of sourceW x sourceH that fits, centred; the 4:3 fit when not even
// the picture itself does.
constexpr OutputRect FitWholeMultiple(int width, int height, int sourceW, int sourceH) {
    if (sourceW <= 0 || sourceH <= 0) return OutputRect{};
    int k = width / sourceW < height / sourceH ? width / sourceW : height / sourceH;
    if (k < 1) return FitFourByThree(width, height);
    OutputRect r;
    r.w = sourceW * k;
    r.h = sourceH * k;
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

constexpr OutputRect FitPicture(Fit fit, int width, int height, int sourceW, int sourceH) {
    return fit == Fit::WholeMultiple ? FitWholeMultiple(width, height, sourceW, sourceH) : FitFourByThree(width, height);
}

// A point of the window's output (in output pixels) as a pixel of the 320 x 200 screen; points on
// the bars go to the nearest edge.
constexpr void OutputToScreen(const OutputRect& r, int px, int py, int& sx, int& sy) {
    auto map = [](int p, int origin, int size, int cells) {
        if (size <= 0 || p < origin) return 0;
        int c = static_cast<int>(static_cast<long long>(p - origin) * cells / size);
        return c < cells ? c : cells - 1;
    };
    sx = map(px, r.x, r.w, 320);
    sy = map(py, r.y, r.h, 200);
}

}  // namespace zulan
