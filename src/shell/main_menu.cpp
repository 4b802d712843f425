// The menu's loop: the keys and the mouse move the highlight, Enter, Space or a click choose, and
// the chosen item jumps to another menu or runs its action.
#include "shell/main_menu.h"

#include "services/high_scores.h"
#include "services/text_entry.h"
#include "gfx/page.h"
#include "shell/help_screen.h"
#include "shell/language.h"
#include "shell/shutdown.h"
#include "shell/zulan.h"

namespace zulan {

namespace {

// Menus whose items carry actions, by their number.
namespace Menu {
constexpr int16_t Main = 0, Controls = 2, FirstPlayerKeys = 3, SecondPlayerKeys = 4, Display = 5, General = 6;
}

bool IsJump(const std::string& item) { return item.size() >= 2 && item[0] == '^' && item[1] == 'j'; }

// A mouse that was there at start-up can be switched off and on again; one that never answered
// stays off, since asking a missing driver for the pointer means nothing.
void SwitchMouse(Zulan& z) {
    Mouse& mouse = z.platform.mouse;
    if (mouse.MousePresent == 0 && !z.shell.mouseFound) return;
    mouse.MousePresent = static_cast<int16_t>(~mouse.MousePresent);
}

void AssignControlKey(Zulan& z, int16_t menu, int16_t p) {
    if (p < 1 || p > 6) return;
    const int16_t k = AssignKey(z);
    if (k != 0) z.game.settings.keys[static_cast<size_t>(6 * (menu - Menu::FirstPlayerKeys) + p - 1)] = k;
}

void NextLanguage(Zulan& z) {
    int16_t& language = z.game.settings.language;
    if (z.shared.LanguageCount <= 0) return;
    language = static_cast<int16_t>((language + 1) % z.shared.LanguageCount);
    ResetTextCounts(z);
    LoadLanguage(z);
}

void ToggleOption(Zulan& z, uint16_t bit) {
    z.game.settings.options = static_cast<uint16_t>(z.game.settings.options ^ bit);
}

// The action of item p of a menu; Play only for the first item of the main menu.
MenuChoice RunAction(Zulan& z, int16_t menu, int16_t p) {
    switch (menu) {
        case Menu::Main:
            if (p == 1) return MenuChoice::Play;
            if (p == 3) ShowHighScores(z, 0);
            if (p == 4) HelpScreen(z);
            if (p == 5) Shutdown(z);
            break;
        case Menu::Controls:
            if (p == 3) SwitchMouse(z);
            break;
        case Menu::FirstPlayerKeys:
        case Menu::SecondPlayerKeys:
            AssignControlKey(z, menu, p);
            break;
        case Menu::Display:
            if (p == 1) ToggleOption(z, Options::WaitRetrace);
            if (p == 2) ToggleOption(z, Options::MenuRipple);
            break;
        case Menu::General:
            if (p == 1) NextLanguage(z);
            if (p == 2) ToggleOption(z, Options::PlayIntro);
            break;
        default:
            break;
    }
    return MenuChoice::Stay;
}

// Esc or a right click: out of the main menu ends the program, out of another menu goes to the
// one its title names, onto the first place of that menu (the next frame moves it to the first item).
void GoBack(Zulan& z, MenuState& m, const std::string& title) {
    Keyboard& keys = z.platform.keyboard;
    if (keys.KeyEvent(Key::Escape) != KeyPressed && z.platform.mouse.MouseRightClick != 1) return;
    if (m.CurrentMenu == Menu::Main) Shutdown(z);
    m.CurrentMenu = MenuNumber(title);
    m.Selection = z.shared.MenuLineEnd.at(static_cast<size_t>(m.CurrentMenu));
}

}  // namespace

int16_t MenuNumber(const std::string& item) {
    int value = 0;
    for (size_t i = 2; i < 4 && i < item.size(); ++i) {
        const char c = item[i];
        if (c < '0' || c > '9') break;
        value = 10 * value + (c - '0');
    }
    return static_cast<int16_t>(value);
}

MenuChoice MenuFrame(Zulan& z, MenuState& m) {
    Keyboard& keys = z.platform.keyboard;
    Mouse& mouse = z.platform.mouse;
    const auto& lineEnd = z.shared.MenuLineEnd;
    mouse.PollMouse();
    // A mouse switched off is no longer polled: the clicks its last poll saw must not go on acting
    // (a right click left standing would walk the menus back frame after frame, and out).
    if (mouse.MousePresent == 0) mouse.MouseLeftClick = mouse.MouseRightClick = 0;
    if (keys.KeyEvent(Key::Right) == KeyPressed) ++m.Selection;
    if (keys.KeyEvent(Key::Left) == KeyPressed) --m.Selection;

    // The menu's title is text `first`, its items first + 1 .. last; a selection outside them (after a
    // jump or a step past either end) comes back to the nearer end.
    const int16_t first = lineEnd.at(static_cast<size_t>(m.CurrentMenu));
    const auto last = static_cast<int16_t>(lineEnd.at(static_cast<size_t>(m.CurrentMenu) + 1) - 1);
    if (m.Selection > last) m.Selection = last;
    if (m.Selection < first + 1) m.Selection = static_cast<int16_t>(first + 1);

    // Both keys are asked every frame, so that each sees its own press.
    const bool enter = keys.KeyEvent(Key::Enter) == KeyPressed;
    const bool space = keys.KeyEvent(Key::Space) == KeyPressed;
    const bool click = m.Hover > 0 && mouse.MousePresent != 0 && mouse.MouseLeftClick != 0;
    if (enter || space || click) {
        std::string& item = m.texts.item;
        z.platform.store.GetText(m.Selection, TextSection::MenuItems, item);
        if (IsJump(item)) {
            m.CurrentMenu = MenuNumber(item);
        } else if (RunAction(z, m.CurrentMenu, static_cast<int16_t>(m.Selection - first)) == MenuChoice::Play) {
            return MenuChoice::Play;
        }
    }

    // This frame still shows the menu it began with; a jump shows from the next one.
    DrawMenuBackground(z);
    DrawMenuTitle(z, m, first);
    GoBack(z, m, m.texts.title);
    DrawMenuSettings(z, m);
    DrawMenuItems(z, m, first, last);
    DrawMenuOverlay(z);
    WaitRetrace(z.machine, 1);
    PresentFrame(z.machine, z.WorkPage.data());
    return MenuChoice::Stay;
}

void MainMenu(Zulan& z) {
    FillBytes(z.SheetPage.data(), 0, 0);
    MenuState m;
    while (MenuFrame(z, m) == MenuChoice::Stay) {
    }
}

}  // namespace zulan
