/*
 * Tests a finished archive against what the game can hold and use, and throws at the first thing
 * that does not fit. CheckArchive drives it: first the pictures by their decoded size, then the
 * lens table, then the language files one after another. For each language the font is found and
 * decoded first, because the texts are tested against its glyphs; the menus are tested against one
 * another. The archive is not changed, and what passes only adds lines to the report.
 */
#include "checks.h"

#include <cstdio>

#include "font.h"
#include "picture.h"

namespace zpack {

namespace {

std::string TwoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

const ArchiveMember& Need(const Archive& archive, const std::string& name) {
    const ArchiveMember* member = FindMember(archive, name);
    if (!member) Fail("the archive has no member " + name + ", which the game loads at start-up");
    return *member;
}

// The catch puts the member's name in front of the complaint, so the decoder need not know it.
Picture NeedPicture(const Archive& archive, const std::string& name) {
    try {
        return DecodePcx(Need(archive, name).data, nullptr);
    } catch (const PackError& e) {
        Fail(name + ": " + e.what());
    }
}

std::string Size(const Picture& p) { return std::to_string(p.width) + " x " + std::to_string(p.height); }

void CheckBlock(const std::string& name, const Picture& p, int limit) {
    if (p.BlockBytes() > limit)
        Fail(name + " is " + Size(p) + ": as an image block it needs " + std::to_string(p.BlockBytes()) +
             " bytes, but the game keeps it in " + std::to_string(limit));
}

// Characters of the info, key, misc, remark and menu texts need a glyph, blanks excepted. A char
// may be signed, so it is cast before it serves as an index: byte 0x84 could otherwise count as
// -124.
void CheckTexts(const std::string& what, const Language& lang, const Font& font) {
    auto check = [&](const std::string& text) {
        for (char ch : text)
            if (!font.defined[static_cast<uint8_t>(ch)] && ch != ' ')
                Fail(what + ": the font " + lang.font + " has no glyph for \"" + Cp850ToUtf8(std::string(1, ch)) +
                     "\" in \"" + Cp850ToUtf8(text) + "\"");
    };
    for (const auto& list : {lang.info, lang.keys, lang.misc})
        for (const std::string& t : list) check(t);
    for (const auto& group : lang.remarks)
        for (const std::string& t : group) check(t);
    for (const auto& menu : lang.menus)
        for (const std::string& t : menu) check(t);
}

void CheckMenus(const std::string& what, const Language& lang) {
    // Takes the number in the third and fourth characters: "^j07" gives 7. A text that is too
    // short, has no digits there or names a menu past the last gives -1. Menus count from 0, so
    // with seven of them "^j07" already fails.
    auto menuNumber = [&](const std::string& item) {
        if (item.size() < 4 || !isdigit(static_cast<unsigned char>(item[2])) ||
            !isdigit(static_cast<unsigned char>(item[3])))
            return -1;
        int n = (item[2] - '0') * 10 + (item[3] - '0');
        return n < static_cast<int>(lang.menus.size()) ? n : -1;
    };
    for (size_t m = 0; m < lang.menus.size(); ++m) {
        const auto& items = lang.menus[m];
        if (items.empty() || menuNumber(items[0]) < 0)
            Fail(what + ": the title of menu " + std::to_string(m) +
                 " must name the menu Esc returns to in its third and fourth characters");
        for (size_t p = 1; p < items.size(); ++p)
            if (items[p].rfind("^j", 0) == 0 && menuNumber(items[p]) < 0)
                Fail(what + ": menu " + std::to_string(m) + " jumps to a menu that does not exist: " + items[p]);
    }
    // Positions count the title as 0, so the first item is 1. The menu is tested before the
    // position because the second test already indexes by menu.
    for (const MenuAction& action : MenuActions) {
        if (action.menu >= static_cast<int>(lang.menus.size()) ||
            action.position >= static_cast<int>(lang.menus[action.menu].size()))
            Fail(what + ": menu " + std::to_string(action.menu) + " needs an item at position " +
                 std::to_string(action.position));
        if (lang.menus[action.menu][action.position].rfind("^j", 0) == 0)
            Fail(what + ": item " + std::to_string(action.position) + " of menu " + std::to_string(action.menu) +
                 " carries an action and cannot be a jump");
    }
    // The key menus show the name of any key a player can assign: codes 1..88 in order.
    if (lang.keys.size() < 88) Fail(what + ": [keys] names " + std::to_string(lang.keys.size()) + " keys, not 88");
    // Codes start at 1 and the list at 0: code 88 is keys[87]. Names after that are not tested.
    for (size_t k = 0; k < 88; ++k)
        if (lang.keys[k].empty()) Fail(what + ": key code " + std::to_string(k + 1) + " has an empty name");
}

}  // namespace

// Only `name` is raised to upper case, so a member must carry its stored form to be found. Of two
// members with one name the first wins, as in the game's own walk. The pointer leads into
// `archive` and lasts only while its member list is left alone; nullptr means there is no such
// member.
const ArchiveMember* FindMember(const Archive& archive, const std::string& name) {
    std::string wanted = ToUpper(name);
    for (const ArchiveMember& member : archive.members)
        if (member.name == wanted) return &member;
    return nullptr;
}

std::vector<std::string> CheckArchive(const Archive& archive) {
    std::vector<std::string> report;
    CheckBlock("cursor.pcx", NeedPicture(archive, "cursor.pcx"), 302);
    for (int i = 0; i <= 8; ++i) {
        std::string name = "stuf" + TwoDigits(i) + ".pcx";
        Picture p = NeedPicture(archive, name);
        if (p.height != 5 || (p.width != 5 && p.width != 10 && p.width != 15 && p.width != 20))
            Fail(name + " is " + Size(p) + ": an item is 5 rows high and 5, 10, 15 or 20 pixels wide");
        CheckBlock(name, p, 110);
    }
    Picture wormz = NeedPicture(archive, "wormz.pcx");
    // Tile u starts at x = 6u + 1 and is 5 wide, so the eighth, u = 7, covers columns 43 to 47 and
    // the sheet needs 48.
    if (wormz.width < 48 || wormz.height < 5 || wormz.width > 320)
        Fail("wormz.pcx is " + Size(wormz) + ": the eight tiles need at least 48 x 5 pixels, at most 320 wide");
    CheckBlock("ready.pcx", NeedPicture(archive, "ready.pcx"), 4000);
    Picture bar = NeedPicture(archive, "zuln.pcx");
    if (bar.width != 320 || bar.height < 15)
        Fail("zuln.pcx is " + Size(bar) + ": the status bar is 320 pixels wide and at least 15 rows high");
    Picture help = NeedPicture(archive, "help0.pcx");
    if (help.width != 320 || help.height != 200) Fail("help0.pcx is " + Size(help) + ", not 320 x 200");

    const Bytes& lens = Need(archive, "lenz.dat").data;
    // The length comes first because reading the second word takes four bytes. Two words and 50 x
    // 50 offsets of two bytes make 5,004 bytes; the first word is not looked at.
    if (lens.size() < 4 || GetWord(&lens[2]) != 50 || lens.size() != 4 + 2 * 2500)
        Fail("lenz.dat must hold a word, the size 50 and 2,500 offsets");
    // The block has 51 x 51 = 2,601 pixels, so 2,600 is the highest offset allowed.
    for (int k = 0; k < 2500; ++k)
        if (GetWord(&lens[4 + 2 * k]) >= 51 * 51) Fail("lenz.dat: offset " + std::to_string(k) + " points outside the 51 x 51 block");
    // How much of the square the glass moves: a figure to look at, not a rule.
    int moved = 0;
    for (int k = 0; k < 2500; ++k) moved += GetWord(&lens[4 + 2 * k]) != k;
    char share[16];
    std::snprintf(share, sizeof share, "%.1f", 100.0 * moved / (51 * 51));
    report.push_back("lenz.dat: " + std::to_string(moved) + " of the 2601 pixels of the 51 x 51 square move (" + share +
                     " %)");

    int languages = 0;
    // Languages are numbered from 00 without gaps: the first number not found ends the loop.
    while (const ArchiveMember* member = FindMember(archive, "zulnlng." + TwoDigits(languages))) {
        std::string what = ToLower(member->name);
        Language lang = ReadLanguage(member->data, what);
        const ArchiveMember* fontMember = FindMember(archive, lang.font);
        if (!fontMember) Fail(what + " names the font " + lang.font + ", which the archive does not hold");
        // Tested before decoding: 2,048 glyph bytes, 256 widths and one byte of height make 2,305.
        if (fontMember->data.size() != FontFileBytes)
            Fail(lang.font + " holds " + std::to_string(fontMember->data.size()) + " bytes, not 2,305");
        Font font = FontFromBytes(fontMember->data);
        if (font.height < 1 || font.height > 8) Fail(lang.font + ": the height is 1..8");
        CheckTexts(what, lang, font);
        CheckMenus(what, lang);
        report.push_back(what + " (" + Cp850ToUtf8(lang.name) + ", font " + lang.font + "): Info msgs: " +
                         std::to_string(lang.infoCount) + " total. Game msgs: " + std::to_string(lang.remarkCount) +
                         " total. Menu text: " + std::to_string(lang.menuCount) + " total.");
        ++languages;
    }
    if (languages == 0) Fail("the archive has no language file zulnlng.00");
    return report;
}

}  // namespace zpack
