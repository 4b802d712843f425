/*
 * Checks how a request, either a plain file name or member|archive, becomes an open file with a
 * first position and a size, and which error comes back when it cannot. BuildArchive makes the
 * archive bytes from a plan, OpenResource walks them, and ReadResource reads at the returned
 * position to show that it really points at the member's data. Two parameterised suites cover
 * intact and damaged chains; the later tests cover the search order of Places and files held in
 * memory. Positions count from 1, so a positive result is a position and a negative one an error.
 */
#include "files/archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/gfx_files.h"
#include "files/line_reader.h"
#include "files/memory_files.h"
#include "files/safe_file.h"

namespace zulan {
namespace {

using gfxtest::ArchivePlan;
using gfxtest::BuildArchive;
using gfxtest::MemberPlan;
using test::ScratchDir;

// Takes the position and size that OpenResource gave, so call it only after checking that the open
// succeeded. The result shrinks to the number of bytes actually read, so a short read shows up as
// a shorter string and not as trailing zero bytes.
std::string ReadResource(ResourceFile& file, int32_t first, int32_t size) {
    std::string bytes(static_cast<size_t>(size), '\0');
    bytes.resize(file.ReadAt(first, bytes.data(), bytes.size()));
    return bytes;
}

TEST(OpenResource, PlainFileStartsAtPositionOneWithItsLength) {
    ScratchDir dir;
    std::string path = dir.Write("ready.pcx", "0123456789");
    ResourceFile file;
    // Starts at a value no file can have, so the check below proves that the call wrote the size.
    int32_t size = -1;
    ASSERT_EQ(OpenResource(CurrentDirectory(), path, file, size), 1);
    EXPECT_EQ(size, 10);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(ReadResource(file, 1, size), "0123456789");
}

TEST(OpenResource, MissingPlainFileOrArchiveLeavesNothingOpen) {
    ScratchDir dir;
    // The same object serves all three requests, so a failed open must also leave it fit for the
    // next one.
    ResourceFile file;
    int32_t size = 0;
    EXPECT_EQ(OpenResource(CurrentDirectory(), dir.File("nothing.pcx"), file, size), ResourceMissing);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(OpenResource(CurrentDirectory(), "help0.pcx|" + dir.File("nothing.dat"), file, size), ResourceMissing);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(OpenResource(CurrentDirectory(), "", file, size), ResourceMissing);
}

// One archive with the cases of the chain: a 40-byte block after the header, a member with an
// extra field, and a last member.
struct ArchiveWalkCase {
    const char* label;
    // Bit 1 (value 2) announces the 40-byte block after the header. The case 0xFFFD sets every bit
    // but that one, to show that the others do not move the first member.
    uint16_t archiveFlags;
    std::string request;  // before the "|"
    int32_t expected;     // ResourceError, or 0 when the member's data are expected
    std::string data;
};

// One test per request, all against the same four members; only the header flags and the requested
// name vary.
class ArchiveWalk : public ::testing::TestWithParam<ArchiveWalkCase> {};

TEST_P(ArchiveWalk, FindsTheMemberOrSaysWhy) {
    const ArchiveWalkCase& c = GetParam();
    ArchivePlan plan;
    plan.flags = c.archiveFlags;
    // The order matters: HELP0.PCX is reached only by stepping over the first member, and
    // WORMZ.PCX only by stepping over LENZ.DAT with its extra field. That step is 19 header bytes,
    // 1 length byte, 5 extra bytes and 4 data bytes, 29 in all; leaving out the extra part would
    // land inside the member.
    plan.members = {{"ZULNLNG.00", "[info]\r\n"},
                    {"HELP0.PCX", "help picture"},
                    {"LENZ.DAT", "lens", 1, "12345"},
                    {"WORMZ.PCX", "the last one"}};
    ScratchDir dir;
    std::string archive = dir.Write("zulan.dat", BuildArchive(plan));
    ResourceFile file;
    int32_t size = -1;
    int32_t first = OpenResource(CurrentDirectory(), c.request + "|" + archive, file, size);
    // The error codes are negative, so the sign alone tells a refusal from the 0 that stands for
    // success in the table. A refused request must also leave the file closed, even though the
    // archive itself was there to open.
    if (c.expected < 0) {
        EXPECT_EQ(first, c.expected);
        EXPECT_FALSE(file.IsOpen());
        return;
    }
    // Fatal on purpose: with an error code in place of a position, the read below would mean
    // nothing.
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
    // The third value sets the flag for an extra field and the fourth is its content. The reported
    // size must stay at the 4 bytes of DATA, without the 5 extra ones.
    plan.members = {{"LENZ.DAT", "DATA", 1, "abcde"}};
    ScratchDir dir;
    std::string archive = dir.Write("zulan.dat", BuildArchive(plan));
    ResourceFile file;
    int32_t size = 0;
    // 8 header bytes, 19 member header bytes, the length byte and 5 extra bytes, from position 1.
    EXPECT_EQ(OpenResource(CurrentDirectory(), "lenz.dat|" + archive, file, size), 1 + 8 + 19 + 1 + 5);
    EXPECT_EQ(size, 4);
}

TEST(OpenResource, BlockAfterHeaderIsSkippedBeforeTheFirstMember) {
    ArchivePlan plan;
    plan.flags = 2;
    plan.members = {{"A", "x"}};
    ScratchDir dir;
    std::string archive = dir.Write("zulan.dat", BuildArchive(plan));
    ResourceFile file;
    int32_t size = 0;
    // The sum is 68: position 1, then 8 header bytes, the 40-byte block and the 19-byte member
    // header. Without the skip the first member would be looked for at position 9, inside the
    // block.
    EXPECT_EQ(OpenResource(CurrentDirectory(), "a|" + archive, file, size), 1 + 8 + 40 + 19);
}

struct BadArchiveCase {
    const char* label;
    std::string bytes;
    int32_t expected;
};

// Each case is a whole archive image and the error it must give when HELP0.PCX is asked for.
class BadArchive : public ::testing::TestWithParam<BadArchiveCase> {};

TEST_P(BadArchive, GivesItsErrorAndClosesTheFile) {
    ScratchDir dir;
    std::string archive = dir.Write("zulan.dat", GetParam().bytes);
    ResourceFile file;
    // A recognisable value that must survive: a failed open leaves the caller's size as it was.
    int32_t size = 12345;
    EXPECT_EQ(OpenResource(CurrentDirectory(), "help0.pcx|" + archive, file, size), GetParam().expected);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(size, 12345);
}

// The defaults give a header that is accepted, so a case names only what it wants wrong. 31 is the
// lowest version the cases let pass, since 30 is refused as too old.
ArchivePlan WithMembers(std::vector<MemberPlan> members, int16_t version = 31, std::string magic = "QBr~") {
    ArchivePlan plan;
    plan.members = std::move(members);
    plan.version = version;
    plan.magic = std::move(magic);
    return plan;
}

// Every image differs from a good archive in one respect, so that the expected error can have only
// one cause. In the plans below, the last two values replace the member's true size in its header
// with a made-up one.
std::vector<BadArchiveCase> BadArchives() {
    MemberPlan help{"HELP0.PCX", "picture"};
    // Placed before a good HELP0.PCX in its case: the walk must stop at the negative size and
    // report damage, not step backwards or go on to the member that was asked for.
    MemberPlan negative{"CURSOR.PCX", "abc", 0, "", true, -1};
    // Claims 4 bytes where 3 follow, the smallest possible overrun.
    MemberPlan pastEnd{"CURSOR.PCX", "abc", 0, "", true, 4};
    // The data would start at position 28, and adding this size to that no longer fits in 32
    // signed bits. The end check must refuse it without being fooled by a sum that wraps round.
    MemberPlan hugeSize{"HELP0.PCX", "abc", 0, "", true, 0x7FFFFFFF};
    // The member has no data, so the file ends with its extra field. Cutting 3 bytes leaves a
    // length byte that says 6 with only 3 bytes behind it.
    std::string cutExtra = BuildArchive(WithMembers({{"HELP0.PCX", "", 1, "abcdef"}}));
    cutExtra.resize(cutExtra.size() - 3);
    std::string cutMemberHeader = BuildArchive(WithMembers({{"CURSOR.PCX", "abc"}}));
    // The name matches as far as it goes, yet a remainder shorter than a member header counts as
    // the end of the chain. The answer is therefore "no such member" and not "damaged".
    cutMemberHeader += "HELP0.PCX   ";  // 12 of the 19 bytes of a member header
    // The magic is judged before the rest of the header: an empty file is no archive, while the
    // right four bytes followed by a single version byte make a damaged one.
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

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Archives, BadArchive, ::testing::ValuesIn(BadArchives()),
                         [](const auto& test) { return std::string(test.param.label); });

TEST(OpenResource, ArchiveBesideTheExecutableWhenNotInTheCurrentDirectory) {
    ScratchDir dir;
    ArchivePlan plan;
    plan.members = {{"HELP0.PCX", "from beside"}};
    dir.Write("zulan-fallback-test.dat", BuildArchive(plan));
    ResourceFile file;
    int32_t size = 0;
    // A precondition: a file of this name in the current directory would be found first and the
    // test would prove nothing. The unusual name keeps it clear of a real zulan.dat.
    ASSERT_EQ(FileExists(CurrentDirectory(), "zulan-fallback-test.dat"), 0);
    EXPECT_EQ(OpenResource(CurrentDirectory(), "help0.pcx|zulan-fallback-test.dat", file, size), ResourceMissing);

    Places beside;
    beside.archiveDirectory = dir.Path();
    int32_t first = OpenResource(beside, "help0.pcx|zulan-fallback-test.dat", file, size);
    ASSERT_GT(first, 0);
    EXPECT_EQ(ReadResource(file, first, size), "from beside");
    // An archive found through archiveDirectory is reported with its full path, and the member in
    // capitals whatever the request's letter case.
    EXPECT_EQ(ResourcePlace(beside, "help0.pcx|zulan-fallback-test.dat"),
              dir.File("zulan-fallback-test.dat") + ": HELP0.PCX");
}

// The player's folder stands where the current directory stood: plain files and the archive are
// found there first, saves go there, and the current directory is never looked at.
TEST(Places, ThePlayersFolderHoldsTheFilesAndTheArchiveFolderOnlyTheArchive) {
    ScratchDir player, data;
    ArchivePlan mine, installed;
    mine.members = {{"HELP0.PCX", "the player's own"}};
    installed.members = {{"HELP0.PCX", "installed"}, {"LENZ.DAT", "lens"}};
    data.Write("zulan.dat", BuildArchive(installed));
    data.Write("zulan.cfg", "not the player's");
    Places places;
    places.playerDirectory = player.Path();
    places.archiveDirectory = data.Path();
    ResourceFile file;
    int32_t size = 0;

    // The player's folder has no archive yet, so the installed one answers.
    int32_t first = OpenResource(places, "help0.pcx|zulan.dat", file, size);
    ASSERT_GT(first, 0);
    EXPECT_EQ(ReadResource(file, first, size), "installed");
    EXPECT_EQ(ResourcePlace(places, "lenz.dat|zulan.dat"), data.File("zulan.dat") + ": LENZ.DAT");
    EXPECT_EQ(FileExists(places, "zulan.cfg"), 0) << "a plain file is never taken from the archive folder";

    player.Write("zulan.dat", BuildArchive(mine));
    // Now both folders have one and the player's wins. The file object still holds the installed
    // archive from the earlier request, so opening must replace what it had.
    first = OpenResource(places, "help0.pcx|zulan.dat", file, size);
    ASSERT_GT(first, 0);
    EXPECT_EQ(ReadResource(file, first, size), "the player's own");
    EXPECT_EQ(ResourcePlace(places, "help0.pcx|zulan.dat"), "zulan.dat: HELP0.PCX");
    // The first archive found settles the matter: the installed one does have LENZ.DAT, but it is
    // not tried after the player's lacks it.
    EXPECT_EQ(OpenResource(places, "lenz.dat|zulan.dat", file, size), ResourceNoMember);

    const std::string bytes = "saved";
    ASSERT_TRUE(SaveFile(places, "zulan.cfg", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(test::ReadBytes(player.File("zulan.cfg")), "saved");
    EXPECT_EQ(FileExists(places, "zulan.cfg"), 1);
    EXPECT_EQ(FileExists(CurrentDirectory(), "zulan.cfg"), 0);
    // A name that is already a path is taken as it is.
    EXPECT_EQ(places.PathOf(data.File("zulan.cfg")), data.File("zulan.cfg"));
    EXPECT_EQ(FileExists(places, data.File("zulan.cfg")), 1);
}

// A directory exists too, but it is not something to read a resource from, so it counts as absent,
// like the empty name.
TEST(FileExists, OnlyForANamedRegularFile) {
    ScratchDir dir;
    std::string path = dir.Write("zulan.cfg", "x");
    EXPECT_EQ(FileExists(CurrentDirectory(), path), 1);
    EXPECT_EQ(FileExists(CurrentDirectory(), dir.File("zulan.hi")), 0);
    EXPECT_EQ(FileExists(CurrentDirectory(), dir.Path()), 0);
    EXPECT_EQ(FileExists(CurrentDirectory(), ""), 0);
}

// Only the blank counts as a space: tabs stay, and so do blanks inside a name. A text of nothing
// but blanks must come out empty, although it has no other character to cut at.
TEST(TrimSpaces, RemovesOnlyLeadingAndTrailingSpaces) {
    EXPECT_EQ(TrimSpaces("  HELP0.PCX    "), "HELP0.PCX");
    EXPECT_EQ(TrimSpaces("A B"), "A B");
    EXPECT_EQ(TrimSpaces("\tA\t"), "\tA\t");
    EXPECT_EQ(TrimSpaces("     "), "");
    EXPECT_EQ(TrimSpaces(""), "");
}

// A memory file stands in for the disk under its name: every request gives what the same bytes
// give as a file, the disk is not touched, and a safe save changes the bytes held.
TEST(MemoryFiles, StandInForTheDiskUnderTheirName) {
    ScratchDir dir;
    ArchivePlan plan;
    // BAD claims 99 bytes but has 1, so the comparison below covers a damaged member as well as a
    // missing one.
    plan.members = {{"ZULNLNG.00", "a\r\nbc\r\n"}, {"HELP0.PCX", "help picture"}, {"BAD", "x", 0, "", true, 99}};
    const std::string archive = BuildArchive(plan);
    const std::string onDisk = dir.Write("disk.dat", archive);
    const std::string inMemory = dir.File("memory.dat");
    MemoryFiles memory;
    Places places;
    // Places keeps a pointer, so the memory files must outlive it; declaring them first ensures
    // that.
    places.memory = &memory;
    memory.Set(inMemory, archive);
    for (const char* request : {"help0.pcx", "zulnlng.00", "missing", "bad"}) {
        SCOPED_TRACE(request);
        ResourceFile a, b;
        int32_t sizeA = -1, sizeB = -1;
        const int32_t firstA = OpenResource(places, std::string(request) + "|" + onDisk, a, sizeA);
        const int32_t firstB = OpenResource(places, std::string(request) + "|" + inMemory, b, sizeB);
        EXPECT_EQ(firstB, firstA);
        // Both opens failed alike, so there is no data to compare.
        if (firstA < 0) continue;
        EXPECT_EQ(sizeB, sizeA);
        EXPECT_EQ(ReadResource(b, firstB, sizeB), ReadResource(a, firstA, sizeA));
    }
    LineReader reader;
    std::string text;
    // Line reading goes through the same lookup, so it must find the member in memory as well.
    ASSERT_TRUE(OpenLines(places, "zulnlng.00|" + inMemory, reader));
    EXPECT_EQ(ReadNextLine(text, reader), LineRead);
    EXPECT_EQ(text, "a");
    CloseLines(reader);

    EXPECT_EQ(FileExists(places, inMemory), 1);
    EXPECT_EQ(FileExists(CurrentDirectory(), inMemory), 0) << "other places do not see them";
    EXPECT_FALSE(std::filesystem::exists(inMemory));
    const std::string replaced = "new bytes";
    ASSERT_TRUE(SaveFile(places, inMemory, reinterpret_cast<const uint8_t*>(replaced.data()), replaced.size()));
    // The entry set above is still there under the same name, now holding the saved bytes in place
    // of the whole archive.
    EXPECT_EQ(std::string(memory.Find(inMemory)->begin(), memory.Find(inMemory)->end()), replaced);
    EXPECT_FALSE(std::filesystem::exists(inMemory));
    memory.Remove(inMemory);
    EXPECT_EQ(FileExists(places, inMemory), 0);

    // Kept only in memory, the disk is not consulted for reading nor written by a save.
    memory.KeepOnlyInMemory(true);
    // disk.dat is still on the disk and was opened a moment ago; only the new mode hides it.
    EXPECT_EQ(FileExists(places, onDisk), 0);
    ASSERT_TRUE(SaveFile(places, dir.File("new.cfg"), reinterpret_cast<const uint8_t*>(replaced.data()),
                         replaced.size()));
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.cfg")));
    // Saving under a name not held before adds an entry, so a later read can find what was saved.
    EXPECT_NE(memory.Find(dir.File("new.cfg")), nullptr);
}

}  // namespace
}  // namespace zulan
