// The real program, headless, started in a directory of its own: the start-up log on standard
// output, the configuration it leaves, and how it ends when its data is broken.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>

#include "platform/command_line.h"
#include "shell/shell_files.h"
#include "support/program_run.h"
#include "version.h"

namespace zulan {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

const std::string BuildDir = ZULAN_BINARY_DIR;

struct GameRun {
    int status = -1;  // exit status; -1 when the program did not exit by itself (a crash)
    std::vector<std::string> out;
    std::string err;
};

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Runs `program` headless in `directory` with the given words; the script, when given, is
// written first. A bounded run is stopped when it reads without end (see test::ProgramStart).
GameRun RunGame(const std::string& program, const std::string& directory, std::vector<std::string> words,
                const std::string& script = "", bool bounded = false) {
    if (!script.empty()) {
        WriteBytes(directory + "/../script.txt", script);
        words.insert(words.begin(), {"--script", fs::canonical(directory + "/..").string() + "/script.txt"});
    }
    words.insert(words.begin(), "--headless");
    test::ProgramStart start;
    start.directory = directory;
    start.bounded = bounded;
    const test::ProgramRun run = test::RunProgram(program, words, start);
    return GameRun{run.status, SplitLines(run.out), run.err};
}

// What the language file in the archive should make the log say: its name, font and the counts,
// found here by reading the file's lines independently of the game's reader.
struct LanguageFacts {
    std::string name, font;
    int info = 0, messages = 0, menuItems = 0;
};

std::string Member(const std::string& archive, const std::string& wanted) {
    size_t at = 8;
    if (archive.size() < 8) return {};
    if (static_cast<uint8_t>(archive[6]) & 2) at += 40;
    while (at + 19 <= archive.size()) {
        std::string name = archive.substr(at, 13);
        name.erase(name.find_last_not_of(' ') + 1);
        uint32_t size = 0;
        for (int i = 0; i < 4; ++i) size |= uint32_t{static_cast<uint8_t>(archive[at + 13 + i])} << (8 * i);
        size_t data = at + 19;
        if (static_cast<uint8_t>(archive[at + 17]) & 1) data += 1 + static_cast<uint8_t>(archive[at + 19]);
        if (name == wanted) return archive.substr(data, size);
        at = data + size;
    }
    return {};
}

LanguageFacts ReadLanguageFacts(const std::string& text) {
    std::vector<std::string> lines;
    for (std::string line : SplitLines(text)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
        if (line.empty() || line[0] == ';') continue;
        lines.push_back(line);
    }
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    LanguageFacts facts;
    auto section = [&](const std::string& name) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lower(lines[i]) == name) return i + 1;
        return lines.size();
    };
    for (const auto& l : lines) {
        if (facts.name.empty() && lower(l.substr(0, 9)) == "language=") facts.name = l.substr(l.find_first_not_of(' ', 9));
        if (facts.font.empty() && lower(l.substr(0, 5)) == "font=") facts.font = l.substr(l.find_first_not_of(' ', 5));
    }
    for (size_t i = section("[info]"); i < lines.size() && lines[i][0] != '['; ++i) ++facts.info;
    size_t i = section("[msg0]");
    for (int group = 0; group < 4 && i < lines.size(); ++group, ++i)
        for (; i < lines.size() && lines[i][0] != '['; ++i) ++facts.messages;
    for (size_t m = section("[menu]"); m < lines.size() && lines[m][0] != '['; ++m) {
        // Items are separated by commas and blanks; quoted parts stay whole.
        bool open = false, quoted = false;
        for (char c : lines[m]) {
            if (c == ' ') {
                if (!quoted) open = false;
                continue;
            }
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            if (!open) {
                ++facts.menuItems;
                open = true;
            }
            if (c == ',' && !quoted) open = false;
        }
    }
    return facts;
}

class StartUpEndToEnd : public ::testing::Test {
protected:
    test::ScratchWorkingDir scratch;
    std::string run;  // the directory the program runs in
    std::string game = BuildDir + "/zulan";
    std::string archive = BuildDir + "/zulan.dat";

    void SetUp() override {
        if (!fs::exists(game) || !fs::exists(archive)) GTEST_SKIP() << "the program or its archive is not built";
        run = scratch.File("run");
        fs::create_directory(run);
    }
    std::string InRun(const std::string& name) const { return run + "/" + name; }
    // A copy of the archive in the run directory with one member's name changed, so that the game
    // no longer finds it (a copy there is used before the one beside the program).
    void BreakMember(const std::string& member) {
        std::string bytes = ReadBytes(archive);
        std::string field = member;
        field.resize(13, ' ');
        size_t at = bytes.find(field);
        ASSERT_NE(at, std::string::npos) << member;
        bytes[at + member.size() - 1] = '~';
        WriteBytes(InRun("zulan.dat"), bytes);
    }
    std::vector<std::string> ExpectedLog() const {
        LanguageFacts facts = ReadLanguageFacts(Member(ReadBytes(archive), "ZULNLNG.00"));
        return {
            std::string("ZULAN v") + VersionText,
            CreditLine,
            "",
            "Keyboard handler...",
            "Mouse init... No mouse found!  Who needs mouse anyway :)?",
            "XMS...",  // the figure varies; checked apart
            "Allocated 768 kb of XMS",
            "Lenz table...",
            "Init language file:",
            "     Using language: " + facts.name,
            "     Using font: " + facts.font,
            "     Info msgs: " + std::to_string(facts.info + 1) + " total.",
            "     Game msgs: " + std::to_string(facts.messages + 1) + " total.",
            "     Menu text: " + std::to_string(facts.menuItems + 1) + " total.",
            "Loading GFX:",
            "     Stuff...Wormz...",
            "Switching to mode 13h...",
        };
    }
};

TEST_F(StartUpEndToEnd, TheLogLineByLineAndTheDefaultConfiguration) {
    GameRun r = RunGame(game, run, {}, "4000 close\n");
    EXPECT_EQ(r.status, 0) << r.err;
    auto expected = ExpectedLog();
    ASSERT_GE(r.out.size(), expected.size()) << r.err;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == "XMS...")
            EXPECT_TRUE(std::regex_match(r.out[i], std::regex(R"(XMS\.\.\. [0-9]+ kb available\.)"))) << r.out[i];
        else
            EXPECT_EQ(r.out[i], expected[i]) << "line " << i + 1;
    }
    EXPECT_EQ(ReadBytes(InRun("zulan.cfg")), shelltest::DefaultConfigurationBytes());
}

TEST_F(StartUpEndToEnd, MoreAddsTheMemoryReport) {
    // The switch counts in any letter case, with two dashes as well as one.
    for (const char* word : {"-more", "--more", "--MORE"}) {
        SCOPED_TRACE(word);
        GameRun r = RunGame(game, run, {word}, "4000 close\n");
        EXPECT_EQ(r.status, 0) << r.err;
        auto it = std::find(r.out.begin(), r.out.end(), "     Stuff...Wormz...");
        ASSERT_LE(it + 5, r.out.end());
        EXPECT_TRUE(std::regex_match(it[1], std::regex(R"(Free far memory  : [0-9]+ bytes)"))) << it[1];
        EXPECT_TRUE(std::regex_match(it[2], std::regex(R"(Far heap size    : [0-9]+ bytes)"))) << it[2];
        EXPECT_TRUE(std::regex_match(it[3], std::regex(R"(Free stack memory: [0-9]+ bytes)"))) << it[3];
        EXPECT_EQ(it[4], "Switching to mode 13h...");
    }
}

// Inputs the program cannot run with end at once with status 2 and the reason, before any log.
TEST_F(StartUpEndToEnd, ScriptsAndTimesThatCannotBeRunAreRefused) {
    fs::create_directory(InRun("a directory"));
    struct Case {
        const char* label;
        std::vector<std::string> words;
        std::string script;
        const char* why;
    };
    const Case cases[] = {
        {"an endless script", {"--script", "/dev/zero"}, "", "not a regular file"},
        {"a directory", {"--script", InRun("a directory")}, "", "Is a directory"},
        {"a NUL byte", {}, std::string("100 tap A\n200 tap A\0\n", 22), "line 2: a NUL byte"},
        {"a tap at the end of time", {}, "18446744073709551615 tap Return\n", "line 1: time"},
        {"a run longer than the clock", {"--max-ms", "18446744073710"}, "", "--max-ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GameRun r = RunGame(game, run, c.words, c.script, true);
        EXPECT_EQ(r.status, 2) << r.err.substr(0, 300);
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err.substr(0, 300);
        // One line of reason and the usage that follows a bad command line; never the input.
        EXPECT_LT(r.err.size(), UsageText().size() + 300) << "the reason is a line, not the input";
        EXPECT_TRUE(r.out.empty());
    }
}

// A configuration that cannot be saved at the end is a failed run: status 1, after saying why.
TEST_F(StartUpEndToEnd, AConfigurationThatCannotBeSavedEndsWithStatusOne) {
    const std::string own = shelltest::DefaultConfigurationBytes();
    WriteBytes(InRun("zulan.cfg"), own);
    WriteBytes(run + "/../script.txt", "4000 close\n");
    const std::string script = fs::canonical(run + "/..").string() + "/script.txt";
    GameRun r;
    r.status = test::RunInChild(
        [&] {
            if (chdir(run.c_str()) != 0) return 120;
            dup2(open("/dev/null", O_WRONLY), 1);
            const char* argv[] = {game.c_str(), "--headless", "--script", script.c_str(), nullptr};
            execv(game.c_str(), const_cast<char**>(argv));
            return 121;
        },
        r.err, 20);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "zulan: could not save zulan.cfg (writing: File too large); the old file is kept\n");
    EXPECT_EQ(ReadBytes(InRun("zulan.cfg")), own);
}

TEST_F(StartUpEndToEnd, NoArchiveAnywhere) {
    // The program alone in a directory of its own, so that no archive lies beside it either.
    std::string bin = scratch.File("bin");
    fs::create_directory(bin);
    fs::copy_file(game, bin + "/zulan");
    GameRun r = RunGame(bin + "/zulan", run, {});
    EXPECT_EQ(r.status, 1) << r.err;
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(r.out[r.out.size() - 2], "No lens data file!");
    EXPECT_EQ(r.out.back(), "Cannot find zulan.dat in the current directory nor in " + fs::canonical(bin).string() + ".");
    EXPECT_FALSE(fs::exists(InRun("zulan.cfg")));
}

TEST_F(StartUpEndToEnd, AMissingItemPicture) {
    BreakMember("STUF05.PCX");
    // A configuration of the player's own: loaded before the pictures, written back unchanged.
    std::string own = shelltest::DefaultConfigurationBytes();
    own.replace(49, 8, "Mine    ");
    WriteBytes(InRun("zulan.cfg"), own);
    GameRun r = RunGame(game, run, {});
    EXPECT_EQ(r.status, 1) << r.err;
    ASSERT_FALSE(r.out.empty());
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(r.out[r.out.size() - 2], "     Stuff...Cannot load stuf05.pcx|zulan.dat");
    // The line that says what is wrong, on the screen and on standard error.
    EXPECT_EQ(r.out.back(), "zulan.dat: STUF05.PCX: no such member");
    EXPECT_NE(r.err.find("zulan: zulan.dat: STUF05.PCX: no such member\n"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(InRun("zulan.cfg")), own);
}

TEST_F(StartUpEndToEnd, AMissingLensTableLeavesTheConfigurationUntouched) {
    BreakMember("LENZ.DAT");
    // Not even a bad file is replaced: the configuration is never read.
    WriteBytes(InRun("zulan.cfg"), "not a configuration");
    GameRun r = RunGame(game, run, {});
    EXPECT_EQ(r.status, 1) << r.err;
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(r.out[r.out.size() - 2], "No lens data file!");
    EXPECT_EQ(r.out.back(), "zulan.dat: LENZ.DAT: no such member");
    EXPECT_EQ(ReadBytes(InRun("zulan.cfg")), "not a configuration");
}

TEST_F(StartUpEndToEnd, ACorruptConfigurationIsReplacedByTheDefaults) {
    for (std::string bad : {std::string("zulncfg") + "short", std::string("ZULNCFG") + std::string(62, '\1'),
                            std::string(500, 'x')}) {
        WriteBytes(InRun("zulan.cfg"), bad);
        GameRun r = RunGame(game, run, {}, "4000 close\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadBytes(InRun("zulan.cfg")), shelltest::DefaultConfigurationBytes());
    }
}

TEST_F(StartUpEndToEnd, ALanguageBeyondTheFilesFallsBackToTheFirst) {
    std::string config = shelltest::DefaultConfigurationBytes();
    config[7 + 16] = 7;
    WriteBytes(InRun("zulan.cfg"), config);
    GameRun r = RunGame(game, run, {}, "4000 close\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(std::find(r.out.begin(), r.out.end(), "     Language 7 not found, using language 0."), r.out.end());
    EXPECT_EQ(ReadBytes(InRun("zulan.cfg"))[7 + 16], 0);
}

}  // namespace
}  // namespace zulan
