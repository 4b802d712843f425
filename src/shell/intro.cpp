/*
 * Shows three words one after another on a palette made for the glow, then squeezes the last
 * picture away under a growing wipe. The sheet and work pages are scratch space throughout, so
 * whatever they held before is lost. IntroEnding picks its picture up from the display itself, so
 * it can follow any word step, whether a key cut the sequence short or it ran to the end.
 */
#include "shell/intro.h"

#include <string_view>

#include "gfx/blits.h"
#include "gfx/font.h"
#include "gfx/page.h"
#include "gfx/palette_effects.h"
#include "platform/time_stamps.h"
#include "shell/line_wipe.h"
#include "shell/zulan.h"

namespace zulan {

namespace {

constexpr uint8_t WordColour = 240;
constexpr uint8_t WordStyle = TextStyle::Shaded | TextStyle::Opaque;
constexpr int WordScale = 6;
constexpr int16_t WordHeight = 35;
// The word phase draws the top 80 rows of the sheet page into rows 80..159 of the display.
constexpr uint16_t BandBytes = 80 * ScreenWidth;
constexpr int SqueezeSteps = 35;
constexpr int16_t WipeGrowth = 9;

}  // namespace

// Components run from 0 to 63. Entries 0..63 raise green to full with blue at a third of the
// index; 64..127 keep green full while blue goes from 21 to 42; 128..191 raise red from 31 to 62.
void SetIntroPalette(Zulan& z) {
    Machine& m = z.machine;
    for (int i = 0; i <= 63; ++i) {
        m.SetPaletteEntry(static_cast<uint8_t>(i), 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i / 3));
        m.SetPaletteEntry(static_cast<uint8_t>(i + 64), 0, 63, static_cast<uint8_t>((i + 64) / 3));
    }
    for (int e = 128; e <= 191; ++e)
        m.SetPaletteEntry(static_cast<uint8_t>(e), static_cast<uint8_t>((e - 128) / 2 + 31), 63, 63);
    for (int e = 192; e <= 255; ++e) m.SetPaletteEntry(static_cast<uint8_t>(e), 63, 63, 63);
}

// Each call draws its word afresh, so the blur comes from this step's passes alone and does not
// build up from step to step.
void IntroWordStep(Zulan& z, int t, int16_t passes) {
    const std::string_view word = IntroWords[t];
    const ClipRect& clip = z.gfx.clip;
    uint8_t* sheet = z.SheetPage.data();
    uint8_t* work = z.WorkPage.data();
    const int16_t w = TextWidth(z.gfx.font, word, WordStyle);
    const auto bigWidth = static_cast<int16_t>(WordScale * w);
    // 320 - 6w is even, so the half is exact.
    const auto x0 = static_cast<int16_t>((ScreenWidth - bigWidth) / 2);

    // The word small, cut out as a block into the work page, then the sheet cleared for the glow.
    DrawText(clip, z.gfx.font, sheet, word, 0, 0, WordColour, WordStyle);
    CaptureImage(sheet, work, 0, 0, w, 8);
    FillBytes(sheet, 0, 0);
    if (t == 2) {
        PutImageScaled(clip, sheet, work, x0, 2, bigWidth, WordHeight, 0);
        // This word stands still, so smoothing its own columns is enough; the shaken words below
        // move sideways and take the full width.
        SmoothAreaMean(sheet, x0, 1, static_cast<int16_t>(x0 + bigWidth), 37, passes);
    } else {
        // The maker's name and "Presents:" shake a little.
        const auto a = static_cast<int16_t>(z.platform.Random(5));
        const auto b = static_cast<int16_t>(z.platform.Random(3));
        PutImageScaled(clip, sheet, work, static_cast<int16_t>(x0 + a - 5), static_cast<int16_t>(b + 2), bigWidth,
                       WordHeight, 0);
        SmoothAreaMean(sheet, 0, 1, 319, 38, passes);
    }
    CopyBytes(sheet, z.machine.DisplayPage() + BandBytes, BandBytes);
    z.machine.FrameShown();
}

void IntroEnding(Zulan& z) {
    const ClipRect& clip = z.gfx.clip;
    uint8_t* sheet = z.SheetPage.data();
    uint8_t* work = z.WorkPage.data();
    z.platform.DelayMs(1000);
    CaptureImage(z.machine.DisplayPage(), sheet, 0, 80, 319, 115);
    int16_t& wipe = z.shell.LineWipe;
    for (int i = 0; i < SqueezeSteps; ++i) {
        FillBytes(work, 0, 0);
        const int16_t y = RoundHalfEven(i / 2.0 + 80);
        // Moving in by 4 on the left while losing 8 in width keeps the picture centred: the last
        // step, i = 34, is 48 wide at x = 136, one row high at y = 97.
        PutImageScaled(clip, work, sheet, static_cast<int16_t>(4 * i), y, static_cast<int16_t>(320 - 8 * i),
                       static_cast<int16_t>(WordHeight - i), 0);
        // The size lives in the shell state and is not reset here; the 35 steps add 315 to it, and
        // that value stays for the menu.
        wipe = static_cast<int16_t>(wipe + WipeGrowth);
        DrawLineWipe(clip, work, wipe);
        WaitRetrace(z.machine, 2);
        PresentFrame(z.machine, work);
    }
    // Only after the last frame, because the squeeze and the wipe are still drawn in the glow
    // palette.
    RestorePalette(z.machine, z.shared.ReferencePalette);
}

void Intro(Zulan& z) {
    if ((z.game.settings.options & Options::PlayIntro) == 0) return;
    SetIntroPalette(z);
    for (int t = 0; t < static_cast<int>(IntroWords.size()); ++t) {
        for (int16_t s = IntroFirstPasses; s >= 2; --s) {
            // Taken before the drawing, so the time spent smoothing counts towards the step: more
            // than 300 units at 40 passes, more than 452 at 2.
            const int32_t t0 = z.platform.ReadTimeStamp();
            IntroWordStep(z, t, s);
            while (TimeSince(z.platform.ReadTimeStamp(), t0) <= IntroStepUnits(s)) z.platform.DelayMs(1);
            // Looked at once a step, after the wait, so at least one step is shown even when a key
            // is already down.
            if (z.platform.keyboard.AnyKeyDown()) {
                IntroEnding(z);
                return;
            }
        }
    }
    IntroEnding(z);
}

}  // namespace zulan
