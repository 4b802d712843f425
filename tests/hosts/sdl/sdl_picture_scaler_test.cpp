/*
 * Checks how the picture of palette indices is enlarged to the window. SharpAxis gives, for each
 * output pixel along one axis, the one or two source pixels it draws from and the blend between
 * them. Those taps are tested first, then the pixel and row blends. Reference then builds a slow
 * picture from the same taps, and PictureScaler must match it bit for bit, both for a full draw
 * and when only changed rows are drawn again. The last test covers the placing of whole multiples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "hosts/sdl/letterbox.h"
#include "hosts/sdl/picture_scaler.h"

namespace zulan {
namespace {

// How much of the output each source pixel covers: 1 for each output pixel it fills alone, the
// blend's share where two meet.
std::vector<double> Coverage(const std::vector<AxisTap>& taps, int source) {
    std::vector<double> cover(static_cast<size_t>(source));
    for (const AxisTap& t : taps) {
        // The weight is the second pixel's share in 256ths. With weight 0 the whole pixel goes to
        // the first, so the shares of all taps add up to the output size.
        cover[t.first] += 1.0 - t.weight / 256.0;
        cover[t.second] += t.weight / 256.0;
    }
    return cover;
}

struct AxisCase {
    int source, output;
};

TEST(SharpAxis, EverySourcePixelCoversTheSameShareGiveOrTakeABlend) {
    // 200 rows to 720: a plain stretch makes rows of 3 and 4; here each covers 3.6.
    const AxisCase cases[] = {{200, 720}, {320, 960}, {200, 1080}, {320, 1440}, {200, 240}, {400, 720},
                              {640, 960}, {200, 600}, {320, 1000}, {200, 2160}, {320, 320}};
    for (const AxisCase& c : cases) {
        auto taps = SharpAxis(c.source, c.output, false);
        ASSERT_EQ(taps.size(), static_cast<size_t>(c.output));
        // For 200 rows to 720 this is 3.6. Plain rows of 3 and 4 would be 0.6 and 0.4 away, so the
        // tolerance of 0.2 below rejects them.
        double ideal = static_cast<double>(c.output) / c.source;
        auto cover = Coverage(taps, c.source);
        auto [low, high] = std::minmax_element(cover.begin(), cover.end());
        EXPECT_NEAR(*low, ideal, 0.2) << c.source << " -> " << c.output;
        EXPECT_NEAR(*high, ideal, 0.2) << c.source << " -> " << c.output;
        for (size_t i = 0; i < taps.size(); ++i) {
            const AxisTap& t = taps[i];
            // In order, and a blend only ever between neighbours.
            if (i > 0) {
                EXPECT_GE(t.first, taps[i - 1].first) << c.output << " at " << i;
            }
            // Without a blend the second index repeats the first, so the last source pixel never
            // points one past the end.
            EXPECT_TRUE(t.weight == 0 ? t.second == t.first : t.second == t.first + 1) << c.output << " at " << i;
            // A weight of 256 would be the second pixel alone, which is written as a tap of its
            // own with weight 0.
            EXPECT_LT(t.weight, 256);
        }
        // Sharp: at most one blended output pixel where two source pixels meet, when enlarging.
        if (c.output >= c.source) {
            // A source of n pixels has n - 1 inner borders, so one blend for each stays within
            // this bound.
            size_t blended = std::count_if(taps.begin(), taps.end(), [](const AxisTap& t) { return t.weight != 0; });
            EXPECT_LE(blended, static_cast<size_t>(c.source)) << c.source << " -> " << c.output;
        }
    }
}

TEST(SharpAxis, WholeMultiplesAndTheExactModeBlendNothing) {
    const AxisCase cases[] = {{320, 960}, {200, 600}, {320, 320}, {200, 800}, {640, 640}};
    for (bool exact : {false, true})
        for (const AxisCase& c : cases) {
            auto taps = SharpAxis(c.source, c.output, exact);
            // Each output size in the list is a multiple of its source, so source pixel n fills
            // exactly the k outputs from n * k on.
            int k = c.output / c.source;
            for (int i = 0; i < c.output; ++i) {
                EXPECT_EQ(taps[i].weight, 0) << c.output << " at " << i;
                EXPECT_EQ(taps[i].first, i / k) << c.output << " at " << i;
            }
        }
    // The exact mode at any size: the nearest source pixel, never a blend.
    auto taps = SharpAxis(200, 720, true);
    // 720 is not a multiple of 200, so here the exact mode itself has to keep the blends away.
    for (const AxisTap& t : taps) EXPECT_EQ(t.weight, 0);
    EXPECT_EQ(taps.front().first, 0);
    EXPECT_EQ(taps.back().first, 199);
    // An empty side gives no taps at all.
    EXPECT_TRUE(SharpAxis(0, 720, false).empty());
    EXPECT_TRUE(SharpAxis(200, 0, false).empty());
}

TEST(BlendPixels, EachChannelOnItsOwn) {
    struct Case {
        uint32_t a, b, weight, expected;
    };
    // The two products are added before the division by 256, which then rounds down. White with
    // white at 200 stays 255, where rounding each part would give 55 + 199 = 254; black to white
    // at 128 gives 127.5, so 0x7F. The top byte is blended like the others.
    const Case cases[] = {
        {0x00FF8040, 0x00000000, 0, 0x00FF8040},   {0x00000000, 0x00FFFFFF, 128, 0x007F7F7F},
        {0xFF000000, 0x00000000, 64, 0xBF000000},  {0x00102030, 0x00302010, 128, 0x00202020},
        {0x00FFFFFF, 0x00FFFFFF, 200, 0x00FFFFFF}, {0x000000FF, 0x0000FF00, 255, 0x0000FE00},
    };
    for (const Case& c : cases) EXPECT_EQ(BlendPixels(c.a, c.b, c.weight), c.expected) << std::hex << c.a << " " << c.b;

    // The row blend, four pixels at a time and the rest one by one, gives the same.
    std::mt19937 random(7);
    // The counts cover an empty row, rows shorter than one group of four, one full group, and
    // groups with a rest: 7 is 4 + 3 and 1443 is 360 groups + 3.
    for (int count : {0, 1, 3, 4, 7, 960, 1443}) {
        // The output starts with a marker value, so a pixel the row blend skips shows up as a
        // difference.
        std::vector<uint32_t> a(count), b(count), out(count, 0xDEADBEEF);
        for (int i = 0; i < count; ++i) a[i] = static_cast<uint32_t>(random()), b[i] = static_cast<uint32_t>(random());
        for (uint32_t w : {1u, 77u, 255u}) {
            BlendRow(a.data(), b.data(), out.data(), count, w);
            for (int i = 0; i < count; ++i) ASSERT_EQ(out[i], BlendPixels(a[i], b[i], w)) << count << " at " << i;
        }
    }
}

// The picture as the taps say, pixel by pixel: across first, then down.
std::vector<uint32_t> Reference(const std::vector<uint8_t>& source, int sw, int sh, const uint32_t* colours, int ow,
                                int oh, bool exact) {
    // The order is part of the result: each blend rounds down, so going down first and then across
    // could differ in the last bit. The scaler is compared for equality and has to keep to the
    // same order.
    auto columns = SharpAxis(sw, ow, exact);
    auto rows = SharpAxis(sh, oh, exact);
    auto across = [&](int y, int x) {
        const AxisTap& c = columns[x];
        // Indices are turned into colours before the blend, since a value between two palette
        // indices is no mixture of their colours.
        return BlendPixels(colours[source[sw * y + c.first]], colours[source[sw * y + c.second]], c.weight);
    };
    std::vector<uint32_t> out(static_cast<size_t>(ow) * oh);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x)
            out[ow * y + x] = BlendPixels(across(rows[y].first, x), across(rows[y].second, x), rows[y].weight);
    return out;
}

struct ScaleCase {
    int sw, sh, ow, oh;
    bool exact;
};

TEST(PictureScaler, DrawsWhatTheTapsSayAtEverySize) {
    // 1001x751 and 17x9 to 50x31 are there for sizes that divide evenly by neither the source nor
    // four.
    const ScaleCase cases[] = {{320, 200, 960, 720, false}, {320, 200, 960, 600, true},  {320, 200, 1440, 1080, false},
                               {640, 400, 960, 720, false}, {320, 200, 1001, 751, false}, {320, 200, 320, 240, false},
                               {320, 200, 1280, 800, true}, {17, 9, 50, 31, false}};
    // A fixed seed gives the same picture and palette on each run, so a failure can be repeated.
    std::mt19937 random(3);
    std::vector<uint32_t> colours(256);
    for (auto& c : colours) c = static_cast<uint32_t>(random());
    for (const ScaleCase& c : cases) {
        std::vector<uint8_t> source(static_cast<size_t>(c.sw) * c.sh);
        for (auto& p : source) p = static_cast<uint8_t>(random());
        // Rows a little wider than the picture, as a window surface's may be.
        const int pitch = 4 * (c.ow + 3);
        // The pitch is in bytes but this buffer is indexed in pixels, so a row here is c.ow + 3
        // long. The fill value shows whether the three spare pixels' first one was touched.
        std::vector<uint32_t> out(static_cast<size_t>(c.ow + 3) * c.oh, 0x12345678);
        PictureScaler scaler;
        scaler.Configure(c.sw, c.sh, c.ow, c.oh, c.exact);
        EXPECT_TRUE(scaler.ConfiguredFor(c.sw, c.sh, c.ow, c.oh, c.exact));
        scaler.Scale(source.data(), colours.data(), out.data(), pitch);
        auto expected = Reference(source, c.sw, c.sh, colours.data(), c.ow, c.oh, c.exact);
        for (int y = 0; y < c.oh; ++y) {
            for (int x = 0; x < c.ow; ++x)
                ASSERT_EQ(out[(c.ow + 3) * y + x], expected[c.ow * y + x]) << c.ow << "x" << c.oh << " at " << x << "," << y;
            EXPECT_EQ(out[(c.ow + 3) * y + c.ow], 0x12345678u) << "nothing written past the picture's row";
        }
    }
}

TEST(PictureScaler, RedrawsOnlyTheRowsOfChangedSourceRows) {
    constexpr int W = 960, H = 720;
    // Each source row has a single colour throughout, so the checks below need to look only at
    // column 0 of an output row.
    std::vector<uint8_t> source(320 * 200, 1);
    std::vector<uint32_t> colours(256, 0);
    colours[1] = 0x00FFFFFF;
    colours[2] = 0x000000FF;
    PictureScaler scaler;
    scaler.Configure(320, 200, W, H, false);
    std::vector<uint32_t> out(static_cast<size_t>(W) * H, 0);
    scaler.Scale(source.data(), colours.data(), out.data(), W * 4);
    std::vector<uint8_t> changed(200, 0);
    // The first and last rows test the edges, and 50 and 51 test neighbours. At 3.6 output rows
    // each, those two reach from about 180 to 187 without a gap.
    for (int row : {0, 50, 51, 199}) {
        changed[row] = 1;
        std::fill_n(source.begin() + 320 * row, 320, uint8_t{2});
    }
    std::fill(out.begin(), out.end(), 0xAAAAAAAA);  // marks what is not drawn again
    PictureScaler::RowRun runs[8];
    int count = scaler.ScaleChanged(source.data(), colours.data(), out.data(), W * 4, changed.data(), runs, 8);
    auto rows = SharpAxis(200, H, false);
    std::vector<bool> inRun(H, false);
    ASSERT_EQ(count, 3) << "rows 50 and 51 make one run";
    for (int i = 0; i < count; ++i)
        for (int y = runs[i].first; y < runs[i].first + runs[i].count; ++y) inRun[y] = true;
    auto expected = Reference(source, 320, 200, colours.data(), W, H, false);
    for (int y = 0; y < H; ++y) {
        // A blended output row draws on two source rows, so a change in either one means it must
        // be drawn again.
        bool touches = changed[rows[y].first] || changed[rows[y].second];
        // With runs to spare the match is exact: no drawn row is left out and no untouched row is
        // reported.
        EXPECT_EQ(inRun[y], touches) << "row " << y;
        uint32_t want = touches ? expected[W * y] : 0xAAAAAAAA;
        EXPECT_EQ(out[W * y], want) << "row " << y;
    }
    // Out of runs: the last one stretches over the gaps, so it still covers every drawn row.
    std::fill(changed.begin(), changed.end(), 0);
    // Ten source rows, 72 output rows apart, make ten separate stretches for only four runs.
    for (int row = 0; row < 200; row += 20) changed[row] = 1;
    count = scaler.ScaleChanged(source.data(), colours.data(), out.data(), W * 4, changed.data(), runs, 4);
    ASSERT_EQ(count, 4);
    int lastDrawn = 0;
    for (int y = 0; y < H; ++y)
        if (changed[rows[y].first] || changed[rows[y].second]) lastDrawn = y;
    EXPECT_EQ(runs[3].first + runs[3].count, lastDrawn + 1);
    for (int y = 0; y < H; ++y) {
        if (!changed[rows[y].first] && !changed[rows[y].second]) continue;
        bool covered = false;
        for (int i = 0; i < count; ++i) covered |= y >= runs[i].first && y < runs[i].first + runs[i].count;
        // Only coverage is asked for here, since the stretched last run also takes in rows that
        // were not drawn.
        EXPECT_TRUE(covered) << "row " << y;
    }
}

TEST(Letterbox, WholeMultiplesAsLargeAsFitCentred) {
    struct Case {
        int w, h, sw, sh;
        OutputRect r;
    };
    // The tighter axis sets the multiple: 1920x1080 holds 320x200 six times across but five times
    // down, so 1600x1000, with the spare 320 and 80 halved to 160 and 40.
    const Case cases[] = {
        {960, 720, 320, 200, {0, 60, 960, 600}},     {1920, 1080, 320, 200, {160, 40, 1600, 1000}},
        {1280, 1024, 320, 200, {0, 112, 1280, 800}}, {960, 720, 640, 400, {160, 160, 640, 400}},
        {700, 700, 320, 200, {30, 150, 640, 400}},
        // Not even one whole picture fits: the 4:3 fit.
        {320, 240, 640, 400, {0, 0, 320, 240}},
    };
    for (const Case& c : cases) {
        OutputRect r = FitWholeMultiple(c.w, c.h, c.sw, c.sh);
        EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
        // In this mode the source size must not matter: 320x200 and 640x400 both get the size that
        // FitFourByThree gives for the window.
        OutputRect four = FitPicture(Fit::FourByThree, c.w, c.h, c.sw, c.sh);
        OutputRect plain = FitFourByThree(c.w, c.h);
        EXPECT_EQ(four.w, plain.w);
        EXPECT_EQ(four.h, plain.h);
    }
}

}  // namespace
}  // namespace zulan
