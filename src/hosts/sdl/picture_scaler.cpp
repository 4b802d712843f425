/*
 * Enlarges a picture of palette indices to 32-bit pixels, one axis at a time. Configure works out
 * which source pixels each output column and row takes and how they blend; Scale and ScaleChanged
 * then go down the output rows, where ExpandedRow widens a source row and DrawRow copies it or
 * blends two. The last two widened rows are cached, and each drawing call starts by emptying that
 * cache, since the source and colours may have changed.
 */
#include "hosts/sdl/picture_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zulan {

std::vector<AxisTap> SharpAxis(int source, int output, bool exact) {
    std::vector<AxisTap> taps;
    if (source <= 0 || output <= 0) return taps;
    taps.resize(static_cast<size_t>(output));
    // The picture enlarged by a whole factor: in the exact mode the one that fits, otherwise the
    // least that reaches the output, so the linear step only ever shrinks a little.
    int factor = exact ? std::max(1, output / source) : std::max(1, (output + source - 1) / source);
    int64_t enlarged = int64_t{source} * factor;
    // Positions are counted in halves of an output pixel, hence twice the output, so that centres
    // stay whole numbers.
    int64_t span = 2 * int64_t{output};
    for (int i = 0; i < output; ++i) {
        AxisTap& tap = taps[static_cast<size_t>(i)];
        if (exact) {
            // The enlarged pixel under this output pixel's centre.
            int64_t p = ((2 * int64_t{i} + 1) * enlarged) / span;
            tap.first = tap.second = static_cast<uint16_t>(std::min<int64_t>(p / factor, source - 1));
            continue;
        }
        // Linear filtering samples the enlarged picture at the output pixel's centre, which lies
        // between enlarged pixels p and p + 1.
        int64_t at = (2 * int64_t{i} + 1) * enlarged - output;
        // For 200 rows over 720 the factor is 919 / 200 = 4, which makes 800 enlarged rows. Output
        // row 3 has at = 7 * 800 - 720 = 4880 and span 1440: p is 3, the weight 100, and enlarged
        // rows 3 and 4 belong to source rows 0 and 1, which are blended. Output row 0 lies between
        // enlarged rows 0 and 1, both from source row 0, and takes it alone.
        int64_t p = std::max<int64_t>(at, 0) / span;
        int64_t weight = at <= 0 ? 0 : ((at % span) * 256 + span / 2) / span;
        int64_t next = std::min<int64_t>(p + 1, enlarged - 1);
        // Rounding can bring the weight up to 256, which means the next enlarged pixel alone.
        if (weight >= 256) {
            p = next;
            weight = 0;
        }
        int64_t a = std::min<int64_t>(p / factor, source - 1), b = std::min<int64_t>(next / factor, source - 1);
        tap.first = static_cast<uint16_t>(a);
        // An unblended tap names the same pixel twice, so ScaleChanged does not redraw it for a
        // neighbour it does not show.
        tap.second = static_cast<uint16_t>(a == b || weight == 0 ? a : b);
        tap.weight = static_cast<uint16_t>(a == b ? 0 : weight);
    }
    return taps;
}

// Four pixels at a time, every channel widened to 16 bits: the blended rows are most of the
// enlargement's work.
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words16 = uint16_t __attribute__((vector_size(32)));

// The weights add up to 256, so a channel reaches at most 255 * 256 = 65280 and fits 16 bits;
// weight must not exceed 256.
void BlendRow(const uint32_t* a, const uint32_t* b, uint32_t* out, int count, uint32_t weight) {
    const Words16 wb = static_cast<uint16_t>(weight) + Words16{};
    const Words16 wa = static_cast<uint16_t>(256 - weight) + Words16{};
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        Bytes16 pa, pb;
        std::memcpy(&pa, a + x, sizeof pa);
        std::memcpy(&pb, b + x, sizeof pb);
        Words16 mixed = (__builtin_convertvector(pa, Words16) * wa + __builtin_convertvector(pb, Words16) * wb) >> 8;
        Bytes16 result = __builtin_convertvector(mixed, Bytes16);
        std::memcpy(out + x, &result, sizeof result);
    }
    // Up to three pixels are left over; BlendPixels drops the fraction in the same way, so they
    // match the rest.
    for (; x < count; ++x) out[x] = BlendPixels(a[x], b[x], weight);
}

namespace {

template <int K>
void Repeat(const uint8_t* in, const uint32_t* colours, uint32_t* out, int count) {
    for (int x = 0; x < count; ++x, out += K) {
        uint32_t c = colours[in[x]];
        for (int i = 0; i < K; ++i) out[i] = c;
    }
}

}  // namespace

void PictureScaler::Configure(int sourceW, int sourceH, int outputW, int outputH, bool exact) {
    sourceW_ = sourceW;
    sourceH_ = sourceH;
    outputW_ = outputW;
    outputH_ = outputH;
    exact_ = exact;
    columns_ = SharpAxis(sourceW, outputW, exact);
    rows_ = SharpAxis(sourceH, outputH, exact);
    columnsBlend_ = std::any_of(columns_.begin(), columns_.end(), [](const AxisTap& t) { return t.weight != 0; });
    columnFactor_ = 0;
    // The shortcut needs every column to take the pixel that plain repetition would give, so the
    // taps are checked first. 960 from 320 gives k = 3, with columns 0 to 2 from pixel 0.
    if (!columnsBlend_ && sourceW > 0 && outputW % sourceW == 0) {
        int k = outputW / sourceW;
        bool repeats = true;
        for (int x = 0; x < outputW && repeats; ++x) repeats = columns_[static_cast<size_t>(x)].first == x / k;
        if (repeats) columnFactor_ = k;
    }
    for (auto& row : expanded_) row.assign(static_cast<size_t>(std::max(outputW, 0)), 0);
}

const uint32_t* PictureScaler::ExpandedRow(const uint8_t* source, const uint32_t* colours, int row) {
    for (int slot = 0; slot < 2; ++slot)
        if (expandedRow_[slot] == row) {
            // The row found must outlast the next miss, as DrawRow still holds its pointer while
            // it asks for the second row.
            nextSlot_ = 1 - slot;
            return expanded_[slot].data();
        }
    // The other slot holds the row asked for just before, which the same output row may need.
    int slot = nextSlot_;
    nextSlot_ = 1 - slot;
    expandedRow_[slot] = row;
    uint32_t* out = expanded_[slot].data();
    const uint8_t* in = source + static_cast<size_t>(row) * sourceW_;
    const AxisTap* tap = columns_.data();
    if (columnFactor_ > 0) {
        // A whole factor across (960 from 320): each pixel's colour looked up once.
        switch (columnFactor_) {
            case 1: Repeat<1>(in, colours, out, sourceW_); break;
            case 2: Repeat<2>(in, colours, out, sourceW_); break;
            case 3: Repeat<3>(in, colours, out, sourceW_); break;
            case 4: Repeat<4>(in, colours, out, sourceW_); break;
            default:
                for (int x = 0; x < sourceW_; ++x, out += columnFactor_) std::fill_n(out, columnFactor_, colours[in[x]]);
        }
        // The default case has moved `out` past the end, so the row's start is taken afresh.
        return expanded_[slot].data();
    }
    if (!columnsBlend_) {
        for (int x = 0; x < outputW_; ++x) out[x] = colours[in[tap[x].first]];
    } else {
        for (int x = 0; x < outputW_; ++x) {
            uint32_t a = colours[in[tap[x].first]];
            out[x] = tap[x].weight ? BlendPixels(a, colours[in[tap[x].second]], tap[x].weight) : a;
        }
    }
    return out;
}

void PictureScaler::DrawRow(const uint8_t* source, const uint32_t* colours, uint8_t* out, int outPitch, int y) {
    const AxisTap& tap = rows_[static_cast<size_t>(y)];
    auto* target = reinterpret_cast<uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * outPitch);
    const uint32_t* a = ExpandedRow(source, colours, tap.first);
    if (tap.weight == 0) {
        std::memcpy(target, a, static_cast<size_t>(outputW_) * sizeof(uint32_t));
        return;
    }
    BlendRow(a, ExpandedRow(source, colours, tap.second), target, outputW_, tap.weight);
}

void PictureScaler::Scale(const uint8_t* source, const uint32_t* colours, void* out, int outPitch) {
    expandedRow_[0] = expandedRow_[1] = -1;
    nextSlot_ = 0;
    for (int y = 0; y < outputH_; ++y) DrawRow(source, colours, static_cast<uint8_t*>(out), outPitch, y);
}

// Rows that are skipped must still be in `out` from an earlier call with the same colours and
// configuration.
int PictureScaler::ScaleChanged(const uint8_t* source, const uint32_t* colours, void* out, int outPitch,
                                const uint8_t* changed, RowRun* runs, int maxRuns) {
    expandedRow_[0] = expandedRow_[1] = -1;
    nextSlot_ = 0;
    int count = 0;
    for (int y = 0; y < outputH_; ++y) {
        const AxisTap& tap = rows_[static_cast<size_t>(y)];
        if (!changed[tap.first] && !changed[tap.second]) continue;
        DrawRow(source, colours, static_cast<uint8_t*>(out), outPitch, y);
        // A row right below the last run lengthens it. With the runs used up, a last run {10, 2}
        // and a drawn row 20 become {10, 11}, so rows 12 to 19 are reported although they were not
        // drawn this time.
        if (count > 0 && runs[count - 1].first + runs[count - 1].count == y) {
            ++runs[count - 1].count;
        } else if (count < maxRuns) {
            runs[count++] = RowRun{y, 1};
        } else {
            // Out of runs: the last one stretches over the gap.
            runs[count - 1].count = y + 1 - runs[count - 1].first;
        }
    }
    return count;
}

}  // namespace zulan
