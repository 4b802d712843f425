// The two language files of the built archive, loaded by the game's own language loader, and
// checked against what the menu, the message line and the key menus ask of them.
#include <gtest/gtest.h>

#include <set>

#include <filesystem>
#include <memory>

#include "data/data_files.h"
#include "game/state.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "platform/machine.h"
#include "shell/language.h"
#include "shell/shell_files.h"
#include "shell/zulan.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

using datatest::Resource;

struct LanguageFile {
    std::string name, font;
    std::vector<std::string> info;
    std::vector<std::vector<std::string>> remarks;
    std::vector<std::vector<std::string>> menus;
    std::vector<std::string> keys;
    std::string misc[2];
    std::vector<std::string> log;
};

// Runs the game's own language loader on the built archive, in a scratch directory of its own,
// as the start-up does (the log goes to the text screen), and reads back what it stored.
bool LoadBuiltLanguage(int16_t language, LanguageFile& lang, InstalledFont* font = nullptr) {
    test::ScratchWorkingDir dir;
    std::filesystem::copy_file(datatest::ArchivePath(), dir.File("zulan.dat"));
    TestMachine machine;
    std::unique_ptr<Zulan> z = MakeZulan(machine);
    ImageStore& store = z->platform.store;
    store.Open();
    store.LayOutSlots();
    store.LayOutSections();
    z->game.settings.language = language;
    try {
        LoadLanguage(*z);
    } catch (const ProgramExit&) {
        return false;
    }
    lang.log = machine.PrintedLines();
    lang.name = store.GetText(language, TextSection::LanguageNames);
    for (int i = 0; i < store.sectionCount[TextSection::InfoMessages]; ++i)
        lang.info.push_back(store.GetText(i, TextSection::InfoMessages));
    int first = 0;
    for (int g = 0; g < 4; ++g) {
        lang.remarks.emplace_back();
        for (int i = first; i <= z->shared.MessageGroupEnd[g]; ++i)
            lang.remarks.back().push_back(store.GetText(i, TextSection::GameMessages));
        first = z->shared.MessageGroupEnd[g] + 1;
    }
    for (int m = 0; m < MaxMenuLines && z->shared.MenuLineEnd[m + 1] > z->shared.MenuLineEnd[m]; ++m) {
        lang.menus.emplace_back();
        for (int i = z->shared.MenuLineEnd[m]; i < z->shared.MenuLineEnd[m + 1]; ++i)
            lang.menus.back().push_back(store.GetText(i, TextSection::MenuItems));
    }
    for (int i = 0; i < store.sectionCount[TextSection::KeyNames]; ++i)
        lang.keys.push_back(store.GetText(i, TextSection::KeyNames));
    lang.misc[0] = z->shared.MiscText[0];
    lang.misc[1] = z->shared.MiscText[1];
    if (font) *font = z->gfx.font;
    return true;
}

// The menu a title or jump item names in its third and fourth characters, or -1.
int MenuNumber(const std::string& item) {
    if (item.size() < 4 || !isdigit(static_cast<unsigned char>(item[2])) || !isdigit(static_cast<unsigned char>(item[3])))
        return -1;
    return (item[2] - '0') * 10 + (item[3] - '0');
}

bool IsJump(const std::string& item) { return item.rfind("^j", 0) == 0; }

class Languages : public ::testing::TestWithParam<int16_t> {
protected:
    void SetUp() override { ASSERT_TRUE(LoadBuiltLanguage(GetParam(), lang, &font)); }
    std::string Member() const { return GetParam() == 0 ? "zulnlng.00" : "zulnlng.01"; }
    LanguageFile lang;
    InstalledFont font;
};

TEST_P(Languages, LoadWithTheCountsTheStartUpLogShows) {
    // Both languages log the same numbers.
    const std::vector<std::string> expected = {
        "Init language file:",       "     Using language: " + lang.name, "     Using font: zulan.fnt",
        "     Info msgs: 9 total.",  "     Game msgs: 20 total.",         "     Menu text: 35 total.",
    };
    EXPECT_EQ(lang.log, expected);
    EXPECT_EQ(font.height, 7);
    // Lines end in CR LF: a line ending in a line feed alone would lose its last character.
    std::string bytes = datatest::MemberBytes(Resource(Member()));
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << i;
        }
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // Everything fits the text store's sections and the menu table.
    EXPECT_LE(lang.info.size(), 50u);
    EXPECT_LE(lang.keys.size(), 100u);
    EXPECT_LE(lang.menus.size(), 10u);
    for (const auto& menu : lang.menus) EXPECT_LE(menu.size(), 31u);
}

TEST_P(Languages, InformationMessagesNameTheWormTheyAreAbout) {
    ASSERT_GE(lang.info.size(), 8u);
    // 0..6 follow an item taken by the worm named in $1.
    for (int n = 0; n <= 6; ++n) EXPECT_NE(lang.info[n].find("$1"), std::string::npos) << n;
    // 7 comes with the length bonus, when the names may be left from an older event.
    EXPECT_EQ(lang.info[7].find('$'), std::string::npos);
}

TEST_P(Languages, RemarkGroupsFitTheMessageLine) {
    ASSERT_EQ(lang.remarks.size(), 4u);
    for (int g = 0; g < 3; ++g) EXPECT_FALSE(lang.remarks[g].empty()) << g;
    for (const auto& group : lang.remarks)
        for (std::string remark : group) {
            // Names are up to eight characters; the message line starts at x = 1.
            ReplaceAll(remark, "$1", "WWWWWWWW");
            ReplaceAll(remark, "$2", "WWWWWWWW");
            EXPECT_LE(1 + TextWidth(font, remark, TextStyle::Shaded | TextStyle::Italic), 320) << remark;
            EXPECT_LE(remark.size(), 128u) << remark;
        }
}

TEST_P(Languages, EveryMenuActionStandsAtItsPosition) {
    const std::vector<std::pair<int, int>> actions = {{0, 1}, {0, 3}, {0, 4}, {0, 5}, {2, 3}, {3, 1}, {3, 2},
                                                      {3, 3}, {3, 4}, {3, 5}, {3, 6}, {4, 1}, {4, 2}, {4, 3},
                                                      {4, 4}, {4, 5}, {4, 6}, {5, 1}, {5, 2}, {6, 1}, {6, 2}};
    ASSERT_GE(lang.menus.size(), 7u);
    for (auto [menu, position] : actions) {
        ASSERT_LT(static_cast<size_t>(position), lang.menus[menu].size()) << menu << "/" << position;
        EXPECT_FALSE(IsJump(lang.menus[menu][position])) << menu << "/" << position;
    }
    // The main menu's second item leads to the settings, and from there to the other menus.
    ASSERT_TRUE(IsJump(lang.menus[0][2]));
    std::set<int> reached = {0};
    for (int pass = 0; pass < 10; ++pass)
        for (int m : std::set<int>(reached))
            for (size_t p = 1; p < lang.menus[m].size(); ++p)
                if (IsJump(lang.menus[m][p])) reached.insert(MenuNumber(lang.menus[m][p]));
    for (int m = 0; m < static_cast<int>(lang.menus.size()); ++m) EXPECT_TRUE(reached.count(m)) << m;
    for (size_t m = 0; m < lang.menus.size(); ++m) {
        const auto& items = lang.menus[m];
        int back = MenuNumber(items[0]);
        ASSERT_GE(back, 0) << m;
        ASSERT_LT(back, static_cast<int>(lang.menus.size())) << m;
        // Esc walks back towards the main menu.
        EXPECT_TRUE(m == 0 ? back == 0 : back < static_cast<int>(m)) << m;
        for (size_t p = 1; p < items.size(); ++p) {
            if (IsJump(items[p])) {
                EXPECT_LT(MenuNumber(items[p]), static_cast<int>(lang.menus.size()));
            }
            // The letters of an item climb 8 pixels each from y = 150 and stay below the title.
            std::string shown = IsJump(items[p]) ? items[p].substr(4) : items[p];
            EXPECT_FALSE(shown.empty());
            EXPECT_GE(150 - 8 * (static_cast<int>(shown.size()) - 1), 30 + font.height) << shown;
        }
        EXPECT_LE(TextWidth(font, items[0].substr(4), TextStyle::Shaded), 318) << items[0];
    }
}

TEST_P(Languages, EveryItemsLettersStayOnTheScreen) {
    // The fan: item k of n starts at x = 32k + 100 - 10n and leans 6 - 2k pixels a letter.
    for (size_t m = 0; m < lang.menus.size(); ++m) {
        const auto& items = lang.menus[m];
        const int n = static_cast<int>(items.size()) - 1;
        for (int k = 1; k <= n; ++k) {
            const std::string shown = IsJump(items[k]) ? items[k].substr(4) : items[k];
            const int first = 32 * k + 100 - 10 * n;
            const int last = first + (6 - 2 * k) * (static_cast<int>(shown.size()) - 1);
            EXPECT_GE(std::min(first, last), 0) << shown;
            EXPECT_LE(std::max(first, last) + 8, 320) << shown;
        }
    }
}

TEST_P(Languages, EveryKeyTheKeyMenusCanShowHasAName) {
    ASSERT_GE(lang.keys.size(), 88u);
    std::vector<int> shown(DefaultKeys.begin(), DefaultKeys.end());
    for (int k = 1; k <= 86; ++k)
        if (k != 41 && (k < 59 || k > 68)) shown.push_back(k);  // what a player can assign
    for (int k : shown) {
        const std::string& name = lang.keys[k - 1];
        EXPECT_FALSE(name.empty()) << k;
        // Drawn at x1 + 4 in a box 90 pixels wide.
        EXPECT_LE(4 + TextWidth(font, name, TextStyle::Shaded | TextStyle::Bold), 89) << name;
    }
    EXPECT_EQ(lang.keys[0], "Esc");
    EXPECT_EQ(lang.keys[87], "F12");
    EXPECT_FALSE(lang.misc[0].empty());
    EXPECT_FALSE(lang.misc[1].empty());
    EXPECT_NE(lang.misc[0], lang.misc[1]);
}

TEST_P(Languages, EveryCharacterHasAGlyph) {
    std::vector<std::string> texts = {lang.name, lang.misc[0], lang.misc[1]};
    for (const auto& list : {lang.info, lang.keys}) texts.insert(texts.end(), list.begin(), list.end());
    for (const auto& group : lang.remarks) texts.insert(texts.end(), group.begin(), group.end());
    for (const auto& menu : lang.menus) texts.insert(texts.end(), menu.begin(), menu.end());
    for (const std::string& text : texts)
        for (char ch : text) {
            auto c = static_cast<uint8_t>(ch);
            if (c == ' ') continue;
            bool drawn = false;
            for (int r = 0; r < font.height; ++r) drawn = drawn || font.glyphs[c * 8 + r] != 0;
            EXPECT_TRUE(drawn) << "character " << int(c) << " in " << text;
        }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, Languages, ::testing::Values(int16_t{0}, int16_t{1}));

TEST(Languages, AreNumberedWithoutGapsAndNamedApart) {
    LanguageFile english, swedish;
    ASSERT_TRUE(LoadBuiltLanguage(0, english));
    ASSERT_TRUE(LoadBuiltLanguage(1, swedish));
    EXPECT_FALSE(english.name.empty());
    EXPECT_NE(english.name, swedish.name);
    // The start-up counts languages until a number is missing: the archive holds two.
    EXPECT_TRUE(datatest::MemberBytes(Resource("zulnlng.02")).empty());
    // Swedish is written in code page 850: its own letters are single bytes.
    std::string bytes = datatest::MemberBytes(Resource("zulnlng.01"));
    EXPECT_NE(bytes.find('\x86'), std::string::npos);  // a with ring
    EXPECT_NE(bytes.find('\x84'), std::string::npos);  // a with dots
    EXPECT_NE(bytes.find('\x94'), std::string::npos);  // o with dots
    EXPECT_EQ(bytes.find("\xC3"), std::string::npos);  // no UTF-8 left in it
    EXPECT_NE(swedish.misc[1].find('\x86'), std::string::npos);  // "on" is spelt with a ring
}

}  // namespace
}  // namespace zulan
