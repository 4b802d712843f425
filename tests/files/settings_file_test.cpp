/*
 * Checks the settings file at two levels: parsing and writing text in memory, then loading and
 * saving in a directory on disk. A table of cases feeds single texts to a fresh object and
 * compares the three values and the exact complaint on standard error. The later tests follow one
 * object through reading, setting and writing, because what a save produces depends on the text
 * read before it. They all share one small key table, so the defaults expected throughout are 3,
 * no and auto.
 */
#include "files/settings_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "files/memory_files.h"
#include "support/files.h"

namespace zulan {
namespace {

using Kind = SettingKey::Kind;
// One key of each kind. The 1 and 16 bound the number, so 16 is taken and 17 refused. The empty
// last text makes renderer be written with neither a comment nor a blank line before it.
constexpr std::array Keys{
    SettingKey{"scale", Kind::Number, "3", 1, 16, "The window's size."},
    SettingKey{"fullscreen", Kind::YesNo, "no", 0, 0, "Full screen."},
    SettingKey{"renderer", Kind::Word, "auto", 0, 0, ""},
};

// What standard error said while `body` ran.
template <typename F>
std::string StandardError(F&& body) {
    // Captures cannot be nested: body must not start one of its own, and has to return normally
    // for the capture to end.
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

struct ReadCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* label;
    std::string text;
    // The three values expected after the parse; a key the text does not set validly shows its
    // default.
    int scale;
    bool fullscreen;
    std::string renderer;
    std::string complaint;  // what standard error says, empty for nothing
};

class SettingsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsRead, KnownKeysTakeTheirValuesAndABadLineIsNamedAndSkipped) {
    const ReadCase& c = GetParam();
    SettingsFile file(Keys);
    const std::string said = StandardError([&] { file.Parse(c.text, "zulan.settings"); });
    EXPECT_EQ(file.Number("scale"), c.scale);
    EXPECT_EQ(file.YesNo("fullscreen"), c.fullscreen);
    EXPECT_EQ(file.Word("renderer"), c.renderer);
    if (c.complaint.empty())
        EXPECT_EQ(said, "");
    else
        EXPECT_EQ(said, "zulan: zulan.settings " + c.complaint + "; skipped\n");
    // Whatever was read, the file is written back as it stood.
    EXPECT_EQ(file.Text("").substr(0, c.text.size()), c.text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, SettingsRead, ::testing::Values(
    ReadCase{"empty", "", 3, false, "auto", ""},
    ReadCase{"values", "scale = 2\nfullscreen = yes\nrenderer = software\n", 2, true, "software", ""},
    ReadCase{"spacesAndTabsAndCarriageReturns", "  scale\t=\t16  \r\n\tfullscreen=yes\r\n", 16, true, "auto", ""},
    ReadCase{"commentsAndBlankLines", "# scale = 9\n\n   \n  # fullscreen = yes\nscale = 4\n", 4, false, "auto", ""},
    ReadCase{"theLastLineDecides", "scale = 2\nscale = 5\n", 5, false, "auto", ""},
    ReadCase{"unknownKeysAreKept", "player1 = computer 3\nscale = 2\n", 2, false, "auto", ""},
    ReadCase{"noEquals", "scale = 2\nfull screen\n", 2, false, "auto", "line 2 is not \"key = value\""},
    ReadCase{"noKey", " = yes\n", 3, false, "auto", "line 1 is not \"key = value\""},
    ReadCase{"numberOutOfRange", "scale = 17\n", 3, false, "auto", "line 1: scale takes a number from 1 to 16"},
    ReadCase{"numberWithText", "scale = 2x\n", 3, false, "auto", "line 1: scale takes a number from 1 to 16"},
    ReadCase{"badValueKeepsTheOneBefore", "fullscreen = yes\nfullscreen = maybe\n", 3, true, "auto",
             "line 2: fullscreen takes yes or no"},
    ReadCase{"twoWords", "renderer = open gl\n", 3, false, "auto", "line 1: renderer takes one word"},
    ReadCase{"lastLineWithoutItsEnd", "scale = 7", 7, false, "auto", ""}),
    [](const auto& test) { return std::string(test.param.label); });
// clang-format on

// A save changes only the values set: the player's comments, unknown keys and unreadable lines stay
// where they were, a key the file lacked is added under its comment.
TEST(SettingsFile, ASaveChangesOnlyTheValuesSet) {
    SettingsFile file(Keys);
    StandardError([&] { file.Parse("# mine\nplayer1 = computer 3\nscale=2\nwhat is this\n", "zulan.settings"); });
    file.SetYesNo("fullscreen", true);
    // The value is already 2, so the line keeps its own spacing, "scale=2"; setting 4 below
    // rewrites it as "scale = 4".
    file.SetNumber("scale", 2);
    // The heading is left out because text was read. Renderer was never set, yet is added with its
    // default.
    EXPECT_EQ(file.Text("# heading\n"),
              "# mine\nplayer1 = computer 3\nscale=2\nwhat is this\n"
              "\n# Full screen.\nfullscreen = yes\n"
              "renderer = auto\n");
    file.SetNumber("scale", 4);
    // The 46 characters are 7 + 21 + 10 for the first three lines and 8 of the fourth, enough to
    // show that the line after the changed one did not move.
    EXPECT_EQ(file.Text("").substr(0, 46), "# mine\nplayer1 = computer 3\nscale = 4\nwhat is ");

    SettingsFile fresh(Keys);
    EXPECT_EQ(fresh.Text("# heading\n"),
              "# heading\n\n# The window's size.\nscale = 3\n\n# Full screen.\nfullscreen = no\nrenderer = auto\n");
}

TEST(SettingsFile, LoadsAndSavesThroughThePlaces) {
    test::ScratchDir dir;
    Places places;
    places.playerDirectory = dir.Path();
    SettingsFile file(Keys);
    EXPECT_EQ(file.Load(places, "zulan.settings"), SettingsFile::Loaded::Missing);
    file.SetNumber("scale", 5);
    ASSERT_TRUE(file.Save(places, "zulan.settings", "# new\n"));
    dir.Write("zulan.settings", test::ReadBytes(dir.File("zulan.settings")) + "extra = kept\n");

    // A second object, so the 5 can only have come from the disk.
    SettingsFile again(Keys);
    EXPECT_EQ(again.Load(places, "zulan.settings"), SettingsFile::Loaded::Read);
    EXPECT_EQ(again.Number("scale"), 5);
    again.SetYesNo("fullscreen", true);
    ASSERT_TRUE(again.Save(places, "zulan.settings", "# new\n"));
    const std::string saved = test::ReadBytes(dir.File("zulan.settings"));
    // Searching backwards from position 0 can match only at the start, so this tests how the file
    // begins.
    EXPECT_EQ(saved.rfind("# new\n", 0), 0u);
    EXPECT_NE(saved.find("scale = 5\n"), std::string::npos);
    EXPECT_NE(saved.find("fullscreen = yes\n"), std::string::npos);
    EXPECT_NE(saved.find("extra = kept\n"), std::string::npos);

    // A file that is there but cannot be read is said so, and not taken for a missing one.
    std::filesystem::create_directory(dir.File("folder.settings"));
    const std::string said = StandardError([&] {
        EXPECT_EQ(again.Load(places, "folder.settings"), SettingsFile::Loaded::Unreadable);
    });
    EXPECT_NE(said.find("cannot read folder.settings: not a regular file"), std::string::npos) << said;
}

}  // namespace
}  // namespace zulan
