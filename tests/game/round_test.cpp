#include "version.h"
#include "game/round.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "game/game_fixture.h"
#include "support/files.h"

namespace zulan::gametest {
namespace {

namespace fs = std::filesystem;

// Frames 100 time units apart: the ready phase lasts 81 of them.
class RoundTest : public GameTest {
protected:
    RoundTest() {
        machine.frameNanos = NanosOfUnits(100);
        for (ItemSlot& item : z.game.items) {
            item.kind = ItemKind::None;
            item.due = TimeAfterNow(100000000);
        }
        PlaceWorm(0, 10, 10, 2);
        PlaceWorm(1, 50, 30, 6);
        for (PlayerRecord& w : z.game.players) {
            w.lives = 3;
            w.clockStart = Now();
        }
        machine.onFrame = [this](int frame) {
            int pass = frame - firstFrame;
            if (onPass) onPass(pass);
        };
    }
    int16_t Run() {
        firstFrame = machine.framesShown;
        return RunRound(z);
    }
    int Passes() const { return machine.framesShown - firstFrame; }
    // Ends the round with Esc pressed after the given pass (and let go after the next one).
    void EscAt(int pass) {
        onPass = [this, pass](int p) {
            if (p == pass) machine.PressKey(Key::Escape, machine.Now());
            if (p == pass + 1) machine.ReleaseKey(Key::Escape, machine.Now());
        };
    }
    std::array<uint8_t, DisplayBytes> Display() {
        std::array<uint8_t, DisplayBytes> d;
        std::copy(machine.DisplayPage(), machine.DisplayPage() + DisplayBytes, d.begin());
        return d;
    }
    uint8_t ShownCell(int x, int y) { return CellColour(machine.DisplayPage(), x, y); }

    int firstFrame = 0;
    std::function<void(int)> onPass;
    PlayerRecord& w0 = z.game.players[0];
    PlayerRecord& w1 = z.game.players[1];
};

TEST_F(RoundTest, EscEndsTheRoundAfterItsFrame) {
    EscAt(5);
    EXPECT_EQ(Run(), 27);
    EXPECT_EQ(Passes(), 6) << "the pass that read Esc is still shown";
    ASSERT_FALSE(machine.sleeps.empty());
    EXPECT_NEAR(static_cast<double>(machine.sleeps.back()), 300e6, 1e6) << "the last frame stays up";
}

TEST_F(RoundTest, AReadyPhaseOfEightThousandUnitsThenTheWormsMove) {
    std::vector<int16_t> x;
    std::vector<bool> barShown, pictureShown;
    onPass = [&](int pass) {
        x.push_back(w0.x);
        barShown.push_back(Shown(110, 120) == 215);
        pictureShown.push_back(Shown(112, 92) == ReadyColour);
        if (pass == 99) machine.PressKey(Key::Escape, machine.Now());
    };
    int32_t clockBefore = w0.clockStart;
    Run();
    int firstMove = 0;
    while (x[firstMove] == 10) ++firstMove;
    EXPECT_EQ(firstMove, 82) << "passes 1..82 stand still";
    EXPECT_TRUE(barShown[0]);
    EXPECT_FALSE(barShown[90]) << "the bar goes once the worms move";
    // The animation ticks when more than 200 units have passed, here every third frame; the
    // picture shows for four ticks and hides for four.
    int blinks = 0;
    for (int i = 1; i < 80; ++i) blinks += pictureShown[i] != pictureShown[i - 1];
    EXPECT_GE(blinks, 5);
    EXPECT_LE(blinks, 8);
    EXPECT_FALSE(pictureShown[90]);
    // The clock started before the round: the ready phase is taken out of it.
    EXPECT_GE(w0.clockStart - clockBefore, 8000);
    EXPECT_LE(w0.clockStart - clockBefore, 8200);
}

TEST_F(RoundTest, TheReadyBarGrowsAndDarkens) {
    std::vector<uint8_t> atEnd;
    onPass = [&](int pass) {
        if (pass == 40) {
            // 3900 units: a bar of 44 pixels in pieces of colours 215 down to 205; the pen
            // cycles between a piece's colour and the next one up.
            EXPECT_EQ(Shown(110, 121), 215);
            EXPECT_EQ(Shown(111, 121), 216);
            EXPECT_EQ(Shown(150, 120), 205);
            EXPECT_EQ(Shown(155, 120), 206);
            EXPECT_FALSE(Shown(156, 120) >= 193 && Shown(156, 120) <= 215);
        }
        if (pass == 80) {
            // 7900 units: 89 pixels, the last piece in colour 194.
            EXPECT_EQ(Shown(195, 120), 194);
            EXPECT_EQ(Shown(200, 120), 195);
            EXPECT_FALSE(Shown(201, 120) >= 193 && Shown(201, 120) <= 215);
            machine.PressKey(Key::Escape, machine.Now());
        }
    };
    Run();
}

TEST_F(RoundTest, ACrashInTheFirstRunningFrameIsShownThenRemarked) {
    // Worm 0 heads right into worm 1's body one cell ahead.
    z.game.arena.At(11, 10, 1) = 18;
    w1.length = w1.targetLength = 1;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Passes(), 83);
    EXPECT_EQ(w0.lives, 2);
    EXPECT_EQ(w1.kills, 1);
    EXPECT_EQ(w1.score, 2);
    EXPECT_EQ(ShownCell(11, 10), TileColour(1, 3)) << "worm 1's pass draws its body over worm 0's head";
    EXPECT_EQ(Message(0).text, "remark 5 Player 1 Player 2") << "a remark of group 1 after the round";
    EXPECT_NEAR(static_cast<double>(machine.sleeps.back()), 300e6, 1e6);
}

TEST_F(RoundTest, BothWormsCrashingInOneFrameEndTheRoundOnce) {
    z.game.arena.At(11, 10, 1) = 18;
    z.game.arena.At(49, 30, 0) = 22;
    w0.length = w0.targetLength = 1;
    w1.length = w1.targetLength = 1;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Passes(), 83);
    EXPECT_EQ(w0.lives, 2);
    EXPECT_EQ(w1.lives, 2);
    EXPECT_EQ(w0.kills, 1);
    EXPECT_EQ(w1.kills, 1);
    EXPECT_EQ(ShownCell(49, 30), TileColour(1, Tile::Head)) << "worm 1's head over worm 0's body";
    EXPECT_EQ(Message(0).text, "remark 10 Player 2 Player 1") << "group 2: two crashes into the other";
}

TEST_F(RoundTest, AnOwnCrashEndsTheFrameWithTheScoreAtZero) {
    z.game.arena.At(11, 10, 0) = 22;
    w0.score = 3;
    w0.length = w0.targetLength = 1;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(w0.score, 0);
    EXPECT_EQ(w0.lives, 2);
    EXPECT_NE(z.game.lens.lensUntil, 0);
}

TEST_F(RoundTest, HoldingEscEndsOnlyOneRound) {
    onPass = [this](int p) {
        if (p == 2) machine.PressKey(Key::Escape, machine.Now());
    };
    ASSERT_EQ(Run(), 27);
    // Esc stays down; the next round ends only with a crash.
    PlaceWorm(0, 10, 10, 2);
    z.game.arena.At(11, 10, 1) = 18;
    onPass = nullptr;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Passes(), 83);
}

TEST_F(RoundTest, StepDelayIsKeptWithinHundredAndSixHundred) {
    std::vector<int16_t> seen;
    onPass = [&](int pass) {
        if (pass == 3) w0.stepDelay = 700;
        if (pass == 5) w0.stepDelay = 40;
        if (pass == 4 || pass == 6) seen.push_back(w0.stepDelay);
        if (pass == 7) machine.PressKey(Key::Escape, machine.Now());
    };
    Run();
    EXPECT_EQ(seen, (std::vector<int16_t>{600, 100}));
}

TEST_F(RoundTest, HotKeysPostTheirMessages) {
    struct Case {
        int key;
        std::string text;
        int colour;
    } const cases[] = {
        {Key::F11, std::string("Zulan v.") + VersionText + " " + CreditLine, 220},
        {Key::LeftOfOne, "What!? Console?", 238},
    };
    for (const Case& c : cases) {
        onPass = [&](int pass) {
            if (pass == 1) machine.PressKey(c.key, machine.Now());
            if (pass == 2) machine.ReleaseKey(c.key, machine.Now());
            if (pass == 3) machine.PressKey(Key::Escape, machine.Now());
            if (pass == 4) machine.ReleaseKey(Key::Escape, machine.Now());
        };
        Run();
        EXPECT_EQ(z.services.messages.slots[z.services.messages.lastSlot].text, c.text);
        EXPECT_EQ(z.services.messages.slots[z.services.messages.lastSlot].colour, c.colour);
    }
}

TEST_F(RoundTest, F1ShowsTheFrameRateFromZero) {
    // The test font draws every digit alike: one digit or two tell 0 from a real count.
    std::vector<uint8_t> first, second;
    onPass = [&](int pass) {
        if (pass == 1) machine.PressKey(Key::F1, machine.Now());
        first.push_back(Shown(8, 192));
        second.push_back(Shown(13, 192));
        if (pass == 120) machine.PressKey(Key::Escape, machine.Now());
    };
    Run();
    EXPECT_EQ(z.game.FrameRateShown, 1);
    EXPECT_NE(first[0], 210);
    EXPECT_EQ(first[1], 210) << "shown from the frame that read F1";
    for (int pass = 2; pass <= 40; ++pass) EXPECT_NE(second[pass - 1], 210) << "0 in the first second";
    EXPECT_EQ(second[99], 210) << "about 46 frames a second afterwards";
}

TEST_F(RoundTest, WithTheRetraceOptionEveryFrameWaitsForTheDisplay) {
    z.game.settings.options = Options::WaitRetrace;
    EscAt(9);
    int before = machine.retraces;
    Run();
    EXPECT_EQ(machine.retraces - before, 10);
    z.game.settings.options = 0;
    EscAt(9);
    before = machine.retraces;
    Run();
    EXPECT_EQ(machine.retraces, before);
}

TEST_F(RoundTest, PauseHoldsEveryTimer) {
    onPass = [&](int pass) {
        if (pass == 100) {
            PressPause();
            machine.PressKey(Key::Space, machine.Now() + 10000000000ull);  // ten seconds later
        }
        // (The pause screen's frames count as passes here too.)
        if (pass == 400) machine.PressKey(Key::Escape, machine.Now());
    };
    int32_t clock = w0.clockStart;
    Run();
    // 8000 units of ready phase and about 47,000 of pause are out of the survival clock.
    EXPECT_GT(w0.clockStart - clock, 8000 + 46000);
    EXPECT_LT(w0.clockStart - clock, 8000 + 47500);
    EXPECT_EQ(z.platform.keyboard.KeyEvent(Key::Space), KeyUp) << "the key that ended the pause is cleared";
}

// The window pauses a round when it loses the keyboard only while the round is in play: from the
// ready phase on, not on the pause screen (where that would end the pause), not after the round.
TEST_F(RoundTest, TheMachineIsToldWhileTheRoundIsInPlay) {
    std::vector<bool> inPlay;
    int paused = 0;
    onPass = [&](int pass) {
        inPlay.push_back(machine.RoundIsInPlay());
        if (pass == 100) {
            PressPause();
            machine.PressKey(Key::Space, machine.Now() + 2000000000ull);
            paused = pass;
        }
        if (pass == 300) machine.PressKey(Key::Escape, machine.Now());
    };
    Run();
    ASSERT_GT(inPlay.size(), 300u);
    EXPECT_TRUE(inPlay[1]) << "the ready phase";
    EXPECT_TRUE(inPlay[90]) << "the round before the pause";
    EXPECT_FALSE(inPlay[static_cast<size_t>(paused) + 5]) << "the pause screen";
    EXPECT_TRUE(inPlay.back()) << "the round's last frame";
    EXPECT_FALSE(machine.RoundIsInPlay()) << "after the round";
}

TEST_F(RoundTest, APauseInTheReadyPhaseCountsFromItsOwnStart) {
    std::vector<int16_t> x;
    onPass = [&](int pass) {
        x.push_back(w0.x);
        if (pass == 10) {
            PressPause();
            machine.PressKey(Key::Space, machine.Now() + 2000000000ull);
        }
        if (pass == 150) machine.PressKey(Key::Escape, machine.Now());
    };
    int32_t clock = w0.clockStart;
    Run();
    // The round start is not shifted: after a pause of two seconds the ready phase is over.
    EXPECT_NE(x.back(), 10);
    // The pause is taken out when it ends, and again when the ready phase ends, since that
    // shift counts from the pause's start; the ready time before the pause is not taken out.
    int32_t shifted = w0.clockStart - clock;
    EXPECT_GT(shifted, 2 * 9200);
    EXPECT_LT(shifted, 2 * 9700 + 200);
}

class ScreenshotTest : public RoundTest {
protected:
    test::ScratchWorkingDir dir;
};

TEST_F(ScreenshotTest, F12SavesTheFrameOnTheScreen) {
    std::array<uint8_t, DisplayBytes> before{};
    onPass = [&](int pass) {
        if (pass == 90) {
            before = Display();
            machine.PressKey(Key::F12, machine.Now());
        }
        if (pass == 92) machine.PressKey(Key::Escape, machine.Now());
    };
    Run();
    std::vector<uint8_t> file = test::ReadByteVector("Zulancap.bmp");
    ASSERT_EQ(file.size(), 65078u);
    // Bottom row first.
    bool same = true;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) same &= file[1078 + (199 - y) * 320 + x] == before[y * 320 + x];
    EXPECT_TRUE(same) << "the frame before the key";
    // The message names the file as it is written: on a file system where case matters, the name
    // it gives is a file that is there.
    const std::string message = z.services.messages.slots[z.services.messages.lastSlot].text;
    EXPECT_EQ(message, "Screenshot saved to Zulancap.bmp");
    const std::string named = message.substr(message.rfind(' ') + 1);
    EXPECT_TRUE(fs::is_regular_file(named)) << named;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name != named) ADD_FAILURE() << "another file: " << name;
    }
    EXPECT_EQ(z.services.messages.slots[z.services.messages.lastSlot].colour, 201);
}

}  // namespace
}  // namespace zulan::gametest
