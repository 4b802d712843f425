/*
 * Checks how a language file in the archive becomes the game's texts: the log it prints, the text
 * sections, the ends of groups and menu lines, the font, and the failures that stop it. A test
 * edits the archive members held in memory, and Load writes them to zulan.dat before LoadLanguage
 * reads them, so every edit must come before Load. Results are read back from the image store and
 * the shared tables, and the log from the machine's printed lines.
 */
#include "shell/language.h"

#include <gtest/gtest.h>

#include "platform/game_error.h"
#include "shell/shell_files.h"
#include "support/test_machine.h"
#include "shell/zulan.h"

namespace zulan {
namespace {

using shelltest::GameData;
using shelltest::Lines;
using shelltest::MakeLanguage;

class LanguageTest : public ::testing::Test {
protected:
    // Declared first, so it is built before the other members and destroyed after them; machine
    // likewise comes before z, which is made from it.
    test::ScratchWorkingDir dir;
    GameData data;
    TestMachine machine;
    std::unique_ptr<Zulan> z = MakeZulan(machine);

    // LoadLanguage puts its texts in this store and no test here runs a whole start-up, so the
    // store is opened and laid out by hand.
    void SetUp() override {
        ImageStore& store = z->platform.store;
        store.Open();
        store.LayOutSlots();
        store.LayOutSections();
    }
    void Load() {
        data.WriteArchive("zulan.dat");
        LoadLanguage(*z);
    }
    // Runs the load expecting it to end the program; returns the exit status.
    int LoadEnds() {
        // Only ProgramExit is caught; a GameError passes through to the test, which then has to
        // catch it itself.
        try {
            Load();
        } catch (const ProgramExit& e) {
            return e.status;
        }
        // ADD_FAILURE marks the test as failed without leaving the function, so a value must still
        // be returned.
        ADD_FAILURE() << "the language load did not end the program";
        return -1;
    }
    std::string Text(int index, int section) { return z->platform.store.GetText(index, section); }
    std::vector<std::string> Log() const {
        std::vector<std::string> lines = machine.PrintedLines();
        return lines;
    }
};

TEST_F(LanguageTest, LogLinesAndTables) {
    data.members["ZULNLNG.00"] = MakeLanguage("English", "test.fnt", 12);
    Load();
    // The printed totals are one above the number of texts: 12 info messages log as 13, 6 game
    // messages as 7 and 5 menu items as 6.
    const std::vector<std::string> expected = {
        "Init language file:",           "     Using language: English", "     Using font: test.fnt",
        "     Info msgs: 13 total.",     "     Game msgs: 7 total.",     "     Menu text: 6 total.",
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(z->shared.LanguageCount, 1);
    EXPECT_EQ(Text(0, 3), "English");
    EXPECT_EQ(Text(11, 4), "Info 11");
    // Groups: 2 messages, 1, none, 3.
    EXPECT_EQ(z->shared.MessageGroupEnd[0], 1);
    // An end is the index of the group's last message, counted over all groups: 1, then 2, still 2
    // after the empty group, then 5.
    EXPECT_EQ(z->shared.MessageGroupEnd[1], 2);
    EXPECT_EQ(z->shared.MessageGroupEnd[2], 2);
    EXPECT_EQ(z->shared.MessageGroupEnd[3], 5);
    EXPECT_EQ(Text(5, 0), "Kill c");
    // Menu entries count differently from the group ends: entry l is the index where line l
    // begins, so item 3, Back, opens the second line.
    EXPECT_EQ(z->shared.MenuLineEnd[0], 0);
    EXPECT_EQ(z->shared.MenuLineEnd[1], 3);
    EXPECT_EQ(z->shared.MenuLineEnd[2], 5);
    EXPECT_EQ(Text(3, 1), "Back");
    // Key names: item k names key code k + 1, across lines.
    EXPECT_EQ(Text(0, 2), "Esc");
    EXPECT_EQ(Text(4, 2), "4");
    EXPECT_EQ(z->shared.MiscText[0], "off");
    EXPECT_EQ(z->shared.MiscText[1], "on");
    EXPECT_EQ(z->gfx.font.height, 7);
    EXPECT_EQ(z->gfx.font.widths['A'], 6);
}

TEST_F(LanguageTest, NothingIsPrintedInGraphicsMode) {
    machine.SetVideoMode(GraphicsMode);
    Load();
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Text(0, 4), "Info 0");
}

TEST_F(LanguageTest, SectionsAndKeysAreFoundInAnyCaseAndIndent) {
    data.members["ZULNLNG.00"] = Lines({"  LANGUAGE=   Suomi", "Font=test.fnt", "   [INFO]", "eka", "[Msg0]", "m",
                                        "[", "[", "[", "[MENU]", "a b", "  [keys]", "k", "[misc]", "pois", "[x]"});
    Load();
    EXPECT_EQ(Text(0, 3), "Suomi");
    EXPECT_EQ(Text(0, 4), "eka");
    EXPECT_EQ(z->shared.MessageGroupEnd[0], 0);
    // Only m is a message, so the empty groups add nothing and the last end is still index 0.
    EXPECT_EQ(z->shared.MessageGroupEnd[3], 0);
    // The line "a b" splits at its blank into two items.
    EXPECT_EQ(z->shared.MenuLineEnd[1], 2);
    // A failed entry read keeps the text read before.
    EXPECT_EQ(z->shared.MiscText[0], "pois");
    EXPECT_EQ(z->shared.MiscText[1], "pois");
}

TEST_F(LanguageTest, ASectionLineWithATrailingBlankIsNoSection) {
    data.members["ZULNLNG.00"] = Lines({"language=X", "font=test.fnt", "[info] ", "a", "[msg0]", "[menu]", "[keys]",
                                        "[misc]"});
    EXPECT_EQ(LoadEnds(), ExitFailure);
    // The log line that was going on ends, and one line says what is missing.
    const auto log = Log();
    // Asserted before the indexing, since size() - 2 would wrap round on a shorter log.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "     Info msgs:");
    EXPECT_EQ(log.back(), "zulan.dat: ZULNLNG.00: no [info] section");
}

TEST_F(LanguageTest, ABlankBeforeTheEqualsSignHidesTheKey) {
    data.members["ZULNLNG.00"] = Lines({"language=X", "font =test.fnt", "[info]", "[msg0]", "[menu]", "[keys]", "[misc]"});
    EXPECT_EQ(LoadEnds(), ExitFailure);
}

TEST_F(LanguageTest, TheFontMustComeBeforeTheInfoSection) {
    data.members["ZULNLNG.00"] = Lines({"language=X", "[info]", "a", "font=test.fnt", "[msg0]", "[menu]", "[keys]",
                                        "[misc]"});
    EXPECT_EQ(LoadEnds(), ExitFailure);
}

TEST_F(LanguageTest, NoLanguageFileEndsTheProgram) {
    data.members.erase("ZULNLNG.00");
    EXPECT_EQ(LoadEnds(), ExitFailure);
    EXPECT_EQ(z->shared.LanguageCount, 0);
    const auto log = Log();
    ASSERT_GE(log.size(), 2u);
    // No name had been read when this line was printed, so nothing follows the colon.
    EXPECT_EQ(log[log.size() - 2], "     Using language: ");
    EXPECT_EQ(log.back(), "zulan.dat: ZULNLNG.00: no such member");
}

TEST_F(LanguageTest, AMissingFontEndsTheProgram) {
    data.members.erase("TEST.FNT");
    EXPECT_EQ(LoadEnds(), ExitFailure);
    const auto log = Log();
    ASSERT_GE(log.size(), 2u);
    // This line spells the font as the language file does, while the next one gives the member's
    // name in capitals.
    EXPECT_EQ(log[log.size() - 2], "Error on loading font file test.fnt|zulan.dat");
    EXPECT_EQ(log.back(), "zulan.dat: TEST.FNT: no such member");
}

TEST_F(LanguageTest, MoreThanTenMenuLinesIsAnIndexFailure) {
    std::vector<std::string> lines = {"language=X", "font=test.fnt", "[info]", "[msg0]", "[menu]"};
    for (int i = 0; i < 11; ++i) lines.push_back("m" + std::to_string(i));
    lines.insert(lines.end(), {"[keys]", "[misc]"});
    data.members["ZULNLNG.00"] = Lines(lines);
    // LoadEnds would not do here, because this failure is a GameError and not a ProgramExit.
    try {
        Load();
        FAIL();
    } catch (const GameError& e) {
        EXPECT_EQ(e.code, ErrorCode::IndexOutOfRange);
    }
}

TEST_F(LanguageTest, ALanguageBeyondTheFilesFallsBackToTheFirst) {
    data.members["ZULNLNG.01"] = MakeLanguage("Svenska", "test.fnt");
    // Two files make languages 0 and 1, so 5 lies beyond them.
    z->game.settings.language = 5;
    Load();
    EXPECT_EQ(z->game.settings.language, 0);
    EXPECT_EQ(z->shared.LanguageCount, 2);
    const auto log = Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], "     Language 5 not found, using language 0.");
    EXPECT_EQ(log[2], "     Using language: English");
    EXPECT_EQ(Text(1, 3), "Svenska");
}

TEST_F(LanguageTest, AReloadKeepsTheNamesAndRefillsTheOtherSections) {
    data.members["ZULNLNG.01"] = MakeLanguage("Svenska", "test.fnt", 4);
    data.members["ZULNLNG.02"] = Lines({"font=test.fnt", "[info]", "[msg0]", "[menu]", "[keys]", "[misc]"});
    Load();
    EXPECT_EQ(z->shared.LanguageCount, 3);
    // A file without a name repeats the name read before it.
    EXPECT_EQ(Text(2, 3), "Svenska");

    machine.SetVideoMode(GraphicsMode);
    z->game.settings.language = 1;
    // The counts go back to zero before the reload, so the sections fill from index 0 again: info
    // then counts the second file's 4 messages.
    ResetTextCounts(*z);
    LoadLanguage(*z);
    EXPECT_EQ(z->shared.LanguageCount, 3);
    EXPECT_EQ(z->platform.store.sectionCount[3], 0) << "the names stay from start-up, uncounted";
    EXPECT_EQ(Text(0, 3), "English");
    EXPECT_EQ(z->platform.store.sectionCount[4], 4);
    EXPECT_EQ(Text(3, 4), "Info 3");
}

}  // namespace
}  // namespace zulan
