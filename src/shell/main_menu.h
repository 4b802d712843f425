#pragma once
// The screen between games: a tree of menus from the language file, drawn as fans of slanting
// letters over the stars (and the water, with a mouse), worked with the arrows, Enter or Space,
// Esc and the mouse. What an item does is fixed by its menu and its place in it.
#include <cstdint>
#include <string>

namespace zulan {

struct Zulan;

// Returns when the players start a game; the quit item and Esc in the main menu end the program.
void MainMenu(Zulan& z);

// The steps of MainMenu, for the screen itself, its tests and the benchmarks.

// What one visit to the menu keeps from frame to frame; all 0 on entry.
struct MenuState {
    int16_t CurrentMenu = 0;  // the menu's number: 0 the main menu
    int16_t Selection = 0;    // index in the menu texts of the highlighted item
    int16_t Hover = 0;        // index of the item under the pointer, 0 for none
    // Room for the texts read back every frame, so that a frame allocates nothing.
    struct {
        std::string title, item;
    } texts;
};

enum class MenuChoice { Stay, Play };

// One frame: keys and mouse, the chosen item's action, the picture.
MenuChoice MenuFrame(Zulan& z, MenuState& m);
// The menu number in the third and fourth characters of a title (Esc goes there) or of a jump
// item ("^j" and the menu it opens); 0 when they hold no number.
int16_t MenuNumber(const std::string& item);
// Where the letters of item k (1..n) of a menu of n items start on the screen.
constexpr int16_t FanColumn(int k, int n) { return static_cast<int16_t>(32 * k + 100 - 10 * n); }
constexpr int16_t FanRow = 150;

// The drawing of a frame into the work page, in its order.
// Cleared, the water (when the options and the mouse ask for it), the stars, the credit line.
void DrawMenuBackground(Zulan& z);
// The title of the menu whose first text is `first`, read into m.texts.title.
void DrawMenuTitle(Zulan& z, MenuState& m, int16_t first);
// Menus 3..6: the six boxes (with the keys' names in the key menus) and the switches.
void DrawMenuSettings(Zulan& z, MenuState& m);
// The items from `first` + 1 to `last` as the fan, and which of them the pointer is over.
void DrawMenuItems(Zulan& z, MenuState& m, int16_t first, int16_t last);
// The pointer and the shrinking wipe the intro left.
void DrawMenuOverlay(Zulan& z);

// The text the menu's corner shows before the version.
inline constexpr const char* MenuCreditLine = "Zulan team  v";

}  // namespace zulan
