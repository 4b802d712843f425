// zulan-pack as a modder uses it: list, extract, change nothing or one member, pack again; and
// archives with the optional header block and member extra fields, which the game and the
// packer both read.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

#include "data/data_files.h"

namespace zulan {
namespace {

namespace fs = std::filesystem;
using datatest::Quoted;
using datatest::RunPack;
using test::ReadBytes;
using test::ScratchDir;

// The members in chain order, walked without the game's code.
std::vector<std::pair<std::string, std::string>> WalkArchive(const std::string& bytes) {
    std::vector<std::pair<std::string, std::string>> members;
    // The first member follows an 8-byte header: the magic in bytes 0 to 3, a version word at 4
    // and a flags word at 6. With flag 2 set, a 40-byte block comes in between, so the walk starts
    // at 48 instead of 8.
    size_t at = 8 + ((datatest::Word(bytes, 6) & 2) ? 40 : 0);
    // A member header takes 19 bytes: 13 of name, 4 of size and 2 of flags. The chain has no end
    // mark or count here, so the walk stops once fewer than 19 bytes are left.
    while (at + 19 <= bytes.size()) {
        std::string name = bytes.substr(at, 13);
        // Names are padded with spaces to 13 characters. For a blank name the search gives npos,
        // and npos + 1 wraps to 0, so the whole name is erased.
        name.erase(name.find_last_not_of(' ') + 1);
        // The size is stored as two words, low word first. The high one is widened before the
        // shift, so that a word of 0x8000 or more does not reach the sign bit of an int.
        uint32_t size = datatest::Word(bytes, at + 13) | (uint32_t{datatest::Word(bytes, at + 15)} << 16);
        uint16_t flags = datatest::Word(bytes, at + 17);
        at += 19;
        // Flag 1 announces an extra field between header and data: a length byte and that many
        // bytes. For "extra" the walk moves on by 1 + 5 = 6. The cast keeps lengths above 127 from
        // turning negative where char is signed.
        if (flags & 1) at += 1 + static_cast<uint8_t>(bytes[at]);
        members.emplace_back(name, bytes.substr(at, size));
        at += size;
    }
    return members;
}

TEST(ZulanPack, ListShowsEveryMemberWithItsSize) {
    std::string output;
    ASSERT_EQ(RunPack("list " + Quoted(datatest::ArchivePath()), &output), 0) << output;
    const std::string archive = ReadBytes(datatest::ArchivePath());
    ASSERT_EQ(archive.substr(0, 4), "QBr~");
    EXPECT_EQ(datatest::Word(archive, 4), 31);
    auto members = WalkArchive(archive);
    ASSERT_GE(members.size(), 18u);
    // The listing is read as pairs of name and size separated by white space, and has to follow
    // the order of the chain. A listing that ends early fails the assertion on the first missing
    // pair.
    std::istringstream lines(output);
    for (const auto& [name, data] : members) {
        std::string listedName;
        size_t listedSize = 0;
        ASSERT_TRUE(lines >> listedName >> listedSize);
        EXPECT_EQ(listedName, name);
        EXPECT_EQ(listedSize, data.size());
        // Stored names are upper case, as the game asks for them.
        for (char c : name) EXPECT_FALSE(c >= 'a' && c <= 'z') << name;
    }
}

TEST(ZulanPack, ExtractAndPackGiveBackTheSameArchive) {
    ScratchDir dir;
    const std::string folder = dir.File("members");
    ASSERT_EQ(RunPack("extract " + Quoted(datatest::ArchivePath()) + " " + Quoted(folder)), 0);
    const std::string archive = ReadBytes(datatest::ArchivePath());
    for (const auto& [name, data] : WalkArchive(archive)) {
        // Extracted files have lower-case names while the walk yields the stored upper-case ones.
        // The name goes to tolower as unsigned char, because negative values other than EOF are
        // undefined there.
        std::string file = name;
        for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(ReadBytes(folder + "/" + file), data) << name;
        // The lookup gets the name as it is stored; other tests ask in lower case, so both
        // spellings have to find the member.
        EXPECT_EQ(datatest::MemberBytes(name + "|" + datatest::ArchivePath()), data) << name;
    }
    const std::string repacked = dir.File("repacked.dat");
    // The packer is given nothing but the folder, so the order of the members, the padding of
    // their names and the flags all have to come back from what the extraction left there.
    ASSERT_EQ(RunPack("pack " + Quoted(folder) + " " + Quoted(repacked)), 0);
    EXPECT_EQ(ReadBytes(repacked), archive);
}

TEST(ZulanPack, BuildingTheSourcesAgainGivesTheSameBytes) {
    ScratchDir dir;
    const std::string again = dir.File("again.dat");
    std::string output;
    ASSERT_EQ(RunPack("build " + Quoted(datatest::AssetsPath()) + " " + Quoted(again), &output), 0) << output;
    // Anything that differs from run to run, such as the time or the order in which a directory is
    // read, would show up here if it got into the archive.
    EXPECT_EQ(ReadBytes(again), ReadBytes(datatest::ArchivePath()));
    // The build reports what the game's start-up log will count for each language.
    EXPECT_NE(output.find("zulnlng.00"), std::string::npos) << output;
    EXPECT_NE(output.find("Info msgs:"), std::string::npos) << output;
}

TEST(ZulanPack, OneChangedMemberIsPackedAndFoundByTheGame) {
    ScratchDir dir;
    const std::string folder = dir.File("mod");
    ASSERT_EQ(RunPack("extract " + Quoted(datatest::ArchivePath()) + " " + Quoted(folder)), 0);
    std::string english = ReadBytes(folder + "/zulnlng.00");
    const std::string from = "Play";
    ASSERT_NE(english.find(from), std::string::npos);
    // Just the first "Play" is replaced, by a word of the same four letters, so the member keeps
    // its size. The assertion above is needed because replace throws when given npos as its
    // position.
    english.replace(english.find(from), from.size(), "Go!!");
    dir.Write("mod/zulnlng.00", english);
    const std::string modded = dir.File("modded.dat");
    ASSERT_EQ(RunPack("pack " + Quoted(folder) + " " + Quoted(modded)), 0);
    std::string output;
    EXPECT_EQ(RunPack("check " + Quoted(modded), &output), 0) << output;
    EXPECT_EQ(datatest::MemberBytes("zulnlng.00|" + modded), english);
    // A member the change did not touch must still have the bytes it has in the built archive.
    EXPECT_EQ(datatest::MemberBytes("help0.pcx|" + modded), datatest::MemberBytes(datatest::Resource("help0.pcx")));
}

TEST(ZulanPack, HeaderBlockIsSkippedByTheGame) {
    ScratchDir dir;
    const std::string folder = dir.File("members");
    ASSERT_EQ(RunPack("extract " + Quoted(datatest::ArchivePath()) + " " + Quoted(folder)), 0);
    const std::string withBlock = dir.File("block.dat");
    ASSERT_EQ(RunPack("pack " + Quoted(folder) + " " + Quoted(withBlock) + " --header-block"), 0);
    const std::string bytes = ReadBytes(withBlock);
    ASSERT_EQ(datatest::Word(bytes, 6) & 2, 2);
    // The block costs exactly 40 bytes, the same number WalkArchive skips. The comparison relies
    // on the built archive having no such block itself.
    EXPECT_EQ(bytes.size(), ReadBytes(datatest::ArchivePath()).size() + 40);
    // Members are found by going from header to header, so a reader that did not skip the block
    // would take its bytes for the first member's header and lose the chain.
    for (const char* name : {"cursor.pcx", "lenz.dat", "zulnlng.01"})
        EXPECT_EQ(datatest::MemberBytes(std::string(name) + "|" + withBlock), datatest::MemberBytes(datatest::Resource(name)))
            << name;
    std::string output;
    EXPECT_EQ(RunPack("check " + Quoted(withBlock), &output), 0) << output;
}

TEST(ZulanPack, ExtraFieldsAndTheHeaderBlockAreReadByTheGameAndThePacker) {
    gfxtest::ArchivePlan plan;
    // Flag 2 asks for the header block, so this one archive has both options at once.
    plan.flags = 2;
    plan.members.push_back({"FIRST.TXT", "one", 0, ""});
    plan.members.push_back({"SECOND.TXT", "two bytes", 1, "extra"});
    // The flag is set but the field is empty, which leaves only a length byte to skip. This member
    // also lies behind the one with "extra", so it is found only if that field was stepped over
    // correctly.
    plan.members.push_back({"THIRD.TXT", "three", 1, ""});
    ScratchDir dir;
    const std::string archive = dir.Write("extra.dat", gfxtest::BuildArchive(plan));
    for (const auto& [name, data] : std::map<std::string, std::string>{
             {"first.txt", "one"}, {"second.txt", "two bytes"}, {"third.txt", "three"}}) {
        ResourceFile file;
        int32_t size = 0;
        int32_t first = OpenResource(CurrentDirectory(), name + "|" + archive, file, size);
        ASSERT_GT(first, 0) << name;
        EXPECT_EQ(size, static_cast<int32_t>(data.size())) << name;
        EXPECT_EQ(datatest::MemberBytes(name + "|" + archive), data) << name;
    }
    std::string output;
    ASSERT_EQ(RunPack("list " + Quoted(archive), &output), 0) << output;
    // The 9 is the length of "two bytes" alone: the extra field does not count towards the size.
    // The run of spaces also ties the test to the column layout of the listing.
    EXPECT_NE(output.find("SECOND.TXT           9"), std::string::npos) << output;
    ASSERT_EQ(RunPack("extract " + Quoted(archive) + " " + Quoted(dir.File("out"))), 0);
    EXPECT_EQ(ReadBytes(dir.File("out/second.txt")), "two bytes");
    EXPECT_EQ(ReadBytes(dir.File("out/third.txt")), "three");
}

TEST(ZulanPack, RefusesArchivesItCannotTrust) {
    ScratchDir dir;
    gfxtest::ArchivePlan oversized;
    // The header claims 1000 bytes where only the three of "abc" follow, so reading the member
    // would run past the end of the file.
    oversized.members.push_back({"BIG.BIN", "abc", 0, "", true, 1000});
    gfxtest::ArchivePlan old;
    // One below the version 31 that the built archive carries.
    old.version = 30;
    gfxtest::ArchivePlan wrongMagic;
    wrongMagic.magic = "QBr!";
    int n = 0;
    for (const auto* plan : {&oversized, &old, &wrongMagic}) {
        std::string path = dir.Write("bad" + std::to_string(n++) + ".dat", gfxtest::BuildArchive(*plan));
        std::string output;
        EXPECT_EQ(RunPack("list " + Quoted(path), &output), 1) << output;
        EXPECT_EQ(RunPack("extract " + Quoted(path) + " " + Quoted(dir.File("x"))), 1);
    }
    // An archive the game could open but not play with.
    gfxtest::ArchivePlan empty;
    std::string path = dir.Write("empty.dat", gfxtest::BuildArchive(empty));
    std::string output;
    // With no members the archive is well formed, so the failure has to come from looking for the
    // files the game needs, and the message must name one of them.
    EXPECT_EQ(RunPack("check " + Quoted(path), &output), 1);
    EXPECT_NE(output.find("cursor.pcx"), std::string::npos) << output;
}

TEST(ZulanPack, SourceMistakesAreReportedWithTheirLine) {
    ScratchDir dir;
    // The mistakes are made in a copy, which leaves the real sources as they are for the other
    // tests.
    fs::copy(datatest::AssetsPath(), dir.File("assets"), fs::copy_options::recursive);
    // An item that no longer fits its 5-row slot.
    std::string items = ReadBytes(dir.File("assets/pictures/items.art"));
    const std::string apple = "picture food\n  ..kL.\n";
    ASSERT_NE(items.find(apple), std::string::npos);
    // The extra row goes in after the first one, which makes the food picture six rows high.
    items.replace(items.find(apple), apple.size(), apple + "  ..k..\n");
    dir.Write("assets/pictures/items.art", items);
    std::string output;
    EXPECT_EQ(RunPack("build " + Quoted(dir.File("assets")) + " " + Quoted(dir.File("out.dat")), &output), 1);
    EXPECT_NE(output.find("stuf00.pcx"), std::string::npos) << output;
    // A failed build must not leave an archive behind, not even a partial one.
    EXPECT_FALSE(fs::exists(dir.File("out.dat")));
    // A colour the palette does not know, named with its file and line.
    dir.Write("assets/pictures/items.art", ReadBytes(datatest::AssetsPath() + "/pictures/items.art") +
                                               "\nlegend\n  Q  purple.3\n");
    // The file was written afresh from the real sources, so the sixth row is gone and the unknown
    // colour is the only mistake left.
    EXPECT_EQ(RunPack("build " + Quoted(dir.File("assets")) + " " + Quoted(dir.File("out.dat")), &output), 1);
    EXPECT_NE(output.find("items.art:"), std::string::npos) << output;
    EXPECT_NE(output.find("purple.3"), std::string::npos) << output;
}

// The help page's texts must stand out from the backdrop by WCAG's 4.5:1: a shade too dark for
// it, or a text moved onto a rule line, stops the build at the text's line.
TEST(ZulanPack, HelpTextsTooFaintForTheirBackgroundAreRefused) {
    const std::string page = ReadBytes(datatest::AssetsPath() + "/pages/help0.page");
    const std::string words = "ramp 41 47 63 63 63 40 42 48";
    const std::string footer = "text centre 191 48 shaded \"Esc or a click";
    ASSERT_NE(page.find(words), std::string::npos);
    ASSERT_NE(page.find(footer), std::string::npos);
    struct Case {
        const char* what;
        std::string from, to;
    };
    // Each case changes one thing on the real page. The first lowers the last three numbers of the
    // ramp from 40 42 48 to 16 18 24; the second moves the footer up from 191 to 189 and keeps its
    // shading.
    const Case cases[] = {
        {"the words' lowest shade dimmed", words, "ramp 41 47 63 63 63 16 18 24"},
        {"the footer on the rule line above it", footer, "text centre 189 48 shaded \"Esc or a click"},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps one mistake from hiding behind another, and makes sure
        // that an out.dat found below comes from this build.
        ScratchDir dir;
        fs::copy(datatest::AssetsPath(), dir.File("assets"), fs::copy_options::recursive);
        std::string changed = page;
        changed.replace(changed.find(c.from), c.from.size(), c.to);
        dir.Write("assets/pages/help0.page", changed);
        std::string output;
        EXPECT_EQ(RunPack("build " + Quoted(dir.File("assets")) + " " + Quoted(dir.File("out.dat")), &output), 1)
            << c.what;
        EXPECT_NE(output.find("help0.page:"), std::string::npos) << c.what << ": " << output;
        EXPECT_NE(output.find("less than 4.50:1"), std::string::npos) << c.what << ": " << output;
        EXPECT_FALSE(fs::exists(dir.File("out.dat"))) << c.what;
    }
}

// Menu and key lines are split by the game's own code: what would stop the game, or show a quoted
// text in place of the item before it, stops the build.
TEST(ZulanPack, MenuAndKeyLinesTheGameWouldMisreadAreRefused) {
    const std::string english = ReadBytes(datatest::AssetsPath() + "/language/english.txt");
    const std::string mainMenu = "\"^t00Main menu\" Play ^j01Settings \"High scores\" Help Quit";
    ASSERT_NE(english.find(mainMenu), std::string::npos);
    std::string keys32 = "[keys]\n";
    // This gives "k0,k1," and so on up to "k31,": 32 names, the smallest number beyond the limit
    // of 31.
    for (int i = 0; i < 32; ++i) keys32 += "k" + std::to_string(i) + ",";
    struct Case {
        const char* what;
        std::string from, to;
        const char* message;
    };
    // The first case opens the quote in the middle of a word, the second puts an empty quoted text
    // ahead of the title, and the third inserts the long line directly under the section's
    // heading, before the real key lines.
    const Case cases[] = {
        {"a quote glued to a word", mainMenu, "\"^t00Main menu\" Play ^j01Settings High\"scores\" Help Quit",
         "starts no item of its own"},
        {"a quote before any item", mainMenu, "\"\" " + mainMenu, "starts no item of its own"},
        {"32 key names on a line", "[keys]\n", keys32 + "\n", "more than 31 items"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        fs::copy(datatest::AssetsPath(), dir.File("assets"), fs::copy_options::recursive);
        std::string changed = english;
        // The menu line was looked for above but the "[keys]" heading was not, so each case checks
        // its own text before replacing it.
        ASSERT_NE(changed.find(c.from), std::string::npos) << c.what;
        changed.replace(changed.find(c.from), c.from.size(), c.to);
        dir.Write("assets/language/english.txt", changed);
        std::string output;
        EXPECT_EQ(RunPack("build " + Quoted(dir.File("assets")) + " " + Quoted(dir.File("out.dat")), &output), 1)
            << c.what;
        // Matching the case's own message shows that the build stopped for the intended reason and
        // not for some other fault in the changed file.
        EXPECT_NE(output.find(c.message), std::string::npos) << c.what << ": " << output;
        EXPECT_FALSE(fs::exists(dir.File("out.dat"))) << c.what;
    }
}

}  // namespace
}  // namespace zulan
