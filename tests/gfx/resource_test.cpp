/*
 * Tests the path from a request such as "help0.pcx|zulan.dat" to the bytes or text lines behind
 * it, and the block reads and writes used for tables. Most tests build an archive in memory from
 * an ArchivePlan, write it into a ScratchDir and pass its path to OpenResource, which gives a
 * start position counted from 1, or a negative error. ReadLine goes through the same requests, but
 * keeps its state in a LineReader across an opening call, reading calls and a closing call.
 * BlockFile works in a similar way, with a handle and a position that starts at 0. The memory file
 * table and the archive fallback directory outlive a single call, so the tests that set them also
 * put them back.
 */
#include "gfx/resource.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/gfx_files.h"
#include "platform/memory_files.h"
#include "platform/safe_file.h"

namespace zulan {
namespace {

using gfxtest::ArchivePlan;
using gfxtest::BuildArchive;
using gfxtest::MemberPlan;
using test::ScratchDir;

// Call this only after a successful open: a size still at -1 would turn into a huge size_t when
// the string is made.
std::string ReadResource(ResourceFile& file, int32_t first, int32_t size) {
    std::string bytes(static_cast<size_t>(size), '\0');
    // Cutting the string to the count that ReadAt returns makes a short read show up as a shorter
    // string in the comparison, not as trailing zero bytes.
    bytes.resize(file.ReadAt(first, bytes.data(), bytes.size()));
    return bytes;
}

TEST(OpenResource, PlainFileStartsAtPositionOneWithItsLength) {
    ScratchDir dir;
    std::string path = dir.Write("ready.pcx", "0123456789");
    ResourceFile file;
    // A start value that no length can have proves that the 10 below was set by the call.
    int32_t size = -1;
    ASSERT_EQ(OpenResource(path, file, size), 1);
    EXPECT_EQ(size, 10);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(ReadResource(file, 1, size), "0123456789");
}

// The same ResourceFile is used for all three requests, so a failed open must leave it fit for the
// next one. An archive that cannot be found gives the same error as a missing plain file.
TEST(OpenResource, MissingPlainFileOrArchiveLeavesNothingOpen) {
    ScratchDir dir;
    ResourceFile file;
    int32_t size = 0;
    EXPECT_EQ(OpenResource(dir.File("nothing.pcx"), file, size), ResourceMissing);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(OpenResource("help0.pcx|" + dir.File("nothing.dat"), file, size), ResourceMissing);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(OpenResource("", file, size), ResourceMissing);
}

// One archive with the cases of the chain: a 40-byte block after the header, a member with an
// extra field, and a last member.
struct ArchiveWalkCase {
    const char* label;
    uint16_t archiveFlags;
    std::string request;  // before the "|"
    int32_t expected;     // ResourceError, or 0 when the member's data are expected
    std::string data;
};

// Each case runs against the same four members, so only the request and the archive flags differ.
class ArchiveWalk : public ::testing::TestWithParam<ArchiveWalkCase> {};

TEST_P(ArchiveWalk, FindsTheMemberOrSaysWhy) {
    const ArchiveWalkCase& c = GetParam();
    ArchivePlan plan;
    // Bit value 2 is the one that puts the 40-byte block behind the header. The case with 0xFFFD
    // sets all the other bits and expects the plain layout.
    plan.flags = c.archiveFlags;
    // The members are stored in upper case, while most requests are in lower or mixed case or
    // carry extra spaces. LENZ.DAT has flag 1 and five extra bytes, which must not appear in its
    // data and must be stepped over to reach WORMZ.PCX.
    plan.members = {{"ZULNLNG.00", "[info]\r\n"},
                    {"HELP0.PCX", "help picture"},
                    {"LENZ.DAT", "lens", 1, "12345"},
                    {"WORMZ.PCX", "the last one"}};
    ScratchDir dir;
    std::string archive = dir.Write("zulan.dat", BuildArchive(plan));
    ResourceFile file;
    int32_t size = -1;
    int32_t first = OpenResource(c.request + "|" + archive, file, size);
    // Errors are negative and positions start at 1, so the sign alone tells the two kinds of case
    // apart.
    if (c.expected < 0) {
        EXPECT_EQ(first, c.expected);
        EXPECT_FALSE(file.IsOpen());
        return;
    }
    // This has to be an ASSERT: going on after a failed open would hand the size of -1 to
    // ReadResource.
    ASSERT_GT(first, 0);
    EXPECT_EQ(size, static_cast<int32_t>(c.data.size()));
    EXPECT_EQ(ReadResource(file, first, size), c.data);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Members, ArchiveWalk,
    ::testing::Values(ArchiveWalkCase{"exact", 0, "HELP0.PCX", 0, "help picture"},
                      ArchiveWalkCase{"lower", 0, "help0.pcx", 0, "help picture"},
                      ArchiveWalkCase{"mixedTrailingSpace", 0, "Help0.Pcx ", 0, "help picture"},
                      ArchiveWalkCase{"leadingSpace", 0, "  help0.pcx", 0, "help picture"},
                      ArchiveWalkCase{"first", 0, "zulnlng.00", 0, "[info]\r\n"},
                      ArchiveWalkCase{"extraFieldSkipped", 0, "lenz.dat", 0, "lens"},
                      ArchiveWalkCase{"last", 0, "wormz.pcx", 0, "the last one"},
                      ArchiveWalkCase{"blockAfterHeader", 2, "help0.pcx", 0, "help picture"},
                      ArchiveWalkCase{"blockAfterHeaderLast", 2, "wormz.pcx", 0, "the last one"},
                      ArchiveWalkCase{"unusedFlagBits", 0xFFFD, "wormz.pcx", 0, "the last one"},
                      ArchiveWalkCase{"missing", 0, "zuln.pcx", ResourceNoMember, ""},
                      ArchiveWalkCase{"prefixIsNotAName", 0, "help0", ResourceNoMember, ""},
                      ArchiveWalkCase{"empty", 0, "", ResourceNoMember, ""}),
    [](const auto& test) { return std::string(test.param.label); });
// clang-format on

TEST(OpenResource, ExtraFieldOfFiveBytesPutsTheDataBehindIt) {
    ArchivePlan plan;
    plan.members = {{"LENZ.DAT", "DATA", 1, "abcde"}};
    ScratchDir dir;
    std::string archive = dir.Write("zulan.dat", BuildArchive(plan));
    ResourceFile file;
    int32_t size = 0;
    // 8 header bytes, 19 member header bytes, the length byte and 5 extra bytes, from position 1.
    EXPECT_EQ(OpenResource("lenz.dat|" + archive, file, size), 1 + 8 + 19 + 1 + 5);
    // The size counts the data alone. The length byte and the five extra bytes move the start to
    // 34 but are not part of the resource.
    EXPECT_EQ(size, 4);
}

// With flag 2 the data of the first member start at 1 + 8 + 40 + 19 = 68; without the block they
// would start at 28.
TEST(OpenResource, BlockAfterHeaderIsSkippedBeforeTheFirstMember) {
    ArchivePlan plan;
    plan.flags = 2;
    plan.members = {{"A", "x"}};
    ScratchDir dir;
    std::string archive = dir.Write("zulan.dat", BuildArchive(plan));
    ResourceFile file;
    int32_t size = 0;
    EXPECT_EQ(OpenResource("a|" + archive, file, size), 1 + 8 + 40 + 19);
}

struct BadArchiveCase {
    const char* label;
    std::string bytes;
    int32_t expected;
};

// For archives that are broken, too old or without the wanted member. The request is help0.pcx in
// all the cases, so a damaged CURSOR.PCX is met on the way, and a damaged HELP0.PCX is the member
// asked for.
class BadArchive : public ::testing::TestWithParam<BadArchiveCase> {};

TEST_P(BadArchive, GivesItsErrorAndClosesTheFile) {
    ScratchDir dir;
    std::string archive = dir.Write("zulan.dat", GetParam().bytes);
    ResourceFile file;
    // An arbitrary value that must survive: a failing open leaves the caller's size as it was.
    int32_t size = 12345;
    EXPECT_EQ(OpenResource("help0.pcx|" + archive, file, size), GetParam().expected);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(size, 12345);
}

// The defaults give a header that OpenResource accepts, as the case without members shows by
// getting as far as ResourceNoMember. A case therefore changes just the part it is about.
ArchivePlan WithMembers(std::vector<MemberPlan> members, int16_t version = 31, std::string magic = "QBr~") {
    ArchivePlan plan;
    plan.members = std::move(members);
    plan.version = version;
    plan.magic = std::move(magic);
    return plan;
}

std::vector<BadArchiveCase> BadArchives() {
    MemberPlan help{"HELP0.PCX", "picture"};
    // The last two values make the member header claim a size of its own instead of the length of
    // the data. A negative size would move the walk backwards, so it must end as ResourceDamaged
    // even though a good HELP0.PCX follows.
    MemberPlan negative{"CURSOR.PCX", "abc", 0, "", true, -1};
    // Claims 4 bytes where 3 are stored, so the member ends exactly one byte past the file, the
    // smallest overrun there is.
    MemberPlan pastEnd{"CURSOR.PCX", "abc", 0, "", true, 4};
    // Adding this size to the start position does not fit in an int32_t, so a bounds check that
    // adds the two could wrap and let the member through.
    MemberPlan hugeSize{"HELP0.PCX", "abc", 0, "", true, 0x7FFFFFFF};
    std::string cutExtra = BuildArchive(WithMembers({{"HELP0.PCX", "", 1, "abcdef"}}));
    // The member has no data, so the file ends with its extra field. Taking 3 bytes away leaves a
    // length byte of 6 with only 3 bytes behind it.
    cutExtra.resize(cutExtra.size() - 3);
    std::string cutMemberHeader = BuildArchive(WithMembers({{"CURSOR.PCX", "abc"}}));
    // A rest too short for a member header counts as the end of the chain, so the result is
    // ResourceNoMember and not ResourceDamaged.
    cutMemberHeader += "HELP0.PCX   ";  // 12 of the 19 bytes of a member header
    // The order of the checks shows in the expected errors. "QBr~\x1f" has the right magic but
    // only 5 of the 8 header bytes, so it is damaged, while an empty file or other text is no
    // archive at all. Version -1 counts as old, which holds only if the version is compared as a
    // signed number.
    return {
        {"version30", BuildArchive(WithMembers({help}, 30)), ResourceOldVersion},
        {"versionNegative", BuildArchive(WithMembers({help}, -1)), ResourceOldVersion},
        {"fourthMagicByte", BuildArchive(WithMembers({help}, 31, "QBr!")), ResourceNotArchive},
        {"plainFile", "just some text that is not an archive", ResourceNotArchive},
        {"emptyFile", "", ResourceNotArchive},
        {"headerCutShort", "QBr~\x1f", ResourceDamaged},
        {"negativeSize", BuildArchive(WithMembers({negative, help})), ResourceDamaged},
        {"sizePastEnd", BuildArchive(WithMembers({pastEnd})), ResourceDamaged},
        {"foundMemberPastEnd", BuildArchive(WithMembers({hugeSize})), ResourceDamaged},
        {"extraPastEnd", cutExtra, ResourceDamaged},
        {"memberHeaderCutShort", cutMemberHeader, ResourceNoMember},
        {"noMembers", BuildArchive(WithMembers({})), ResourceNoMember},
    };
}

// ValuesIn copies the cases, so the vector returned here need not live on. The labels become parts
// of test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Archives, BadArchive, ::testing::ValuesIn(BadArchives()),
                         [](const auto& test) { return std::string(test.param.label); });

TEST(OpenResource, ArchiveBesideTheExecutableWhenNotInTheCurrentDirectory) {
    ScratchDir dir;
    ArchivePlan plan;
    plan.members = {{"HELP0.PCX", "from beside"}};
    dir.Write("zulan-fallback-test.dat", BuildArchive(plan));
    ResourceFile file;
    int32_t size = 0;
    // If a file of this name lay in the current directory, it would be opened there and the
    // fallback would not be tested, so the test stops here.
    ASSERT_EQ(FileExists("zulan-fallback-test.dat"), 0);
    EXPECT_EQ(OpenResource("help0.pcx|zulan-fallback-test.dat", file, size), ResourceMissing);

    SetArchiveFallbackDirectory(dir.Path());
    int32_t first = OpenResource("help0.pcx|zulan-fallback-test.dat", file, size);
    // Put back before the ASSERT, which leaves the test on failure and would otherwise let the
    // directory leak into later tests.
    SetArchiveFallbackDirectory("");
    ASSERT_GT(first, 0);
    EXPECT_EQ(ReadResource(file, first, size), "from beside");
}

// A path that exists but is a directory gives 0, just like a missing file or an empty name.
TEST(FileExists, OnlyForANamedRegularFile) {
    ScratchDir dir;
    std::string path = dir.Write("zulan.cfg", "x");
    EXPECT_EQ(FileExists(path), 1);
    EXPECT_EQ(FileExists(dir.File("zulan.hi")), 0);
    EXPECT_EQ(FileExists(dir.Path()), 0);
    EXPECT_EQ(FileExists(""), 0);
}

// Spaces inside a name stay, and tabs are not treated as spaces. A text of spaces alone becomes
// empty.
TEST(TrimSpaces, RemovesOnlyLeadingAndTrailingSpaces) {
    EXPECT_EQ(TrimSpaces("  HELP0.PCX    "), "HELP0.PCX");
    EXPECT_EQ(TrimSpaces("A B"), "A B");
    EXPECT_EQ(TrimSpaces("\tA\t"), "\tA\t");
    EXPECT_EQ(TrimSpaces("     "), "");
    EXPECT_EQ(TrimSpaces(""), "");
}

// Every line read from a resource, with its result, until the result is no longer 0.
struct LineRead {
    std::string text;
    // 0 means that more may follow, 2 that the resource has ended, and LineTooLong that the text
    // was cut. A result of 2 can still carry text, when the last line has no line end.
    int16_t result;
    // EXPECT_EQ on two vectors of lines needs this comparison.
    bool operator==(const LineRead&) const = default;
};

// GoogleTest finds this function through the namespace of LineRead, so the two must stay together.
// Without it a failed comparison would show raw bytes.
void PrintTo(const LineRead& line, std::ostream* os) { *os << "(\"" << line.text << "\", " << line.result << ")"; }

// Takes a resource through the whole cycle: the first call opens it and yields no line, the next
// ones return a line each, and a call with -1 closes it. The same call with 0 opens or reads
// depending on the state held in the reader.
std::vector<LineRead> ReadAllLines(const std::string& name) {
    LineReader reader;
    // ReadLine takes the name from this string and later overwrites it with the lines, so it works
    // on a copy.
    std::string text = name;
    EXPECT_EQ(ReadLine(text, reader, 0), 0);
    EXPECT_NE(reader.fileNumber, 0);
    std::vector<LineRead> lines;
    // The limit keeps a reader that never reports 2 from looping forever. A test resource must
    // therefore need fewer than 100 reads.
    for (int guard = 0; guard < 100; ++guard) {
        int16_t result = ReadLine(text, reader, 0);
        // Stored before the check for 2, because the last result may come with text that belongs
        // in the list.
        lines.push_back({text, result});
        if (result == 2) break;
    }
    EXPECT_EQ(ReadLine(text, reader, -1), 0);
    EXPECT_EQ(reader.fileNumber, 0);
    EXPECT_FALSE(reader.file.IsOpen());
    return lines;
}

struct LineCase {
    const char* label;
    std::string contents;
    std::vector<LineRead> lines;
};

class ReadLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLines, AsPlainFileAndAsArchiveMember) {
    const LineCase& c = GetParam();
    ScratchDir dir;
    EXPECT_EQ(ReadAllLines(dir.Write("lines.txt", c.contents)), c.lines);
    // Inside an archive the resource ends where the member ends, not at the end of the file.
    ArchivePlan plan;
    // The second member puts further text behind the first, so a reader that runs past the end of
    // its member would return extra lines.
    plan.members = {{"ZULNLNG.00", c.contents}, {"AFTER", "next\r\nmember\r\n"}};
    EXPECT_EQ(ReadAllLines("zulnlng.00|" + dir.Write("zulan.dat", BuildArchive(plan))), c.lines);
}

std::vector<LineCase> LineCases() {
    // With 127 letters the carriage return is byte 128 and the line feed byte 129, so reading in
    // pieces of 128 bytes tears the pair apart.
    std::string long127(127, 'x');
    // 510 characters are the longest line that comes back whole. Of the 600 below, the first 510
    // are returned with LineTooLong and the other 90 are dropped, so the next call starts at the
    // following line.
    std::string long510(510, 'y');
    std::string long600(600, 'z');
    // A line feed ends a line and takes the character before it away as well, whatever it is:
    // "ab\n" gives "a". When nothing stands before it the line is just empty. Contents that end
    // with a line end give one more, empty entry with result 2.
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

// A failed opening call leaves fileNumber at 0, so the reader still counts as closed.
TEST(ReadLine, OpeningAMissingResourceFailsAndStaysClosed) {
    ScratchDir dir;
    LineReader reader;
    std::string text = dir.File("zulnlng.99");
    EXPECT_EQ(ReadLine(text, reader, 0), -1);
    EXPECT_EQ(reader.fileNumber, 0);
    EXPECT_FALSE(reader.file.IsOpen());
}

TEST(ReadLine, OpeningSetsTheEndPositionPastTheResource) {
    ArchivePlan plan;
    plan.members = {{"A", "123"}, {"B", "4567"}};
    ScratchDir dir;
    LineReader reader;
    std::string text = "b|" + dir.Write("zulan.dat", BuildArchive(plan));
    ASSERT_EQ(ReadLine(text, reader, 0), 0);
    // The data of B lie behind the file header, the header and 3 bytes of A, and B's own header:
    // position 50. The end position is 54, one past the last of the 4 bytes.
    EXPECT_EQ(reader.position, 1 + 8 + 19 + 3 + 19);
    EXPECT_EQ(reader.endPosition, reader.position + 4);
}

TEST(BlockFile, ReadsAndWritesWholeTablesAndMovesThePosition) {
    ScratchDir dir;
    // 279 bytes are a 9-byte header and 270 bytes of rows.
    std::string path = dir.Write("zulan.hi", std::string(279, '\0'));
    BlockFileHandle handle;
    int32_t position = 0;
    int32_t count = 9;
    std::string header = "zulnscore";
    // Mode 2 writes, 1 reads and 0 closes. The first call opens the file into the handle, and the
    // next one carries on at the position this one has moved to.
    EXPECT_EQ(BlockFile(2, path, handle, position, reinterpret_cast<uint8_t*>(header.data()), count), 9);
    EXPECT_EQ(position, 9);
    std::vector<uint8_t> rows(270);
    // The values wrap after 255, so row byte 256 is 0 again.
    for (int i = 0; i < 270; ++i) rows[i] = static_cast<uint8_t>(i);
    count = 270;
    EXPECT_EQ(BlockFile(2, path, handle, position, rows.data(), count), 270);
    EXPECT_EQ(BlockFile(0, path, handle, position, nullptr, count), 0);
    EXPECT_EQ(handle.file, nullptr);

    std::vector<uint8_t> back(270);
    // The position belongs to the caller and is not reset by closing, so reading from the start
    // needs it set back to 0.
    position = 0;
    count = 270;
    EXPECT_EQ(BlockFile(1, path, handle, position, back.data(), count), 270);
    EXPECT_EQ(position, 270);
    std::string all = test::ReadBytes(path);
    // The length is unchanged, so the writes replaced bytes in place and neither cut nor extended
    // the file.
    ASSERT_EQ(all.size(), 279u);
    EXPECT_EQ(all.substr(0, 9), "zulnscore");
    EXPECT_EQ(static_cast<uint8_t>(all[9 + 200]), 200);
    EXPECT_EQ(back[9], 0);  // read from offset 0: the header's bytes came first
    EXPECT_EQ(back[0], 'z');
    EXPECT_EQ(BlockFile(0, path, handle, position, nullptr, count), 0);
}

TEST(BlockFile, ShortFileReadsWhatItHas) {
    ScratchDir dir;
    std::string path = dir.Write("zulan.hi", "zuln");
    BlockFileHandle handle;
    int32_t position = 0, count = 9;
    // The spaces show which bytes the call left alone: the 5 that the file could not supply.
    std::string header(9, ' ');
    EXPECT_EQ(BlockFile(1, path, handle, position, reinterpret_cast<uint8_t*>(header.data()), count), 4);
    EXPECT_EQ(header, "zuln     ");
    // The position moves by the 9 bytes asked for, not by the 4 that were read. The return value
    // is the only sign of a short read.
    EXPECT_EQ(position, 9);
    BlockFile(0, path, handle, position, nullptr, count);
}

TEST(BlockFile, MissingFileIsNotCreated) {
    ScratchDir dir;
    BlockFileHandle handle;
    int32_t position = 0, count = 9;
    uint8_t buffer[9];
    EXPECT_EQ(BlockFile(1, dir.File("zulan.hi"), handle, position, buffer, count), BlockFileMissing);
    EXPECT_EQ(handle.file, nullptr);
    EXPECT_EQ(FileExists(dir.File("zulan.hi")), 0);
}

// A memory file stands in for the disk under its name: every request gives what the same bytes
// give as a file, the disk is not touched, and a safe save changes the bytes held.
TEST(MemoryFiles, StandInForTheDiskUnderTheirName) {
    ScratchDir dir;
    ArchivePlan plan;
    plan.members = {{"ZULNLNG.00", "a\r\nbc\r\n"}, {"HELP0.PCX", "help picture"}, {"BAD", "x", 0, "", true, 99}};
    const std::string archive = BuildArchive(plan);
    const std::string onDisk = dir.Write("disk.dat", archive);
    const std::string inMemory = dir.File("memory.dat");
    SetMemoryFile(inMemory, reinterpret_cast<const uint8_t*>(archive.data()), archive.size());
    // These cover two members that are found, a name that is not there, and a member whose header
    // claims 99 bytes but holds one.
    for (const char* request : {"help0.pcx", "zulnlng.00", "missing", "bad"}) {
        SCOPED_TRACE(request);
        ResourceFile a, b;
        int32_t sizeA = -1, sizeB = -1;
        const int32_t firstA = OpenResource(std::string(request) + "|" + onDisk, a, sizeA);
        const int32_t firstB = OpenResource(std::string(request) + "|" + inMemory, b, sizeB);
        EXPECT_EQ(firstB, firstA);
        // After an error there is no size or data to compare; the matching error codes are the
        // whole check.
        if (firstA < 0) continue;
        EXPECT_EQ(sizeB, sizeA);
        EXPECT_EQ(ReadResource(b, firstB, sizeB), ReadResource(a, firstA, sizeA));
    }
    LineReader reader;
    std::string text = "zulnlng.00|" + inMemory;
    ASSERT_EQ(ReadLine(text, reader, 0), 0);
    EXPECT_EQ(ReadLine(text, reader, 0), 0);
    EXPECT_EQ(text, "a");
    ReadLine(text, reader, -1);

    EXPECT_EQ(FileExists(inMemory), 1);
    // Asks the disk directly, whereas FileExists also knows the memory files.
    EXPECT_FALSE(std::filesystem::exists(inMemory));
    const std::string replaced = "new bytes";
    ASSERT_TRUE(WriteFileSafely(inMemory, reinterpret_cast<const uint8_t*>(replaced.data()), replaced.size()));
    EXPECT_EQ(std::string(FindMemoryFile(inMemory)->begin(), FindMemoryFile(inMemory)->end()), replaced);
    EXPECT_FALSE(std::filesystem::exists(inMemory));
    // The entry would otherwise stay for later tests. Since nothing was ever written to disk, the
    // name is gone completely afterwards.
    RemoveMemoryFile(inMemory);
    EXPECT_EQ(FileExists(inMemory), 0);
}

}  // namespace
}  // namespace zulan
