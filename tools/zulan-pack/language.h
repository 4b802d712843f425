#pragma once
// Language files as the game reads them: CRLF lines, "language=" and "font=" keys, the sections
// "[info]", "[msg0]" (four groups of remarks), "[menu]", "[keys]" and "[misc]". The packer reads
// them the game's way, to catch what would make the game stop or show the wrong text.
#include <string>
#include <vector>

#include "common.h"

namespace zpack {

struct Language {
    std::string name;                             // the "language" key
    std::string font;                             // the "font" key, a member name
    std::vector<std::string> info;                // section 4
    std::vector<std::vector<std::string>> remarks;  // the four groups of section 0
    std::vector<std::vector<std::string>> menus;    // one list of items per menu line
    std::vector<std::string> keys;                // names of key codes 1, 2, ...
    std::vector<std::string> misc;                // switch off, switch on
    // The counts the start-up log prints after "Info msgs:", "Game msgs:" and "Menu text:".
    int infoCount = 0, remarkCount = 0, menuCount = 0;
};

// A menu or key entry split into its items by the game's own code; fails where the game would
// stop, and where it would show a quoted text in place of the item before it.
std::vector<std::string> SplitItems(const std::string& line);

// Reads a language member (code page 850, CRLF) and checks what the game relies on.
Language ReadLanguage(const Bytes& member, const std::string& what);

// A UTF-8 source file turned into the member: code page 850 with CRLF line ends.
Bytes LanguageMember(const fs::path& source);

// (menu, position) pairs that carry an action in the main menu; each must be an item that is
// not a jump.
struct MenuAction {
    int menu;
    int position;
};
extern const std::vector<MenuAction> MenuActions;

}  // namespace zpack
