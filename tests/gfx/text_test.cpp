/*
 * Tests the text helpers: the reader of sectioned key and value files first, then replacing,
 * number formatting, path splitting and key characters. The fixture's tests share one file text,
 * written to a scratch directory and opened anew before each test. A search moves its LineReader
 * forward and does not go back, so the order of calls inside a test decides what can still be
 * found. The remaining tests stand alone and compare small inputs with exact results.
 */
#include "gfx/text.h"

#include <gtest/gtest.h>

#include "gfx/gfx_files.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

// A language file in the shape the game reads: sections, key = value lines, comments, blank
// lines and indentation.
const char* const LanguageFile =
    "; Zulan language file\r\n"
    "[Info]\r\n"
    "Language=   English\r\n"
    "   FONT=zuln.fnt\r\n"
    "\r\n"
    "[info]\r\n"
    "  Welcome to Zulan!\r\n"
    "; not an entry\r\n"
    "\r\n"
    "Second entry = with an equals sign\r\n"
    "[menu]\r\n"
    "play=Play\r\n"
    "later=found past a section header\r\n"
    "spaced = the key must touch its equals sign\r\n"
    "last line without an end";

class ReadSettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so
        // CloseLines also gets a reader whose opening failed.
        ASSERT_TRUE(OpenLines(CurrentDirectory(), dir.Write("zulnlng.00", LanguageFile), reader));
    }
    void TearDown() override { CloseLines(reader); }
    bool Section(const std::string& section) { return ReadSection(section, reader); }
    bool Setting(const std::string& key) { return ReadSettingValue(key, value, reader); }
    bool Entry() { return ReadSectionEntry(value, reader); }

    test::ScratchDir dir;
    LineReader reader;
    std::string value = "unchanged";
};

TEST_F(ReadSettingTest, KeysAreFoundByTheirLowerCasedStartAndValuesLoseLeadingSpaces) {
    EXPECT_TRUE(Setting("language"));
    EXPECT_EQ(value, "English");
    EXPECT_TRUE(Setting("font"));
    EXPECT_EQ(value, "zuln.fnt");
}

TEST_F(ReadSettingTest, SectionThenItsEntriesUntilTheNextSection) {
    EXPECT_TRUE(Setting("font"));
    // "[Info]" came before the font line; the next "[info]" comes after it.
    EXPECT_TRUE(Section("[info]"));
    std::vector<std::string> entries;
    while (Entry()) entries.push_back(value);
    // The indented line comes back without its leading spaces, the comment and blank lines are
    // passed over, and a line with an equals sign is returned whole.
    EXPECT_EQ(entries, (std::vector<std::string>{"Welcome to Zulan!", "Second entry = with an equals sign"}));
    // The section header that ended the entries has been read: the menu's keys follow.
    EXPECT_TRUE(Setting("play"));
    EXPECT_EQ(value, "Play");
}

TEST_F(ReadSettingTest, KeySearchCarriesOnPastSectionHeaders) {
    EXPECT_TRUE(Setting("later"));
    EXPECT_EQ(value, "found past a section header");
}

TEST_F(ReadSettingTest, TheLastLineCountsEvenWithoutALineEnd) {
    // [menu] holds four entries: play, later, spaced and the last line. The fifth call fails and
    // leaves the fourth value in place.
    EXPECT_TRUE(Section("[menu]"));
    EXPECT_TRUE(Entry());
    EXPECT_TRUE(Entry());
    EXPECT_TRUE(Entry());
    EXPECT_TRUE(Entry());
    EXPECT_EQ(value, "last line without an end");
    EXPECT_FALSE(Entry());
    EXPECT_EQ(value, "last line without an end");
}

TEST_F(ReadSettingTest, ASpaceBeforeTheEqualsSignHidesTheKey) { EXPECT_FALSE(Setting("spaced")); }

TEST_F(ReadSettingTest, MissingSectionOrKeyReadsToTheEnd) {
    // The failed section search has used up the file, so even the key on its third line is out of
    // reach afterwards.
    EXPECT_FALSE(Section("[keys]"));
    EXPECT_FALSE(Setting("language"));
    EXPECT_EQ(value, "unchanged");
}

TEST_F(ReadSettingTest, SectionNamesAreComparedLowerCasedWholeLines) {
    EXPECT_TRUE(Section("[info]"));
    EXPECT_TRUE(Setting("language"));  // so the first "[Info]" matched
}

TEST(ReadSetting, NothingOpenFindsNothing) {
    LineReader reader;
    std::string value = "unchanged";
    EXPECT_FALSE(ReadSettingValue("language", value, reader));
    EXPECT_FALSE(ReadSection("[info]", reader));
    EXPECT_FALSE(ReadSectionEntry(value, reader));
    EXPECT_EQ(reader.fileNumber, 0);
    EXPECT_EQ(value, "unchanged");
}

TEST(ReadSetting, OverLongLineCountsAsItsFirstCharacters) {
    test::ScratchDir dir;
    LineReader reader;
    ASSERT_TRUE(
        OpenLines(CurrentDirectory(), dir.Write("long.txt", "[info]\r\n" + std::string(700, 'x') + "\r\nshort\r\n"), reader));
    std::string value;
    EXPECT_TRUE(ReadSection("[info]", reader));
    EXPECT_TRUE(ReadSectionEntry(value, reader));
    // Of the 700 characters 510 are kept. The other 190 are dropped and do not turn up as an entry
    // of their own, since the next call already gives the short line.
    EXPECT_EQ(value, std::string(510, 'x'));
    EXPECT_TRUE(ReadSectionEntry(value, reader));
    EXPECT_EQ(value, "short");
    EXPECT_FALSE(ReadSectionEntry(value, reader));
    CloseLines(reader);
}

struct ReplaceCase {
    std::string text, find, replacement, expected;
};

TEST(ReplaceAll, EveryOccurrenceOnceAndAlwaysEnds) {
    // Rows where the replacement contains the searched text show that inserted text is not
    // searched again: "aaa" with a to aa gives six letters and then stops. An empty search text
    // changes nothing.
    const ReplaceCase cases[] = {
        {"$1 bit the dust", "$1", "Alice", "Alice bit the dust"},
        {"$1 ate $1", "$1", "Bob", "Bob ate Bob"},
        {"$1 and $2", "$1", "$1", "$1 and $2"},
        {"$1", "$1", "x$1y", "x$1y"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"no marks", "$1", "Bob", "no marks"},
        {"$1$1", "$1", "", ""},
        {"text", "", "x", "text"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.find, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.find << " / " << c.replacement;
    }
}

TEST(NumberText, DigitsWithAMinusSignAndNoSpaces) {
    EXPECT_EQ(NumberText(0), "0");
    EXPECT_EQ(NumberText(-5), "-5");
    EXPECT_EQ(NumberText(32767), "32767");
    EXPECT_EQ(NumberText(-32768), "-32768");
}

TEST(PadNumber, LeadingZerosUpToTheWidth) {
    EXPECT_EQ(PadNumber(7, 2), "07");
    EXPECT_EQ(PadNumber(123, 2), "123");
    EXPECT_EQ(PadNumber(5, 4), "0005");
    // Zeros go in front of the whole text, sign included: -5 is two characters, so width 3 adds
    // one zero before the minus.
    EXPECT_EQ(PadNumber(-5, 3), "0-5");
    EXPECT_EQ(PadNumber(5, 0), "5");
}

TEST(HexText, LastDigitsUpperCase) {
    EXPECT_EQ(HexText(0xBEEF, 4), "BEEF");
    EXPECT_EQ(HexText(0xBEEF, 2), "EF");
    EXPECT_EQ(HexText(0xBEEF, 6), "00BEEF");
    EXPECT_EQ(HexText(-1, 8), "FFFFFFFF");
    EXPECT_EQ(HexText(0x1234ABCD, 8), "1234ABCD");
    // A width of 9 is past the eight digits of a 32-bit value and yields nine blanks instead of
    // digits.
    EXPECT_EQ(HexText(0xBEEF, 9), "         ");
    EXPECT_EQ(HexText(0xBEEF, 0), "");
}

TEST(SplitPath, NameAfterTheLastBackslash) {
    std::string directory = "old";
    EXPECT_EQ(SplitPath("C:\\GAMES\\ZULAN.EXE", directory), "ZULAN.EXE");
    EXPECT_EQ(directory, "C:\\GAMES\\");
    EXPECT_EQ(SplitPath("ZULAN.EXE", directory), "ZULAN.EXE");
    EXPECT_EQ(directory, "");
    EXPECT_EQ(SplitPath("GAMES\\", directory), "");
    EXPECT_EQ(directory, "GAMES\\");
}

TEST(UnsignedWord, NegativeWordsReadAsUnsigned) {
    EXPECT_EQ(UnsignedWord(0), 0);
    EXPECT_EQ(UnsignedWord(32767), 32767);
    EXPECT_EQ(UnsignedWord(-1), 65535);
    EXPECT_EQ(UnsignedWord(-32768), 32768);
}

TEST(KeyText, TheCharacterOfTheFirstKeyDown) {
    TestMachine machine;
    Keyboard keyboard(machine);
    keyboard.ProcessScanByte(0x1E);  // A
    EXPECT_EQ(KeyText(keyboard), "a");
    keyboard.ProcessScanByte(0x2A);  // left shift
    EXPECT_EQ(KeyText(keyboard), "A");
    // Release codes are the press codes with bit 7 set: 0x1E becomes 0x9E and 0x2A becomes 0xAA.
    // With nothing down the result is one NUL character, not an empty string.
    keyboard.ProcessScanByte(0x9E);
    keyboard.ProcessScanByte(0xAA);
    EXPECT_EQ(KeyText(keyboard), std::string(1, '\0'));
}

}  // namespace
}  // namespace zulan
