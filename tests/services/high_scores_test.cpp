#include "services/high_scores.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace zulan {
namespace {

namespace fs = std::filesystem;

std::array<char, 8> Name(const char* text) {
    std::array<char, 8> name;
    name.fill(' ');
    std::memcpy(name.data(), text, std::min<size_t>(std::strlen(text), 8));
    return name;
}

std::string NameText(const HighScoreEntry& e) { return std::string(e.name.data(), 8); }

HighScoreEntry Row(const char* name, int32_t score, int16_t kills = 0, int16_t deaths = 0, uint16_t mark = 0) {
    HighScoreEntry e;
    e.name = Name(name);
    e.score = score;
    e.kills = kills;
    e.deaths = deaths;
    e.newMark = mark;
    return e;
}

using test::ReadByteVector;
using test::WriteBytes;

// Each test gets a directory of its own for "zulan.hi".
class HighScoreFileTest : public ::testing::Test {
protected:
    test::ScratchDir scratch;
    fs::path dir = scratch.Path();
    std::string file = scratch.File("zulan.hi");
    HighScoreTable table;
};

TEST(HighScoreTable, DefaultTable) {
    HighScoreTable table;
    DefaultHighScores(table);
    struct Case {
        int row;
        int32_t score;
        int16_t kills, deaths;
    } cases[] = {{0, 1400, 70, 28}, {1, 1300, 65, 26}, {7, 700, 35, 14}, {14, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const HighScoreEntry& e = table.rows[c.row];
        EXPECT_EQ(NameText(e), "No Name ");
        EXPECT_EQ(e.score, c.score);
        EXPECT_EQ(e.kills, c.kills);
        EXPECT_EQ(e.deaths, c.deaths);
        EXPECT_EQ(e.newMark, 0);
    }
}

TEST(HighScoreTable, EnteringOneResult) {
    // Against the default table: 1400, 1300, ... 0.
    struct Case {
        const char* what;
        int16_t score;
        int place;  // -1: does not enter
    } cases[] = {
        {"equal to row 3, above row 4, enters at row 4", 1100, 4},
        {"above the top enters at the top", 1401, 0},
        {"equal to the top goes below it", 1400, 1},
        {"between rows", 1050, 4},
        {"above the last row", 1, 14},
        {"equal to the last row does not enter", 0, -1},
        {"negative does not enter", -5, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HighScoreTable table;
        DefaultHighScores(table);
        table.rows[15] = Row("old", 9);
        const HighScoreTable before = table;
        EnterHighScore(table, 2, Name("Wormy"), c.score, 12, 34);
        if (c.place < 0) {
            for (int i = 0; i < 16; ++i) EXPECT_EQ(table.rows[i].score, before.rows[i].score) << i;
            EXPECT_EQ(NameText(table.rows[15]), NameText(before.rows[15]));
            continue;
        }
        const HighScoreEntry& e = table.rows[c.place];
        EXPECT_EQ(NameText(e), "Wormy   ");
        EXPECT_EQ(e.score, c.score);
        EXPECT_EQ(e.kills, 12);
        EXPECT_EQ(e.deaths, 34);
        EXPECT_EQ(e.newMark, 2);
        for (int i = 0; i < c.place; ++i) EXPECT_EQ(table.rows[i].score, before.rows[i].score) << i;
        for (int i = c.place + 1; i < 16; ++i) EXPECT_EQ(table.rows[i].score, before.rows[i - 1].score) << i;
        // The former last row is kept in the spare row; what that held is gone.
        EXPECT_EQ(table.rows[15].score, 0);
        EXPECT_EQ(NameText(table.rows[15]), "No Name ");
    }
}

TEST(HighScoreTable, BothPlayersInOrder) {
    struct Case {
        const char* what;
        int16_t first, second;
        int firstPlace, secondPlace;
    } cases[] = {
        {"equal scores: the first player stands above", 1250, 1250, 2, 3},
        {"the second scores higher: above the first", 1250, 1350, 3, 1},
        {"the second scores lower", 1250, 1150, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HighScoreTable table;
        DefaultHighScores(table);
        EnterHighScore(table, 1, Name("One"), c.first, 1, 2);
        EnterHighScore(table, 2, Name("Two"), c.second, 3, 4);
        SortHighScores(table);
        EXPECT_EQ(NameText(table.rows[c.firstPlace]), "One     ");
        EXPECT_EQ(table.rows[c.firstPlace].newMark, 1);
        EXPECT_EQ(NameText(table.rows[c.secondPlace]), "Two     ");
        EXPECT_EQ(table.rows[c.secondPlace].newMark, 2);
        int marked = 0;
        for (int i = 0; i < 15; ++i) marked += table.rows[i].newMark != 0;
        EXPECT_EQ(marked, 2);
        // Two rows pushed out: 100 into the spare row, 0 lost.
        EXPECT_EQ(table.rows[14].score, 200);
        EXPECT_EQ(table.rows[15].score, 100);
    }
}

TEST(HighScoreTable, ExchangeSortOnUnorderedRows) {
    HighScoreTable table;
    const int32_t scores[16] = {5, 50, 5, 700, -3, 0, 20, 20, 1, 900, 2, 3, 4, 6, 7, 1000};
    const char* names[16] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "spare"};
    for (int i = 0; i < 16; ++i) table.rows[i] = Row(names[i], scores[i]);
    SortHighScores(table);
    const int32_t sorted[16] = {1000, 900, 700, 50, 20, 20, 7, 6, 5, 5, 4, 3, 2, 1, 0, -3};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(table.rows[i].score, sorted[i]) << i;
    // The spare row takes part: its 1000 comes to the top.
    EXPECT_EQ(NameText(table.rows[0]), "spare   ");
}

TEST(HighScoreTable, ExchangeSortIsNotStable) {
    // Row 2 is exchanged past rows 0 and 1, which hold the same score; their order turns round.
    HighScoreTable table;
    table.rows[0] = Row("first", 10);
    table.rows[1] = Row("second", 10);
    table.rows[2] = Row("top", 20);
    for (int i = 3; i < 16; ++i) table.rows[i] = Row("low", 0);
    SortHighScores(table);
    EXPECT_EQ(NameText(table.rows[0]), "top     ");
    EXPECT_EQ(NameText(table.rows[1]), "second  ");
    EXPECT_EQ(NameText(table.rows[2]), "first   ");
}

TEST(HighScoreTable, SortLeavesAnOrderedTableAlone) {
    HighScoreTable table;
    DefaultHighScores(table);
    EnterHighScore(table, 1, Name("One"), 700, 1, 1);
    EnterHighScore(table, 2, Name("Two"), 700, 2, 2);
    const HighScoreTable before = table;
    SortHighScores(table);
    EXPECT_EQ(HighScoreFileImage(table), HighScoreFileImage(before));
    EXPECT_EQ(NameText(table.rows[15]), NameText(before.rows[15]));
}

// Two tabs each entered a game into the table they had loaded; the second to save takes the
// first one's rows over, by the game's own rule of insertion.
TEST(HighScoreTable, MergingKeepsBothCopiesRows) {
    HighScoreTable base;
    DefaultHighScores(base);
    struct Case {
        const char* what;
        std::vector<HighScoreEntry> oursEnters, theirsEnter;
        std::vector<std::string> top;  // ours after the merge, from the top, names only
        bool changed;
    };
    const Case cases[] = {
        {"each tab one game", {Row("Ann", 1450, 3, 1)}, {Row("Bob", 1250, 2, 2)},
         {"Ann", "No Name", "No Name", "Bob", "No Name"}, true},
        {"ours is older: theirs wins whole", {}, {Row("Bob", 2000), Row("Cid", 1500)}, {"Bob", "Cid", "No Name"}, true},
        {"theirs has nothing new", {Row("Ann", 1450)}, {}, {"Ann", "No Name"}, false},
        {"the same row in both is kept once", {Row("Ann", 1450, 3, 1)}, {Row("Ann", 1450, 3, 1)},
         {"Ann", "No Name", "No Name"}, false},
        {"an equal score stays below the row already there", {Row("Ann", 1300)}, {Row("Bob", 1300)},
         {"No Name", "No Name", "Ann", "Bob", "No Name"}, true},
    };
    for (const Case& c : cases) {
        HighScoreTable ours = base, theirs = base;
        for (const auto& r : c.oursEnters) EnterHighScore(ours, 1, r.name, static_cast<int16_t>(r.score), r.kills, r.deaths);
        for (const auto& r : c.theirsEnter) EnterHighScore(theirs, 2, r.name, static_cast<int16_t>(r.score), r.kills, r.deaths);
        EXPECT_EQ(MergeHighScores(ours, theirs), c.changed) << c.what;
        for (size_t i = 0; i < c.top.size(); ++i)
            EXPECT_EQ(NameText(ours.rows[i]), std::string(Name(c.top[i].c_str()).data(), 8)) << c.what << " row " << i;
        for (int i = 1; i < HighScoreRows; ++i) EXPECT_GE(ours.rows[i - 1].score, ours.rows[i].score) << c.what;
        // What either copy entered is there, unless fifteen better rows pushed it out.
        for (const auto* entered : {&c.oursEnters, &c.theirsEnter})
            for (const auto& r : *entered)
                EXPECT_TRUE(std::any_of(ours.rows.begin(), ours.rows.begin() + HighScoreRows, [&](const HighScoreEntry& e) {
                    return e.name == r.name && e.score == r.score;
                })) << c.what;
    }
    // Fifteen better rows: a low row of theirs falls off the end, as a low result would.
    HighScoreTable ours = base, theirs = base;
    EnterHighScore(ours, 1, Name("Ann"), 1450, 0, 0);
    EnterHighScore(theirs, 2, Name("Low"), 10, 0, 0);
    const HighScoreTable before = ours;
    EXPECT_FALSE(MergeHighScores(ours, theirs));
    EXPECT_EQ(HighScoreFileImage(ours), HighScoreFileImage(before));
}

TEST_F(HighScoreFileTest, MissingFileIsCreatedAndTheDefaultTableUsed) {
    table.rows[3] = Row("stale", 77777);
    EXPECT_EQ(LoadHighScores(CurrentDirectory(), table, file), HighScoreLoad::Foreign);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(table.rows[0].score, 1400);
    EXPECT_EQ(table.rows[3].score, 1100);
    EXPECT_EQ(table.rows[14].score, 0);
}

TEST_F(HighScoreFileTest, SaveWritesTheFileBytes) {
    DefaultHighScores(table);
    table.rows[0] = Row("Zed", 0x01020304, -2, 0x0506, 1);
    table.rows[14] = Row("Neg", -1, 7, 8, 2);
    table.rows[15] = Row("spare", 99999);
    ASSERT_TRUE(SaveHighScores(CurrentDirectory(), table, file));
    const auto bytes = ReadByteVector(file);
    ASSERT_EQ(bytes.size(), 279u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), "zulnscore");
    const std::vector<uint8_t> first(bytes.begin() + 9, bytes.begin() + 27);
    const std::vector<uint8_t> expected = {'Z', 'e', 'd', ' ', ' ', ' ', ' ', ' ', 0x04, 0x03, 0x02, 0x01,
                                           0xFE, 0xFF, 0x06, 0x05, 0x01, 0x00};
    EXPECT_EQ(first, expected);
    const std::vector<uint8_t> last(bytes.begin() + 9 + 14 * 18, bytes.end());
    const std::vector<uint8_t> expectedLast = {'N', 'e', 'g', ' ', ' ', ' ', ' ', ' ', 0xFF, 0xFF, 0xFF, 0xFF,
                                               7,   0,   8,   0,   2,   0};
    EXPECT_EQ(last, expectedLast);
    // Row 1 of the default table: "No Name ", 1300, 65, 26.
    const std::vector<uint8_t> second(bytes.begin() + 27, bytes.begin() + 45);
    const std::vector<uint8_t> expectedSecond = {'N', 'o', ' ', 'N', 'a', 'm', 'e', ' ', 0x14, 0x05, 0, 0,
                                                 65,  0,   26,  0,   0,   0};
    EXPECT_EQ(second, expectedSecond);
    // Nothing is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(HighScoreFileTest, SavedTableLoadsBack) {
    DefaultHighScores(table);
    EnterHighScore(table, 1, Name("Anna"), 1234, 5, 6);
    ASSERT_TRUE(SaveHighScores(CurrentDirectory(), table, file));
    HighScoreTable loaded;
    ASSERT_EQ(LoadHighScores(CurrentDirectory(), loaded, file), HighScoreLoad::Ours);
    EXPECT_EQ(HighScoreFileImage(loaded), HighScoreFileImage(table));
    // The marks stay in the file; the screen clears them after loading.
    EXPECT_EQ(loaded.rows[2].newMark, 1);
}

TEST_F(HighScoreFileTest, ForeignHeaderGivesTheDefaultTableAndLeavesTheFile) {
    std::vector<uint8_t> foreign(279, 'x');
    std::memcpy(foreign.data(), "zulnscorE", 9);
    WriteBytes(file, foreign);
    EXPECT_EQ(LoadHighScores(CurrentDirectory(), table, file), HighScoreLoad::Foreign);
    EXPECT_EQ(table.rows[0].score, 1400);
    EXPECT_EQ(ReadByteVector(file), foreign);
}

TEST_F(HighScoreFileTest, UnorderedFileIsPutInOrder) {
    // A table written in another order by someone else comes back in descending order.
    HighScoreTable written;
    const int32_t scores[15] = {3, 900, -7, 45, 45, 0, 1200, 8, 77, 2, 600, 5, 19, 300, 1};
    for (int i = 0; i < 15; ++i) written.rows[i] = Row("row", scores[i], static_cast<int16_t>(i));
    const auto image = HighScoreFileImage(written);
    WriteBytes(file, std::vector<uint8_t>(image.begin(), image.end()));
    ASSERT_EQ(LoadHighScores(CurrentDirectory(), table, file), HighScoreLoad::Ours);
    SortHighScores(table);
    // The spare row (0 here) takes part, so it rises above the -7 of the file.
    const int32_t sorted[16] = {1200, 900, 600, 300, 77, 45, 45, 19, 8, 5, 3, 2, 1, 0, 0, -7};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(table.rows[i].score, sorted[i]) << i;
    // The rows travel whole: the kills written beside each score are still beside it.
    EXPECT_EQ(table.rows[0].kills, 6);
    EXPECT_EQ(table.rows[13].kills, 5);
    EXPECT_EQ(table.rows[15].kills, 2);
}

TEST_F(HighScoreFileTest, ShortFiles) {
    HighScoreTable saved;
    DefaultHighScores(saved);
    for (int i = 0; i < 15; ++i) saved.rows[i].score = 5000 - i;
    const auto image = HighScoreFileImage(saved);

    // The header alone, or cut inside: a header cut short is not the header.
    WriteBytes(file, std::vector<uint8_t>(image.begin(), image.begin() + 8));
    EXPECT_EQ(LoadHighScores(CurrentDirectory(), table, file), HighScoreLoad::Foreign);
    EXPECT_EQ(table.rows[0].score, 1400);

    // Header, two rows and a name: rows from the cut on keep what they held in memory.
    for (int i = 0; i < 16; ++i) table.rows[i] = Row("mem", 10 + i);
    WriteBytes(file, std::vector<uint8_t>(image.begin(), image.begin() + 9 + 2 * 18 + 8));
    EXPECT_EQ(LoadHighScores(CurrentDirectory(), table, file), HighScoreLoad::Ours);
    EXPECT_EQ(table.rows[0].score, 5000);
    EXPECT_EQ(table.rows[1].score, 4999);
    EXPECT_EQ(NameText(table.rows[2]), "No Name ");  // the name made it, the score did not
    EXPECT_EQ(table.rows[2].score, 12);
    EXPECT_EQ(NameText(table.rows[3]), "mem     ");
    EXPECT_EQ(table.rows[3].score, 13);
}

TEST_F(HighScoreFileTest, LongerFileWithTheHeaderIsAccepted) {
    HighScoreTable saved;
    DefaultHighScores(saved);
    saved.rows[0].score = 4242;
    const auto image = HighScoreFileImage(saved);
    std::vector<uint8_t> bytes(image.begin(), image.end());
    bytes.resize(400, 0xAA);
    WriteBytes(file, bytes);
    EXPECT_EQ(LoadHighScores(CurrentDirectory(), table, file), HighScoreLoad::Ours);
    EXPECT_EQ(table.rows[0].score, 4242);
    // Saving puts the exact 279 bytes back.
    ASSERT_TRUE(SaveHighScores(CurrentDirectory(), table, file));
    EXPECT_EQ(fs::file_size(file), 279u);
}

TEST_F(HighScoreFileTest, SaveReplacesALongerFile) {
    WriteBytes(file, std::vector<uint8_t>(1000, 7));
    DefaultHighScores(table);
    ASSERT_TRUE(SaveHighScores(CurrentDirectory(), table, file));
    const auto bytes = ReadByteVector(file);
    const auto image = HighScoreFileImage(table);
    EXPECT_EQ(bytes, std::vector<uint8_t>(image.begin(), image.end()));
}

TEST_F(HighScoreFileTest, UnwritablePlaceKeepsTheGameGoing) {
    // A directory that does not exist stands for any place where the file cannot be made; the
    // table in memory stays and one line says why.
    const std::string nowhere = (dir / "missing" / "zulan.hi").string();
    EXPECT_EQ(LoadHighScores(CurrentDirectory(), table, nowhere), HighScoreLoad::Foreign);
    EXPECT_EQ(table.rows[0].score, 1400);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveHighScores(CurrentDirectory(), table, nowhere));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("zulan.hi"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(table.rows[0].score, 1400);
}

TEST_F(HighScoreFileTest, FailedSaveLeavesTheOldTable) {
    HighScoreTable old;
    DefaultHighScores(old);
    old.rows[0].score = 3333;
    ASSERT_TRUE(SaveHighScores(CurrentDirectory(), old, file));
    const auto before = ReadByteVector(file);
    // The disk fills half-way: the new table cannot be written.
    DefaultHighScores(table);
    std::string said;
    EXPECT_EQ(test::RunInChild([&] { return SaveHighScores(CurrentDirectory(), table, file) ? 0 : 1; }, said, 100), 1);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(ReadByteVector(file), before);
}

// The save at the end of a game when another game shares the folder: this game's results enter
// the table as the file holds it then, by the same rules as on the screen; the table this game
// showed is not what is written, and it is not changed either.
TEST_F(HighScoreFileTest, TheSaveEntersThisGamesResultsIntoTheTableAsTheFileHoldsItNow) {
    HighScoreTable shown;
    DefaultHighScores(shown);
    HighScoreTable other = shown;  // another game entered its two results and saved meanwhile
    EnterHighScore(other, 1, Name("Other 1"), 2000, 9, 1);
    EnterHighScore(other, 2, Name("Other 2"), 1000, 8, 2);
    GameResults ours{};
    ours[0] = PlayerResult{Name("Ours 1"), 3000, 7, 3};
    ours[1] = PlayerResult{Name("Ours 2"), 1000, 6, 4};
    HighScoreTable defaults;
    DefaultHighScores(defaults);
    auto withOurs = [&](HighScoreTable t) {
        for (int i = 0; i < HighScoreRows; ++i) t.rows[i].newMark = 0;
        EnterHighScore(t, 1, ours[0].name, ours[0].score, ours[0].kills, ours[0].deaths);
        EnterHighScore(t, 2, ours[1].name, ours[1].score, ours[1].kills, ours[1].deaths);
        return HighScoreFileImage(t);
    };
    const auto otherFile = HighScoreFileImage(other);
    struct Case {
        const char* label;
        std::function<void()> make;  // the file as it is at the save
        bool results;
        std::array<uint8_t, HighScoreFileBytes> expected;
    };
    const std::vector<Case> cases = {
        {"another game's rows stay, without their marks", [&] { WriteBytes(file, std::vector<uint8_t>(otherFile.begin(), otherFile.end())); }, true, withOurs(other)},
        {"the file as this game found it", [&] { SaveHighScores(CurrentDirectory(), shown, file); }, true, withOurs(shown)},
        {"a file that has become foreign", [&] { WriteBytes(file, "not a table"); }, true, withOurs(defaults)},
        {"a file that has gone", [&] { fs::remove(file); }, true, withOurs(defaults)},
        {"a table made from scratch where another game saved one", [&] { WriteBytes(file, std::vector<uint8_t>(otherFile.begin(), otherFile.end())); }, false, otherFile},
        {"a table made from scratch over a file still foreign", [&] { WriteBytes(file, "not a table"); }, false, HighScoreFileImage(shown)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.make();
        const HighScoreTable before = shown;
        std::string why;
        EXPECT_TRUE(SaveHighScoresSharing(CurrentDirectory(), shown, file, c.results ? &ours : nullptr, why)) << why;
        const auto bytes = ReadByteVector(file);
        EXPECT_EQ(bytes, std::vector<uint8_t>(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(HighScoreFileImage(shown), HighScoreFileImage(before)) << "the table shown stays as it was";
    }
}

}  // namespace
}  // namespace zulan
