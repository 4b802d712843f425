// The menu's picture: the water and the stars behind, the title, the boxes and switches of the
// settings menus, the fan of items and the pointer.
#include <string>
#include <string_view>

#include "services/ripple.h"
#include "gfx/blits.h"
#include "gfx/font.h"
#include "gfx/page.h"
#include "gfx/stars.h"
#include "shell/language.h"
#include "shell/line_wipe.h"
#include "shell/main_menu.h"
#include "version.h"
#include "shell/zulan.h"

namespace zulan {

namespace {

constexpr uint8_t Plain = TextStyle::Shaded;
constexpr uint8_t TextColour = 238;
constexpr uint8_t TitleColour = 201;
constexpr uint8_t ItemColour = 182;
constexpr uint8_t SelectedColour = 219;
constexpr int16_t WipeShrink = 5;
// 120 stars around the centre, moving every frame.
constexpr StarSettings MenuStars{120, 160, 100, 0};
// The four characters a title or a jump item starts with are not shown.
constexpr size_t HiddenPrefix = 4;

// Text of four characters or fewer gives an empty view; "^j03Keys" gives "Keys". The view points
// into the caller's string, so it must be drawn before that string is refilled.
std::string_view Shown(std::string_view text) { return text.size() > HiddenPrefix ? text.substr(HiddenPrefix) : ""; }

// Box i stands for item i + 1 of the menu, so the boxes follow the order RunAction uses.
void DrawBoxes(Zulan& z, MenuState& m) {
    const ClipRect& clip = z.gfx.clip;
    uint8_t* work = z.WorkPage.data();
    const int16_t firstItem = static_cast<int16_t>(z.shared.MenuLineEnd.at(static_cast<size_t>(m.CurrentMenu)) + 1);
    const bool keyMenu = m.CurrentMenu == 3 || m.CurrentMenu == 4;
    for (int i = 0; i < 6; ++i) {
        // Boxes fill three columns of two, downwards first: box 0 is at (10, 160), box 1 at (10,
        // 174), box 2 at (110, 160) and box 5 at (210, 174).
        const auto x1 = static_cast<int16_t>(10 + 100 * (i / 2));
        const auto y1 = static_cast<int16_t>(160 + 14 * (i % 2));
        // Each box takes its own nine-step ramp from SwitchToGraphics, where a lower entry is
        // brighter. Box 0 uses 193 when selected and 197 otherwise; box 5 uses 238 or 242.
        const auto colour = static_cast<uint8_t>((m.Selection == firstItem + i ? 193 : 197) + 9 * i);
        DrawBox(clip, work, x1, y1, static_cast<int16_t>(x1 + 90), static_cast<int16_t>(y1 + 14), colour, colour);
        if (keyMenu) {
            // The same layout as AssignControlKey writes: menu 3 reads keys 0..5, menu 4 reads
            // 6..11. Key numbers count from 1 and their names from 0.
            const int16_t key = z.game.settings.keys[static_cast<size_t>(6 * (m.CurrentMenu - 3) + i)];
            z.platform.store.GetText(key - 1, TextSection::KeyNames, m.texts.item);
            DrawText(clip, z.gfx.font, work, m.texts.item,
                     static_cast<int16_t>(x1 + 4), static_cast<int16_t>(y1 + 4), TextColour,
                     TextStyle::Shaded | TextStyle::Bold);
        }
    }
}

// The texts sit inside the first two boxes, at x 20 and 4 pixels below their tops, so the boxes
// have to be drawn first.
void DrawSwitches(Zulan& z, MenuState& m) {
    const ClipRect& clip = z.gfx.clip;
    uint8_t* work = z.WorkPage.data();
    const uint16_t options = z.game.settings.options;
    const auto& onOff = z.shared.MiscText;
    if (m.CurrentMenu == 5) {
        // A bit picks text 0 when clear and text 1 when set: options of 5 show text 1 here and
        // text 0 on the next line.
        DrawText(clip, z.gfx.font, work, onOff[options & 1], 20, 164, TextColour, Plain);
        DrawText(clip, z.gfx.font, work, onOff[(options >> 1) & 1], 20, 178, TextColour, Plain);
    } else if (m.CurrentMenu == 6) {
        z.platform.store.GetText(z.game.settings.language, TextSection::LanguageNames, m.texts.item);
        DrawText(clip, z.gfx.font, work, m.texts.item, 20, 164, TextColour, Plain);
        DrawText(clip, z.gfx.font, work, onOff[(options >> 2) & 1], 20, 178, TextColour, Plain);
    }
}

}  // namespace

void DrawMenuBackground(Zulan& z) {
    uint8_t* work = z.WorkPage.data();
    FillBytes(work, 0, 0);
    const auto mouseBits = static_cast<uint16_t>(z.platform.mouse.MousePresent);
    // MousePresent serves as a mask: -1 is all ones and lets the option bit through, 0 blocks it.
    if ((z.game.settings.options & mouseBits & Options::MenuRipple) != 0) RippleEffect(z, 1);
    DrawStars(z, MenuStars, 0);
    // Built on the first call only, so later frames do not join the strings again.
    static const std::string credit = std::string(MenuCreditLine) + VersionText;
    DrawText(z.gfx.clip, z.gfx.font, work, credit, 220, 192, TextColour, Plain);
}

void DrawMenuTitle(Zulan& z, MenuState& m, int16_t first) {
    // The whole title stays in m.texts.title, prefix included, because GoBack reads the parent
    // menu's number from it afterwards.
    z.platform.store.GetText(first, TextSection::MenuItems, m.texts.title);
    DrawText(z.gfx.clip, z.gfx.font, z.WorkPage.data(), Shown(m.texts.title), CentreText, 30, TitleColour, Plain);
}

void DrawMenuSettings(Zulan& z, MenuState& m) {
    if (m.CurrentMenu > 2) DrawBoxes(z, m);
    DrawSwitches(z, m);
}

void DrawMenuItems(Zulan& z, MenuState& m, int16_t first, int16_t last) {
    const ClipRect& clip = z.gfx.clip;
    uint8_t* work = z.WorkPage.data();
    const Mouse& mouse = z.platform.mouse;
    const int n = last - first;
    // MenuFrame tests a click before this runs, so the click acts on the Hover of the previous
    // frame. An item's index is at least 1, which leaves 0 free for none.
    m.Hover = 0;
    // The first item's letters lean 4 pixels right each, the next 2, the third stands upright, ...
    int16_t dx = 6;
    for (int k = 1; k <= n; ++k) {
        const auto j = static_cast<int16_t>(first + k);
        std::string& item = m.texts.item;
        z.platform.store.GetText(j, TextSection::MenuItems, item);
        const std::string_view text = item.starts_with("^j") ? Shown(item) : std::string_view(item);
        // With four items the first starts at x 92 and its letters go to 96, 100 and on, each 8
        // pixels higher; the fourth starts at 188 and leans back to 186, 184.
        int16_t x = FanColumn(k, n);
        int16_t y = FanRow;
        dx = static_cast<int16_t>(dx - 2);
        const uint8_t colour = j == m.Selection ? SelectedColour : ItemColour;
        for (size_t c = 0; c < text.size(); ++c) {
            DrawText(clip, z.gfx.font, work, text.substr(c, 1), x, y, colour, Plain);
            // Each letter is tested by itself, since a slanting item has no single rectangle. A
            // letter at x 92 answers to 89..99, and the 8 rows meet those of the next letter.
            if (mouse.MousePresent != 0 && x - 3 <= mouse.MouseX && mouse.MouseX < x + 8 && y <= mouse.MouseY &&
                mouse.MouseY < y + 8) {
                m.Hover = j;
                // The colour was picked before this test, so the highlight follows in the next
                // frame. Where two items overlap the later one wins, and a resting pointer
                // overrides the arrow keys.
                m.Selection = j;
            }
            x = static_cast<int16_t>(x + dx);
            y = static_cast<int16_t>(y - 8);
        }
    }
}

void DrawMenuOverlay(Zulan& z) {
    const Mouse& mouse = z.platform.mouse;
    uint8_t* work = z.WorkPage.data();
    if (mouse.MousePresent != 0)
        PutImage(z.gfx.clip, work, z.shared.CursorImage.data(), static_cast<int16_t>(mouse.MouseX - 5),
                 static_cast<int16_t>(mouse.MouseY - 5), 180);
    // The wipe lives in the shell state, so it carries over between frames: 12 is drawn as 7, 2
    // and -3, and then no more. Coming last, it covers the pointer too.
    int16_t& wipe = z.shell.LineWipe;
    if (wipe > 0) {
        wipe = static_cast<int16_t>(wipe - WipeShrink);
        DrawLineWipe(z.gfx.clip, work, wipe);
    }
}

}  // namespace zulan
