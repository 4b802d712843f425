#include "game/new_game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/high_scores.h"
#include "game/game_fixture.h"
#include "shell/zulan.h"
#include "support/files.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

constexpr uint64_t Ms = 1000000ull;

class NewGameTest : public ::testing::Test {
protected:
    explicit NewGameTest(bool mouse = false) : machine("", mouse), z(MakeZulan(machine)) {}

    void SetUp() override {
        z->platform.keyboard.InstallKeyboard();
        z->platform.random.Seed(11);
        z->game.players[0].colour = 4;
        z->game.players[1].colour = 11;
        SetName(0, "Player 1");
        SetName(1, "Player 2");
        EnterSetup(*z, setup);
    }

    void SetName(int p, const char* name) {
        auto& n = z->game.players[p].name;
        n.fill(' ');
        for (size_t i = 0; name[i] && i < n.size(); ++i) n[i] = name[i];
    }
    std::string Name(int p) { return std::string(z->game.players[p].name.data(), 8); }

    // A key goes down now and up a quarter of a second later, a frame at a time.
    SetupChoice Tap(int code) {
        machine.PressKey(code, machine.Now());
        SetupChoice c = SetupFrame(*z, setup);
        machine.ReleaseKey(code, machine.Now());
        while (c == SetupChoice::Stay && machine.Now() < start + 250 * Ms) c = SetupFrame(*z, setup);
        return c;
    }
    SetupChoice TapAndWait(int code) {
        start = machine.Now();
        return Tap(code);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) SetupFrame(*z, setup);
    }
    uint8_t Shown(int x, int y) { return machine.DisplayPage()[y * 320 + x]; }
    std::array<uint8_t, 3> Dac(int entry) {
        const auto& d = machine.Dac();
        return {d[3 * entry], d[3 * entry + 1], d[3 * entry + 2]};
    }

    TestMachine machine;
    std::unique_ptr<Zulan> z;
    NewGameSetup setup;
    uint64_t start = 0;
};

TEST_F(NewGameTest, FocusWrapsBothWays) {
    Frames(1);
    EXPECT_EQ(setup.focus, 0);
    EXPECT_EQ(Shown(18, 48), 193);  // the focus mark around field 0
    TapAndWait(Key::Up);
    EXPECT_EQ(setup.focus, 11);
    EXPECT_EQ(Shown(78, 158), 193);  // around field 11, in the settings panel
    EXPECT_NE(Shown(18, 48), 193);
    TapAndWait(Key::Down);
    EXPECT_EQ(setup.focus, 0);
    for (int i = 0; i < 5; ++i) TapAndWait(Key::Down);
    EXPECT_EQ(setup.focus, 5);
    EXPECT_EQ(Shown(178, 58), 193);  // worm 1's colour row
}

TEST_F(NewGameTest, ColourWrapsAndThePaletteFollows) {
    struct Case {
        const char* what;
        int focus, player, from, key, to, entry;
        std::array<uint8_t, 3> brightest;
    } cases[] = {
        {"worm 0, Left at 1", 1, 0, 1, Key::Left, 12, 150, {24, 24, 28}},
        {"worm 0, Right at 12", 1, 0, 12, Key::Right, 1, 150, {63, 0, 0}},
        {"worm 1, Left at 1", 5, 1, 1, Key::Left, 12, 159, {24, 24, 28}},
        {"worm 1, Right at 12", 5, 1, 12, Key::Right, 1, 159, {63, 0, 0}},
        {"worm 0, Right at 4", 1, 0, 4, Key::Right, 5, 150, {63, 0, 56}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setup.focus = static_cast<int16_t>(c.focus);
        z->game.players[0].colour = 4;
        z->game.players[1].colour = 11;
        z->game.players[c.player].colour = static_cast<int16_t>(c.from);
        TapAndWait(c.key);
        EXPECT_EQ(z->game.players[c.player].colour, c.to);
        EXPECT_EQ(z->game.players[1 - c.player].colour, c.player == 0 ? 11 : 4);
        // The display palette has the new ramp at once, so the worm's panel (drawn in the
        // ramp's brightest entry) shows the new colour.
        EXPECT_EQ(Dac(c.entry), c.brightest);
        EXPECT_EQ(Shown(c.player == 0 ? 10 : 170, 30), c.entry);
    }
}

TEST_F(NewGameTest, ArrowsOnOtherFieldsLeaveTheColours) {
    setup.focus = 2;
    TapAndWait(Key::Left);
    TapAndWait(Key::Right);
    EXPECT_EQ(z->game.players[0].colour, 4);
    EXPECT_EQ(z->game.players[1].colour, 11);
}

// Each worm's "Player:" row goes through who steers it, both ways round, and leaves the other worm's.
TEST_F(NewGameTest, PlayerRowGoesThroughTheChoices) {
    struct Case {
        const char* what;
        int focus, worm;
        PlayerKind from;
        int key;
        PlayerKind to;
    } cases[] = {
        {"worm 0, Right from Human", 2, 0, PlayerKind::Human, Key::Right, PlayerKind::Easy},
        {"worm 0, Right from Hard", 2, 0, PlayerKind::Hard, Key::Right, PlayerKind::Human},
        {"worm 0, Left from Human", 2, 0, PlayerKind::Human, Key::Left, PlayerKind::Hard},
        {"worm 1, Right from Easy", 6, 1, PlayerKind::Easy, Key::Right, PlayerKind::Normal},
        {"worm 1, Left from Normal", 6, 1, PlayerKind::Normal, Key::Left, PlayerKind::Easy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setup.focus = static_cast<int16_t>(c.focus);
        z->computers.kind = {PlayerKind::Human, PlayerKind::Human};
        z->computers.kind[static_cast<size_t>(c.worm)] = c.from;
        TapAndWait(c.key);
        EXPECT_EQ(z->computers.kind[static_cast<size_t>(c.worm)], c.to);
        EXPECT_EQ(z->computers.kind[static_cast<size_t>(1 - c.worm)], PlayerKind::Human);
        EXPECT_EQ(z->game.players[0].colour, 4);
        EXPECT_EQ(z->game.players[1].colour, 11);
    }
    // The arrows on the colour rows leave the players alone.
    z->computers.kind = {PlayerKind::Human, PlayerKind::Human};
    setup.focus = 1;
    TapAndWait(Key::Right);
    EXPECT_EQ(z->computers.kind[0], PlayerKind::Human);
}

TEST(NewGameLives, TextToLives) {
    struct Case {
        const char* text;
        int16_t lives;
    } cases[] = {{"9", 9}, {"2", 2}, {"0", 0}, {"", 0}, {"  ", 0}, {" 7", 7}, {"7 ", 7}, {"12", 12}, {"99", 99}};
    for (const auto& c : cases) EXPECT_EQ(LivesFromText(c.text), c.lives) << '"' << c.text << '"';
}

TEST_F(NewGameTest, TypingInTheFields) {
    EXPECT_EQ(setup.livesText, "9");
    // Worm 0's name: typing replaces the character under the cursor; the name stays 8 long.
    TapAndWait(22);  // "u"
    EXPECT_EQ(Name(0), "ulayer 1");
    // The lives field takes digits and blanks only.
    setup.focus = 9;
    TapAndWait(30);  // "a": refused
    TapAndWait(3);   // "2"
    EXPECT_EQ(setup.livesText, "2");
    TapAndWait(57);  // a blank after it
    EXPECT_EQ(setup.livesText, "2");
    EXPECT_EQ(LivesFromText(setup.livesText), 2);
    // Only the focused field takes keys: worm 1's name is untouched.
    EXPECT_EQ(Name(1), "Player 2");
}

TEST_F(NewGameTest, EnterStartsEscGoesBack) {
    EXPECT_EQ(TapAndWait(Key::Enter), SetupChoice::Start);
    EXPECT_EQ(TapAndWait(Key::Escape), SetupChoice::Menu);
}

TEST_F(NewGameTest, WithoutAMouseTheStartButtonAlwaysShowsItsFrame) {
    Frames(3);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Shown(8 + i, 187 + i), 193 + i) << i;
}

class NewGameMouseTest : public NewGameTest {
protected:
    NewGameMouseTest() : NewGameTest(true) {}
    void SetUp() override {
        NewGameTest::SetUp();
        z->platform.mouse.MousePresent = -1;
    }
    // The pointer at screen pixel (x, y): the hit tests use the position 5 pixels right and down.
    void PointAt(int x, int y) { machine.MoveMouse((x - 5) * 2, y - 5); }
};

TEST_F(NewGameMouseTest, MovingOverAFieldFocusesIt) {
    PointAt(100, 144);  // field 9, the lives
    Frames(1);
    EXPECT_EQ(setup.focus, 9);
    // Resting there, the keys move the focus away and it stays away.
    TapAndWait(Key::Down);
    EXPECT_EQ(setup.focus, 10);
    Frames(5);
    EXPECT_EQ(setup.focus, 10);
    PointAt(30, 52);  // worm 0's name
    Frames(1);
    EXPECT_EQ(setup.focus, 0);
}

TEST_F(NewGameMouseTest, StartButtonFrameOnlyUnderThePointer) {
    PointAt(300, 10);
    Frames(2);
    EXPECT_NE(Shown(8, 187), 193);
    PointAt(40, 195);
    Frames(2);
    EXPECT_EQ(Shown(8, 187), 193);
}

TEST_F(NewGameMouseTest, ClickOnTheButtonStartsFromTheSecondFrame) {
    PointAt(40, 195);
    Frames(1);
    machine.SetMouseButton(0, true);
    EXPECT_EQ(SetupFrame(*z, setup), SetupChoice::Stay);  // the poll that sees the press
    EXPECT_EQ(SetupFrame(*z, setup), SetupChoice::Start);
}

TEST_F(NewGameMouseTest, RightClickGoesBack) {
    PointAt(160, 120);
    Frames(1);
    machine.SetMouseButton(1, true);
    EXPECT_EQ(SetupFrame(*z, setup), SetupChoice::Menu);
}

TEST_F(NewGameMouseTest, LeftClickOnAColourRowRaisesIt) {
    PointAt(60, 64);  // worm 0's colour row
    Frames(1);
    ASSERT_EQ(setup.focus, 1);
    z->game.players[0].colour = 12;
    machine.SetMouseButton(0, true);
    Frames(1);
    EXPECT_EQ(z->game.players[0].colour, 1);
}

TEST_F(NewGameMouseTest, LeftClickOnAPlayerRowGoesOn) {
    PointAt(200, 74);  // worm 1's "Player:" row
    Frames(1);
    ASSERT_EQ(setup.focus, 6);
    z->computers.kind[1] = PlayerKind::Hard;
    machine.SetMouseButton(0, true);
    Frames(1);
    EXPECT_EQ(z->computers.kind[1], PlayerKind::Human);
    EXPECT_EQ(z->computers.kind[0], PlayerKind::Human);
}

TEST_F(NewGameTest, StartingAGame) {
    auto& g = z->game;
    g.players[0].score = 55;
    g.players[1].score = 66;
    g.players[0].kills = 3;
    g.lens.lensUntil = 1234;
    g.freeEffectSlot = 2;
    for (auto& e : g.effects) e = EffectSlot{3, 100, 200, 3};
    for (auto& item : g.items) item = ItemSlot{5, 1, 1, 999};
    machine.AdvanceMs(1000);
    const int32_t now = z->platform.ReadTimeStamp();
    StartGame(*z, 2);
    for (const auto& p : g.players) {
        EXPECT_EQ(p.lives, 2);
        EXPECT_EQ(p.score, 0);
        EXPECT_GE(p.clockStart, now);
        EXPECT_LT(p.clockStart, now + 10);
    }
    EXPECT_EQ(g.players[0].kills, 3);  // counted over the whole run
    EXPECT_EQ(g.lens.lensUntil, 0);
    EXPECT_EQ(g.freeEffectSlot, 0);
    for (const auto& e : g.effects) {
        EXPECT_EQ(e.kind, 0);
        EXPECT_EQ(e.param, 200);  // only the kind is freed
    }
    // Slots 1 and 2 wait for their first item; slot 0 got one at once; the rest are not used.
    EXPECT_EQ(g.items[1].kind, -2);
    EXPECT_EQ(g.items[1].due, 0);
    EXPECT_EQ(g.items[2].kind, -2);
    EXPECT_NE(g.items[0].kind, -2);
    EXPECT_EQ(g.items[3].kind, 5);
}

TEST_F(NewGameTest, RoundsWhileBothWormsHaveLives) {
    struct Case {
        const char* what;
        int16_t lives;
        // Per round: which worm dies (0, 1, 2 for none) and the round's result.
        std::vector<std::pair<int, int16_t>> rounds;
        int played;
    } cases[] = {
        {"no lives: one round", 0, {{2, 0}, {2, 0}}, 1},
        {"one life each: the first death ends it", 1, {{1, 0}, {2, 0}}, 1},
        {"last life lost in round 3", 3, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 3},
        {"deaths shared out", 3, {{0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}}, 5},
        {"worm 0 out in round 3", 2, {{0, 0}, {1, 0}, {0, 0}, {1, 0}}, 3},
        {"Esc in round 2 ends the game", 5, {{0, 0}, {2, 27}, {0, 0}}, 2},
        {"Esc in the first round", 5, {{2, 27}, {0, 0}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartGame(*z, c.lives);
        size_t played = 0;
        const int rounds = PlayRounds(*z, [&](Game& zz) -> int16_t {
            const auto [dies, result] = c.rounds.at(played++);
            if (dies < 2) {
                --zz.game.players[dies].lives;
                ++zz.game.players[dies].deaths;
            }
            return result;
        });
        EXPECT_EQ(rounds, c.played);
        EXPECT_EQ(played, static_cast<size_t>(c.played));
    }
}

}  // namespace
}  // namespace zulan

// Whole games, from the setup screen through real rounds to the high scores, on the game
// fixture's made-up pictures and font.
namespace zulan::gametest {
namespace {

constexpr uint64_t Milli = 1000000ull;

using test::ReadByteVector;

class WholeGameTest : public GameTest {
protected:
    WholeGameTest() {
        // A frame of the round takes what a frame of the display takes.
        machine.frameNanos = 14 * Milli;
        machine.onFrame = [this](int) { OnFrame(); };
        // A table of negative scores, so that any result of a game enters it.
        HighScoreTable low;
        DefaultHighScores(low);
        for (auto& row : low.rows) row.score = -1;
        SaveHighScores(CurrentDirectory(), low, "zulan.hi");
    }
    void Tap(int code, uint64_t atMs) {
        machine.PressKey(code, atMs * Milli);
        machine.ReleaseKey(code, (atMs + 50) * Milli);
    }

    // Between frames: worm 0 turns clockwise after each of its steps, so that it runs into its
    // own body on the fourth step; worm 1 goes straight. Once the high scores show (their fire
    // palette is written), a key leaves them.
    void OnFrame() {
        PlayerRecord& w = z.game.players[0];
        if (pendingRelease) {
            machine.ReleaseKey(pendingRelease, machine.Now());
            pendingRelease = 0;
        }
        if (crashing && (w.x != lastX || w.y != lastY)) {
            const int16_t next = static_cast<int16_t>((w.direction + 6) % 8);
            const int key = next == 4 ? 72 : next == 6 ? 75 : next == 0 ? 80 : 77;
            machine.PressKey(key, machine.Now());
            pendingRelease = key;
        }
        lastX = w.x;
        lastY = w.y;
        if (!highScoresShown && !machine.paletteWrites.empty()) {
            const auto& p = machine.paletteWrites.back();
            if (p.index == 177 && p.red == 63 && p.green == 63 && p.blue == 25) highScoresShown = machine.framesShown;
        }
        if (highScoresShown && machine.framesShown == highScoresShown + 20) machine.PressKey(Key::Space, machine.Now());
    }

    std::string FileName(const std::vector<uint8_t>& file, int row) {
        return std::string(file.begin() + 9 + 18 * row, file.begin() + 17 + 18 * row);
    }
    uint16_t FileMark(const std::vector<uint8_t>& file, int row) {
        return static_cast<uint16_t>(file[9 + 18 * row + 16] | (file[9 + 18 * row + 17] << 8));
    }

    test::ScratchWorkingDir dir;
    bool crashing = false;
    int pendingRelease = 0;
    int16_t lastX = -1, lastY = -1;
    int highScoresShown = 0;
};

TEST_F(WholeGameTest, ZeroOrBlankLivesPlayOneRound) {
    struct Case {
        const char* what;
        int key;
    } cases[] = {{"lives 0", 11}, {"lives blank", 57}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t t = machine.Now() / Milli;
        for (auto& p : z.game.players) p.deaths = 0;
        highScoresShown = 0;
        crashing = true;
        Tap(Key::Up, t + 100);  // field 11
        Tap(Key::Up, t + 300);  // field 10
        Tap(Key::Up, t + 500);  // field 9: the lives
        Tap(c.key, t + 700);
        Tap(Key::Enter, t + 900);
        NewGame(z);
        EXPECT_NE(highScoresShown, 0);
        EXPECT_EQ(z.game.players[0].deaths, 1) << "exactly one round";
        EXPECT_EQ(z.game.players[1].deaths, 0);
        EXPECT_EQ(z.game.players[0].lives, -1);
        EXPECT_EQ(z.game.players[1].lives, 0);
    }
}

TEST_F(WholeGameTest, TwoLivesTwoCrashesThenTheHighScores) {
    crashing = true;
    Tap(Key::Up, 100);
    Tap(Key::Up, 300);
    Tap(Key::Up, 500);
    Tap(3, 700);  // "2"
    Tap(Key::Enter, 900);
    NewGame(z);
    EXPECT_EQ(z.game.players[0].deaths, 2);
    EXPECT_EQ(z.game.players[0].lives, 0);
    EXPECT_EQ(z.game.players[1].lives, 2);
    // Both results entered (scores 0 over a table of -1), the first player's row above.
    const auto file = ReadByteVector("zulan.hi");
    ASSERT_EQ(file.size(), 279u);
    EXPECT_EQ(FileName(file, 0), "Player 1");
    EXPECT_EQ(FileMark(file, 0), 1);
    EXPECT_EQ(FileName(file, 1), "Player 2");
    EXPECT_EQ(FileMark(file, 1), 2);
    EXPECT_EQ(FileMark(file, 2), 0);
}

TEST_F(WholeGameTest, EscDuringARoundEndsTheGameAndTheResultsReachTheTable) {
    Tap(Key::Enter, 100);
    Tap(Key::Escape, 5000);  // well into the first round
    NewGame(z);
    EXPECT_NE(highScoresShown, 0);
    EXPECT_EQ(z.game.players[0].lives, 9);
    EXPECT_EQ(z.game.players[1].lives, 9);
    const auto file = ReadByteVector("zulan.hi");
    ASSERT_EQ(file.size(), 279u);
    EXPECT_EQ(FileMark(file, 0), 1);
    EXPECT_EQ(FileMark(file, 1), 2);
}

TEST_F(WholeGameTest, EscOnTheSetupScreenPlaysNothing) {
    const auto before = ReadByteVector("zulan.hi");
    Tap(Key::Escape, 100);
    NewGame(z);
    EXPECT_EQ(highScoresShown, 0);
    EXPECT_EQ(ReadByteVector("zulan.hi"), before);
    EXPECT_EQ(z.game.players[0].deaths, 0);
}

TEST_F(WholeGameTest, PreviewWormsInTheirOwnTiles) {
    Tap(Key::Escape, 100);
    NewGame(z);
    // Head, two straight pieces heading left, tail, for each worm.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Shown(160 * i + 52, 63), TileColour(i, 0));
        EXPECT_EQ(Shown(160 * i + 57, 63), TileColour(i, 3));
        EXPECT_EQ(Shown(160 * i + 62, 63), TileColour(i, 3));
        EXPECT_EQ(Shown(160 * i + 67, 63), TileColour(i, 1));
    }
}

}  // namespace
}  // namespace zulan::gametest
