#include "shell/configuration.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "platform/game_error.h"
#include "shell/shell_files.h"
#include "support/test_machine.h"
#include "shell/zulan.h"

namespace zulan {
namespace {

using test::ReadBytes;
using test::ScratchWorkingDir;
using test::WriteBytes;

std::string Name(const PlayerRecord& p) { return std::string(p.name.begin(), p.name.end()); }

void SetName(PlayerRecord& p, const char* name) {
    p.name.fill(' ');
    std::memcpy(p.name.data(), name, std::strlen(name));
}

std::string Bytes(const std::array<uint8_t, ConfigFileBytes>& b) { return std::string(b.begin(), b.end()); }

class ConfigurationTest : public ::testing::Test {
protected:
    ScratchWorkingDir dir;
    TestMachine machine;
    std::unique_ptr<Zulan> z = MakeZulan(machine);

    // Whether an existing configuration was taken (false: the defaults were made and written).
    bool Load() { return LoadConfiguration(*z); }
    void Save() { SaveConfiguration(*z); }
};

TEST_F(ConfigurationTest, FirstRunWritesTheDefaults) {
    z->game.settings.language = 0;
    EXPECT_FALSE(Load());
    std::string file = ReadBytes(ConfigFileName);
    ASSERT_EQ(file.size(), 69u);
    EXPECT_EQ(file, shelltest::DefaultConfigurationBytes());
    EXPECT_EQ(Name(z->game.players[0]), "Player 1");
    EXPECT_EQ(z->game.players[1].colour, 11);
    EXPECT_EQ(z->game.settings.options, 6);
}

TEST_F(ConfigurationTest, DefaultsKeepTheLanguage) {
    z->game.settings.language = 2;
    Load();
    EXPECT_EQ(z->game.settings.language, 2);
    EXPECT_EQ(ReadBytes(ConfigFileName)[7 + 16], 2);
}

TEST_F(ConfigurationTest, SaveAndLoadKeepEveryField) {
    GameSettings& s = z->game.settings;
    s.reserved = {1, -2, 3, 400, 5, 6, 32767};
    s.options = 0x8009;
    s.language = 1;
    for (int i = 0; i < 12; ++i) s.keys[i] = static_cast<int16_t>(i + 2);
    SetName(z->game.players[0], "Ann");
    SetName(z->game.players[1], "Bertolt8");
    z->game.players[0].colour = 12;
    z->game.players[1].colour = -1;
    Save();
    std::string file = ReadBytes(ConfigFileName);
    ASSERT_EQ(file.size(), 69u);
    // A short name is padded with blanks.
    EXPECT_EQ(file.substr(49, 8), "Ann     ");

    TestMachine other;
    auto y = MakeZulan(other);
    EXPECT_TRUE(LoadConfiguration(*y));
    EXPECT_EQ(y->game.settings.reserved, s.reserved);
    EXPECT_EQ(y->game.settings.options, 0x8009);
    EXPECT_EQ(y->game.settings.language, 1);
    EXPECT_EQ(y->game.settings.keys, s.keys);
    EXPECT_EQ(Name(y->game.players[0]), "Ann     ");
    EXPECT_EQ(Name(y->game.players[1]), "Bertolt8");
    EXPECT_EQ(y->game.players[0].colour, 12);
    EXPECT_EQ(y->game.players[1].colour, -1);
    EXPECT_EQ(Bytes(ConfigurationBytes(*y)), file);
}

// Files that are not a whole configuration are replaced by the defaults.
TEST_F(ConfigurationTest, BadFilesAreReplacedByTheDefaults) {
    std::string good;
    {
        TestMachine m;
        auto d = MakeZulan(m);
        SetDefaultConfiguration(*d);
        SetName(d->game.players[0], "Keeper");
        good = Bytes(ConfigurationBytes(*d));
    }
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string capitals = good;
    capitals[0] = 'Z';
    std::vector<Case> cases = {
        {"header differing in letter case", capitals},
        {"right header, cut short", good.substr(0, 68)},
        {"header only", "zulncfg"},
        {"empty file", ""},
        {"another program's file", std::string(200, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(ConfigFileName, c.bytes);
        SetName(z->game.players[0], "Someone");
        EXPECT_FALSE(Load());
        EXPECT_EQ(Name(z->game.players[0]), "Player 1");
        std::string file = ReadBytes(ConfigFileName);
        EXPECT_EQ(file.size(), 69u);
        EXPECT_EQ(file.substr(49, 8), "Player 1");
    }
}

TEST_F(ConfigurationTest, ALongerFileLoadsAndShrinksOnSave) {
    SetDefaultConfiguration(*z);
    SetName(z->game.players[1], "Longer");
    WriteBytes(ConfigFileName, Bytes(ConfigurationBytes(*z)) + std::string(31, '!'));
    SetDefaultConfiguration(*z);
    EXPECT_TRUE(Load());
    EXPECT_EQ(Name(z->game.players[1]), "Longer  ");
    Save();
    EXPECT_EQ(ReadBytes(ConfigFileName).size(), 69u);
}

TEST_F(ConfigurationTest, ASaveAfterTheFileVanishedKeepsThePlayersChanges) {
    Load();
    SetName(z->game.players[0], "Changed");
    std::filesystem::remove(ConfigFileName);
    Save();
    EXPECT_EQ(ReadBytes(ConfigFileName).substr(49, 8), "Changed ");
}

// A disk that fills half-way through the save keeps the old file, says so on one line naming the
// file, and leaves nothing else behind.
TEST_F(ConfigurationTest, AFullDiskKeepsTheOldFileAndSaysSo) {
    Load();
    std::string old = ReadBytes(ConfigFileName);
    std::string said;
    const int status = test::RunInChild(
        [&] {
            SetName(z->game.players[0], "TooMuch");
            return SaveConfiguration(*z) ? 0 : 1;
        },
        said, 20);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said, "zulan: could not save zulan.cfg (writing: File too large); the old file is kept\n");
    EXPECT_EQ(ReadBytes(ConfigFileName), old);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 1);
}

// Killed at any moment of a save, the program leaves the old file or the new one, whole: as a
// plain file, through a link to a file elsewhere, and with the file's own permissions. Nothing but
// the temporary files of killed saves is ever left, and the next save that runs to its end takes
// them away. Each child says when it has saved once, so that every round kills a saving process.
TEST_F(ConfigurationTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
    SetDefaultConfiguration(*z);
    std::array<std::string, 2> versions;
    for (int v = 0; v < 2; ++v) {
        SetName(z->game.players[0], v == 0 ? "AAAAAAAA" : "BBBBBBBB");
        versions[v] = Bytes(ConfigurationBytes(*z));
    }
    struct Layout {
        const char* label;
        std::string data;  // the file that holds the bytes
        bool linked;       // "zulan.cfg" is a link to it
        mode_t mode;
    };
    const Layout layouts[] = {
        {"a plain file", ConfigFileName, false, 0644},
        {"a link into another directory", "elsewhere/real.cfg", true, 0640},
        {"a private file", ConfigFileName, false, 0600},
    };
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> pause(0, 4000);
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.label);
        std::filesystem::remove_all("elsewhere");
        std::filesystem::remove(ConfigFileName);
        std::filesystem::create_directory("elsewhere");
        WriteBytes(layout.data, versions[0]);
        ::chmod(layout.data.c_str(), layout.mode);
        if (layout.linked) std::filesystem::create_symlink(layout.data, ConfigFileName);
        // What may be there at any moment: the files of the layout and one temporary file.
        auto entries = [&] {
            std::set<std::string> names;
            for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
                names.insert(e.path().lexically_relative(dir.Path()).string());
            return names;
        };
        const std::set<std::string> clean = entries();
        // Beyond the clean files, only temporary files of the saved file's own ("NAME.tmp.PID.N").
        auto onlyTemporaries = [&](const std::set<std::string>& now) {
            for (const std::string& name : now)
                if (!clean.count(name) && name.rfind(layout.data + ".tmp.", 0) != 0) return false;
            return true;
        };

        bool sawChange = false;
        for (int round = 0; round < 150; ++round) {
            int saved[2];
            ASSERT_EQ(::pipe(saved), 0);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(saved[0]);
                for (unsigned n = 0;; ++n) {
                    SetName(z->game.players[0], n % 2 ? "AAAAAAAA" : "BBBBBBBB");
                    SaveConfiguration(*z);
                    if (n == 0) {
                        const char byte = 1;
                        if (::write(saved[1], &byte, 1) != 1) _exit(2);
                        ::close(saved[1]);
                    }
                }
            }
            ::close(saved[1]);
            char byte = 0;
            ASSERT_EQ(::read(saved[0], &byte, 1), 1) << "the child saved once";
            ::close(saved[0]);
            usleep(static_cast<useconds_t>(pause(random)));
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            std::string file = ReadBytes(ConfigFileName);
            ASSERT_TRUE(file == versions[0] || file == versions[1]) << "round " << round << ", " << file.size() << " bytes";
            sawChange = sawChange || file == versions[1];
            ASSERT_EQ(std::filesystem::is_symlink(ConfigFileName), layout.linked) << "round " << round;
            struct stat info {};
            ASSERT_EQ(::stat(layout.data.c_str(), &info), 0);
            ASSERT_EQ(info.st_mode & 07777, layout.mode) << "round " << round;
            const auto now = entries();
            ASSERT_TRUE(onlyTemporaries(now)) << "round " << round << ": " << testing::PrintToString(now);
        }
        // The loop did get to save.
        EXPECT_TRUE(sawChange);
        // A run that follows and saves to its end leaves nothing behind.
        Save();
        EXPECT_EQ(entries(), clean);
        EXPECT_EQ(ReadBytes(ConfigFileName), Bytes(ConfigurationBytes(*z)));
    }
}

// A "zulan.cfg" that is there but cannot be read ends the run through the error trap, which knows
// only a number: the file and the reason are named on standard error first.
TEST_F(ConfigurationTest, AnUnreadableFileIsNamedBeforeTheErrorTrap) {
    struct Case {
        const char* label;
        std::function<void()> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"an I/O error", [] { std::filesystem::create_symlink("/proc/self/mem", ConfigFileName); },
         "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(ConfigFileName);
        c.make();
        testing::internal::CaptureStderr();
        int16_t code = 0;
        try {
            Load();
        } catch (const GameError& e) {
            code = e.code;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("zulan: cannot read zulan.cfg: ") + c.reason + "\n");
        EXPECT_EQ(code, ErrorCode::FileError);
    }
}

// Without permission to read it the same, in a child that permissions bind; the file is kept.
TEST_F(ConfigurationTest, AFileWithoutReadPermissionIsNamedBeforeTheErrorTrap) {
    const std::string own = shelltest::DefaultConfigurationBytes();
    WriteBytes(ConfigFileName, own);
    ASSERT_EQ(::chmod(ConfigFileName, 0200), 0);
    const int status = test::RunBoundByPermissions(
        [&] {
            try {
                Load();
            } catch (const GameError& e) {
                return e.code == ErrorCode::FileError ? 0 : 3;
            }
            return 4;
        },
        "said.txt");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes("said.txt"), "zulan: cannot read zulan.cfg: Permission denied\n");
    ASSERT_EQ(::chmod(ConfigFileName, 0600), 0);
    EXPECT_EQ(ReadBytes(ConfigFileName), own);
}

}  // namespace
}  // namespace zulan
