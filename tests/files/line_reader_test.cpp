/*
 * Checks that a resource is split into lines in the same way whether it is a plain file or an
 * archive member. ReadAllLines opens it, collects each text with its result code until the last
 * line is reported, and closes it again; the table of cases compares the whole sequence. Two
 * further tests look at the reader's state after a failed open and at its positions inside an
 * archive.
 */
#include "files/line_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gfx/gfx_files.h"

namespace zulan {
namespace {

using gfxtest::ArchivePlan;
using gfxtest::BuildArchive;
using test::ScratchDir;

// Every line read from a resource, with its result, until the last.
struct ReadResult {
    std::string text;
    // 0 is a line with more to come and 2 is the last one; LineTooLong marks a line that was cut.
    int16_t result;
    bool operator==(const ReadResult&) const = default;
};

// gtest finds this by the argument's type, so a failed comparison shows the lines and not raw
// bytes.
void PrintTo(const ReadResult& line, std::ostream* os) { *os << "(\"" << line.text << "\", " << line.result << ")"; }

std::vector<ReadResult> ReadAllLines(const std::string& name) {
    LineReader reader;
    std::string text;
    EXPECT_TRUE(OpenLines(CurrentDirectory(), name, reader));
    EXPECT_NE(reader.fileNumber, 0);
    std::vector<ReadResult> lines;
    // The bound ends the test if the reader never reports the last line; no case has anywhere near
    // 100 lines.
    for (int guard = 0; guard < 100; ++guard) {
        int16_t result = ReadNextLine(text, reader);
        lines.push_back({text, result});
        if (result == LastLine) break;
    }
    CloseLines(reader);
    EXPECT_EQ(reader.fileNumber, 0);
    EXPECT_FALSE(reader.file.IsOpen());
    return lines;
}

struct LineCase {
    const char* label;
    std::string contents;
    std::vector<ReadResult> lines;
};

class ReadLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLines, AsPlainFileAndAsArchiveMember) {
    const LineCase& c = GetParam();
    ScratchDir dir;
    EXPECT_EQ(ReadAllLines(dir.Write("lines.txt", c.contents)), c.lines);
    // Inside an archive the resource ends where the member ends, not at the end of the file.
    ArchivePlan plan;
    // The second member follows directly, so a reader that missed the end would return "next" as a
    // further line.
    plan.members = {{"ZULNLNG.00", c.contents}, {"AFTER", "next\r\nmember\r\n"}};
    EXPECT_EQ(ReadAllLines("zulnlng.00|" + dir.Write("zulan.dat", BuildArchive(plan))), c.lines);
}

std::vector<LineCase> LineCases() {
    // With the carriage return this fills 128 bytes exactly, so the line feed falls into the next
    // piece and the pair must still be seen as one line end.
    std::string long127(127, 'x');
    // The longest line returned whole; one character more would be cut.
    std::string long510(510, 'y');
    // 90 characters over the limit. The first 510 come back, the rest is dropped up to the line
    // end, and the next call starts at "ok".
    std::string long600(600, 'z');
    // A text that ends with a line end yields one more, empty, last line, while an unfinished line
    // carries the last-line result itself. The character before a line feed is dropped whatever it
    // is, so "ab" before a lone line feed gives "a".
    return {
        {"crlfEnded", "a\r\nbc\r\n", {{"a", 0}, {"bc", 0}, {"", 2}}},
        {"lastLineWithoutEnd", "a\r\nbc", {{"a", 0}, {"bc", 2}}},
        {"empty", "", {{"", 2}}},
        {"emptyLines", "\r\n\r\nx\r\n", {{"", 0}, {"", 0}, {"x", 0}, {"", 2}}},
        {"lineFeedAloneLosesALetter", "ab\ncd\n", {{"a", 0}, {"c", 0}, {"", 2}}},
        {"bareLineFeedFirst", "\nab\r\n", {{"", 0}, {"ab", 0}, {"", 2}}},
        {"crlfSplitOverTwoPieces", long127 + "\r\n" + "end\r\n", {{long127, 0}, {"end", 0}, {"", 2}}},
        {"exactly128", std::string(128, 'q'), {{std::string(128, 'q'), 2}}},
        {"longestLine", long510 + "\r\nok\r\n", {{long510, 0}, {"ok", 0}, {"", 2}}},
        {"overLongLineIsCut", long600 + "\r\nok\r\n", {{std::string(510, 'z'), LineTooLong}, {"ok", 0}, {"", 2}}},
        {"overLongLastLine", long600, {{std::string(510, 'z'), LineTooLong}, {"", 2}}},
        {"longLastLineWithoutEnd", std::string(300, 'w'), {{std::string(300, 'w'), 2}}},
    };
}

INSTANTIATE_TEST_SUITE_P(Resources, ReadLines, ::testing::ValuesIn(LineCases()),
                         [](const auto& test) { return std::string(test.param.label); });

TEST(OpenLines, OpeningAMissingResourceFailsAndStaysClosed) {
    ScratchDir dir;
    LineReader reader;
    EXPECT_FALSE(OpenLines(CurrentDirectory(), dir.File("zulnlng.99"), reader));
    EXPECT_EQ(reader.fileNumber, 0);
    EXPECT_FALSE(reader.file.IsOpen());
}

TEST(OpenLines, OpeningSetsTheEndPositionPastTheResource) {
    ArchivePlan plan;
    plan.members = {{"A", "123"}, {"B", "4567"}};
    ScratchDir dir;
    LineReader reader;
    ASSERT_TRUE(OpenLines(CurrentDirectory(), "b|" + dir.Write("zulan.dat", BuildArchive(plan)), reader));
    // The start is position 50: the header, the whole of A with its 3 bytes, and B's own 19-byte
    // header come before it. The 4 data bytes take 50 to 53, so the end position 54 is one past
    // the last.
    EXPECT_EQ(reader.position, 1 + 8 + 19 + 3 + 19);
    EXPECT_EQ(reader.endPosition, reader.position + 4);
}

}  // namespace
}  // namespace zulan
