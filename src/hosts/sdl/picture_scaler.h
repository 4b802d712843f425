#pragma once
// The game's picture enlarged to the window by the game itself, so presenting it is a plain copy.
//
// Even pixels: 200 rows stretched to 720 would make the game's rows alternately 3 and 4 screen rows
// tall. Instead the picture is first enlarged by a whole factor with hard edges (each game pixel a
// block of k x k' screen pixels, k the least whole factor that reaches the output), and that is
// fitted to the output with linear filtering. Every game row then covers the same height, give or
// take one blended line where it meets the next, and edges stay sharp. In the exact mode the
// output is a whole multiple of the picture and nothing is blended.
//
// Works on 32-bit pixels in any channel order; no SDL here.
#include <cstdint>
#include <vector>

namespace zulan {

// Where one output pixel of an axis takes its colour from: source pixel `first`, blended with
// `second` by `weight` / 256 (0: `first` alone).
struct AxisTap {
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t weight = 0;
};

// The taps of one axis: `source` pixels shown over `output` pixels. `exact`: output is a whole
// multiple of source (or smaller); every pixel takes one source pixel.
std::vector<AxisTap> SharpAxis(int source, int output, bool exact);

// a blended towards b by weight / 256, each 8-bit channel on its own.
constexpr uint32_t BlendPixels(uint32_t a, uint32_t b, uint32_t weight) {
    uint32_t keep = 256 - weight;
    uint32_t redBlue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
    uint32_t alphaGreen = (((a >> 8) & 0xFF00FFu) * keep + ((b >> 8) & 0xFF00FFu) * weight) & 0xFF00FF00u;
    return redBlue | alphaGreen;
}

// out[x] = BlendPixels(a[x], b[x], weight) for x < count.
void BlendRow(const uint32_t* a, const uint32_t* b, uint32_t* out, int count, uint32_t weight);

class PictureScaler {
public:
    // Prepares for a source of sourceW x sourceH palette indices shown as outputW x outputH pixels.
    // Allocates; call it when the window or the mode changes, not per frame.
    void Configure(int sourceW, int sourceH, int outputW, int outputH, bool exact);
    bool ConfiguredFor(int sourceW, int sourceH, int outputW, int outputH, bool exact) const {
        return sourceW == sourceW_ && sourceH == sourceH_ && outputW == outputW_ && outputH == outputH_ &&
               exact == exact_;
    }

    // Draws the source (one palette index a pixel, rows of sourceW) through `colours` into `out`,
    // outputW x outputH pixels with rows `outPitch` bytes apart.
    void Scale(const uint8_t* source, const uint32_t* colours, void* out, int outPitch);

    // The same for the source rows marked in `changed` only (one flag a source row): output rows
    // that show nothing else are left as they are. Returns the runs of output rows drawn, as
    // (first, count), at most `maxRuns` (runs close together are joined).
    struct RowRun {
        int first = 0, count = 0;
    };
    int ScaleChanged(const uint8_t* source, const uint32_t* colours, void* out, int outPitch, const uint8_t* changed,
                     RowRun* runs, int maxRuns);

private:
    const uint32_t* ExpandedRow(const uint8_t* source, const uint32_t* colours, int row);
    void DrawRow(const uint8_t* source, const uint32_t* colours, uint8_t* out, int outPitch, int y);

    int sourceW_ = 0, sourceH_ = 0, outputW_ = 0, outputH_ = 0;
    bool exact_ = false;
    std::vector<AxisTap> columns_, rows_;
    bool columnsBlend_ = false;
    int columnFactor_ = 0;  // each source pixel repeated this many times across, 0: not so simple
    // Two source rows enlarged across, kept while the output rows that use them are drawn.
    std::vector<uint32_t> expanded_[2];
    int expandedRow_[2] = {-1, -1};
    int nextSlot_ = 0;
};

}  // namespace zulan
