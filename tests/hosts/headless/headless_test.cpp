/*
 * Tests the machine that runs the game without a screen, on a clock of its own: first the script
 * parser, then virtual time, input and screenshots. Parse turns script text into timed events,
 * Options puts them in a HeadlessMachine, and waits or clock readings move time forward. Due
 * events are delivered at a poll, either an explicit Pump or one made by a key query, so the tests
 * sleep first and look afterwards. In the machine tests real time plays no part, so times can be
 * compared exactly.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

#include "platform/command_line.h"
#include "support/headless_machine.h"
#include "hosts/headless/script.h"
#include "platform/keyboard.h"
#include "platform/text_glyphs.h"
#include "platform/timer.h"
#include "support/files.h"

namespace zulan {
namespace {

// Errors are reported with a non-fatal check, so the caller's test goes on with whatever events
// were returned and has to assert the count before indexing.
std::vector<ScriptEvent> Parse(std::string_view text) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_TRUE(ParseScript(text, events, error)) << error;
    return events;
}

TEST(HeadlessScript, SpellsOutTapsTypingAndClicks) {
    auto events = Parse(
        "# a run\n"
        "\n"
        "100 tap Return       # down, then up 50 ms later\n"
        "120 down Left Shift\n"
        "200 type a1 \n"
        "900 mouse 319 199\n"
        "950 click right\n"
        "1000 down #28\n"
        "1000 shot frame 1.bmp\n"
        "2000 close\n");
    struct Expect {
        uint64_t ms;
        ScriptEvent::Kind kind;
        int scancode;
        bool down;
    };
    using K = ScriptEvent::Kind;
    // Events are ordered by time, not by line: the tap at 100 is released at 150, after the key at
    // 120. Typing starts a character every 120 ms and holds it for 50, so a runs 200 to 250 and 1
    // runs 320 to 370. At equal times the script's order stays, so the click's release at 1000
    // precedes #28. Key numbers are USB usage codes, such as 40 for Return.
    const Expect expected[] = {
        {100, K::Key, 40, true}, {120, K::Key, 225, true},
        {150, K::Key, 40, false}, {200, K::Key, 4, true},
        {250, K::Key, 4, false},     {320, K::Key, 30, true},
        {370, K::Key, 30, false},     {900, K::Mouse, -1, false},
        {950, K::Button, -1, true},               {1000, K::Button, -1, false},
        {1000, K::Key, -1, true},                 {1000, K::Shot, -1, false},
        {2000, K::Close, -1, false},
    };
    ASSERT_EQ(events.size(), std::size(expected)) << "the trailing blank of the typed text is not a key";
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].ms, expected[i].ms);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        if (expected[i].kind == K::Key) {
            // For #28 the -1 is compared too: a key given by number has no scancode and carries
            // its number in setOneCode.
            EXPECT_EQ(events[i].scancode, expected[i].scancode);
        }
        if (expected[i].kind == K::Key || expected[i].kind == K::Button) {
            EXPECT_EQ(events[i].down, expected[i].down);
        }
    }
    EXPECT_EQ(events[7].x, 319);
    EXPECT_EQ(events[7].y, 199);
    EXPECT_EQ(events[8].button, 1);
    EXPECT_EQ(events[10].setOneCode, 28);
    EXPECT_EQ(events[11].file, "frame 1.bmp");
    EXPECT_EQ(events[3].line, 5);
}

TEST(HeadlessScript, TypedBlanksAreTheSpaceBar) {
    auto events = Parse("0 type A B\n");
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[2].scancode, 44);
    EXPECT_EQ(events[2].ms, 120u);
    EXPECT_EQ(events[4].scancode, 5);
    EXPECT_EQ(events[4].ms, 240u);
}

struct BadScript {
    std::string text;
    int line;
    const char* why;
};

// GoogleTest finds this by name when it prints a parameter. Cutting at 80 characters keeps the
// script of more than 4100 characters out of the test output, and PrintToString escapes line ends
// and the NUL.
void PrintTo(const BadScript& b, std::ostream* os) { *os << testing::PrintToString(b.text.substr(0, 80)); }

class HeadlessScriptErrors : public testing::TestWithParam<BadScript> {};

TEST_P(HeadlessScriptErrors, NamesTheLine) {
    const BadScript& bad = GetParam();
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseScript(bad.text, events, error));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(error.rfind("line " + std::to_string(bad.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(bad.why), std::string::npos) << error;
}

// The NUL case passes its length of 22, since a plain literal would end at the NUL. The last rows
// depend on derived times: a tap at 9223372036854 is released 50 ms past the limit, and abc typed
// from 9223372036800 puts b at 9223372036920, above the limit of 9223372036854.
INSTANTIATE_TEST_SUITE_P(
    Lines, HeadlessScriptErrors,
    testing::Values(BadScript{"down A\n", 1, "time"}, BadScript{"10 down A\n5 up A\n", 2, "comes before"},
                    BadScript{"# fine\n\n10 down Retrun\n", 3, "unknown key"},
                    BadScript{"10 down F13\n", 1, "unknown key \"F13\""}, BadScript{"10 down\n", 1, "needs a key"},
                    BadScript{"10 down #128\n", 1, "#0 to #127"}, BadScript{"10 hop\n", 1, "unknown event"},
                    BadScript{"10\n", 1, "missing"}, BadScript{"10 type a-b\n", 1, "letters, digits and blanks"},
                    BadScript{"10 mouse 320 0\n", 1, "inside"}, BadScript{"10 mouse 5\n", 1, "mouse X Y"},
                    BadScript{"10 click middle\n", 1, "left or right"}, BadScript{"10 shot\n", 1, "file name"},
                    BadScript{"10 close now\n", 1, "nothing after"}, BadScript{"-5 close\n", 1, "time"},
                    // A NUL is no end of the key name, a line has a length and times have a last moment.
                    BadScript{std::string("10 down A\n20 down A\0B\n", 22), 2, "NUL"},
                    BadScript{"10 type " + std::string(4100, 'a') + "\n", 1, "at most 4096 characters"},
                    BadScript{"18446744073709551615 tap Return\n", 1, "beyond the last moment"},
                    BadScript{"9223372036855 close\n", 1, "beyond the last moment"},
                    BadScript{"9223372036854 tap Return\n", 1, "beyond the last moment"},
                    BadScript{"9223372036800 type abc\n", 1, "beyond the last moment"}));

TEST(HeadlessScript, TheLastMomentTheClockCountsIsStillATime) {
    // The tap's release lands exactly on the last moment.
    auto events = Parse("9223372036804 tap Return\n");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].ms, MaxVirtualMs);
    EXPECT_EQ(events[1].ms * 1000000ull / 1000000ull, MaxVirtualMs) << "no wrap in nanoseconds";
}

// Files that are no script: the reason, and nothing read past the limit. A FIFO is refused without
// waiting for a writer that never comes (each case runs in a child with an alarm).
TEST(HeadlessScript, ADirectoryAFifoOrAHugeFileIsAnError) {
    const auto dir = std::filesystem::temp_directory_path() / ("zulan-script-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "a directory");
    const std::string fifo = (dir / "a fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string huge = (dir / "huge.txt").string();
    {
        // Sparse: 17 MB of NUL bytes that take no room on the disk.
        std::ofstream out(huge, std::ios::binary);
        // Writing one byte at the last offset makes the file exactly 17 MB, one above the limit.
        out.seekp((17 << 20) - 1);
        out.put('\n');
    }
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {{(dir / "a directory").string(), "Is a directory"},
                 {fifo, "not a regular file"},
                 {"/dev/zero", "not a regular file"},
                 {huge, "longer than 16 MB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        // The child sends the reason through its standard error, which comes back in error,
        // because variables set in the child are not seen here. Its status is 0 when the script
        // was refused and 1 when it loaded.
        const int status = test::RunInChild(
            [&] {
                std::vector<ScriptEvent> events;
                std::string why;
                const bool loaded = LoadScript(c.path, events, why);
                std::fputs(why.c_str(), stderr);
                return loaded ? 1 : 0;
            },
            error);
        EXPECT_EQ(status, 0) << "refused at once";
        EXPECT_NE(error.find(c.why), std::string::npos) << error.substr(0, 200);
        EXPECT_NE(error.find(c.path), std::string::npos) << error.substr(0, 200);
        EXPECT_LT(error.size(), 500u) << "the message stays a line";
    }
    std::filesystem::remove_all(dir);
}

// A script's own words are shown with their unprintable bytes written out: a newline or an escape
// sequence in a file cannot split the message or reach the terminal.
TEST(HeadlessScript, WordsOfTheFileAreShownEscaped) {
    std::vector<ScriptEvent> events;
    std::string error;
    // The carriage return ends the word like a blank, so it is missing from the message, while the
    // escape byte inside the word is written out.
    EXPECT_FALSE(ParseScript("100 \x1b[2Jtap\r A\n", events, error));
    EXPECT_EQ(error, "line 1: unknown event \"\\x1b[2Jtap\"");
    EXPECT_FALSE(ParseScript("1\x07 tap A\n", events, error));
    EXPECT_EQ(error, "line 1: a line starts with its time in milliseconds, not \"1\\x07\"");
}

TEST(HeadlessScript, MissingFileIsAnError) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(LoadScript("no such script.txt", events, error));
    EXPECT_NE(error.find("no such script.txt"), std::string::npos);
}

// The limit counts virtual milliseconds, ten minutes by default, and shows up as a QuitRequest at
// a poll. The long retrace run in the clock test passes it without one, as it never calls Pump.
HeadlessPcOptions Options(std::string_view script = "", uint64_t maxMs = 600000) {
    HeadlessPcOptions o;
    o.script = Parse(script);
    o.maxMs = maxMs;
    o.textEcho = nullptr;
    return o;
}

TEST(HeadlessClock, MovesOnlyThroughWaitsFramesAndBusyReads) {
    HeadlessMachine m(Options());
    RetraceTimeline vga;
    EXPECT_EQ(m.MonotonicNanos(), 0u);
    m.WaitRetrace();
    EXPECT_EQ(m.VirtualNanos(), vga.TimeOf(1));
    m.FrameShown();
    EXPECT_EQ(m.VirtualNanos(), vga.TimeOf(1)) << "a frame after a retrace wait takes no more time";
    m.FrameShown();
    EXPECT_EQ(m.VirtualNanos(), vga.TimeOf(2)) << "an unpaced frame waits for the next retrace";
    m.SleepNanos(5000000);
    EXPECT_EQ(m.VirtualNanos(), vga.TimeOf(2) + 5000000);
    m.FrameShown();
    EXPECT_EQ(m.VirtualNanos(), vga.TimeOf(2) + 5000000) << "a frame paced by a delay";

    uint64_t t = m.VirtualNanos();
    EXPECT_EQ(m.MonotonicNanos(), t) << "the first reading after a wait is free";
    EXPECT_EQ(m.MonotonicNanos(), t + HeadlessMachine::FineUnitNanos);
    EXPECT_EQ(m.MonotonicNanos(), t + 2 * HeadlessMachine::FineUnitNanos);
    m.WaitRetrace();
    uint64_t after = m.VirtualNanos();
    EXPECT_EQ(m.MonotonicNanos(), after);
    EXPECT_EQ(m.FramesShown(), 3u);

    // One tick for each of 70086 waits shows that rounding the retrace time to nanoseconds does
    // not add up over a long run.
    for (int i = 0; i < 70086; ++i) m.WaitRetrace();
    EXPECT_EQ(vga.TickAt(m.VirtualNanos()), vga.TickAt(after) + 70086);
}

TEST(HeadlessClock, ABusyWaitOnTheTimeStampEnds) {
    HeadlessMachine m(Options());
    Clock clock(m);
    int32_t start = clock.ReadTimeStamp();
    // Reading k in the loop gives start + k, so 9000 readings pass and the 9001st ends the loop.
    // One unit is 256/1193182 s, about 0.215 ms, which makes about 1.93 s in all.
    int reads = 0;
    while (clock.ReadTimeStamp() - start <= 9000) ++reads;
    EXPECT_EQ(reads, 9000) << "every reading in the loop moves the clock on by one unit";
    EXPECT_NEAR(static_cast<double>(m.VirtualNanos()) / 1e9, 9001 * 256.0 / 1193182, 0.001);
}

TEST(HeadlessClock, TimeOfDayStartsAtNoon) {
    HeadlessMachine m(Options());
    TimeOfDay t = m.GetTimeOfDay();
    EXPECT_EQ(t.hours, 12);
    EXPECT_EQ(t.minutes, 0);
    EXPECT_EQ(t.seconds, 0);
    EXPECT_EQ(t.hundredths, 0);
    // 61.5 s plus one nanosecond less than a hundredth: the rest is cut off, not rounded, so 50
    // stays.
    m.SleepNanos(61500000000ull + 9999999);
    t = m.GetTimeOfDay();
    EXPECT_EQ(t.hours, 12);
    EXPECT_EQ(t.minutes, 1);
    EXPECT_EQ(t.seconds, 1);
    EXPECT_EQ(t.hundredths, 50);
}

TEST(HeadlessInput, KeysArriveWhenVirtualTimeReachesThem) {
    HeadlessMachine m(Options("100 down Up\n200 up Up\n300 tap Pause\n"));
    Keyboard keyboard(m);
    keyboard.InstallKeyboard();
    m.SleepNanos(99000000);
    // KeyEvent itself lets due script events in, so no Pump is needed. At 99 ms the key is up, one
    // more millisecond brings the press, and reading it once turns pressed into held.
    EXPECT_EQ(keyboard.KeyEvent(Key::Up), KeyUp);
    m.SleepNanos(1000000);
    EXPECT_EQ(keyboard.KeyEvent(Key::Up), KeyPressed);
    EXPECT_EQ(keyboard.KeyEvent(Key::Up), KeyHeld);
    m.SleepNanos(100000000);
    EXPECT_EQ(keyboard.KeyEvent(Key::Up), KeyReleased);
    m.SleepNanos(100000000);
    EXPECT_EQ(keyboard.KeyEvent(KeyPause), KeyPressed) << "scripted keys go through the same translation";
}

// A test playing along adds events after each frame: they come at the next poll that reaches
// their time, in time order among the waiting ones, and never earlier than a poll already made.
TEST(HeadlessInput, EventsAddedAfterAFrameComeInTimeOrder) {
    // The callback goes into the options before the machine exists, so it reaches the machine
    // through a pointer filled in after construction. No frame may be shown before that.
    HeadlessMachine* machine = nullptr;
    HeadlessPcOptions o = Options("100 down A\n300 up A\n");
    int frames = 0;
    o.onFrame = [&] {
        ++frames;
        if (frames != 1) return;
        machine->AddEvents(Parse("200 down B\n300 up B\n"));
        machine->AddEvents(Parse("100 down C\n"));
    };
    HeadlessMachine m(std::move(o));
    machine = &m;
    Keyboard keyboard(m);
    keyboard.InstallKeyboard();
    m.SleepNanos(50000000);
    m.Pump();
    EXPECT_EQ(m.EarliestNewEventMs(), 51u) << "the last poll was at 50 ms";
    m.FrameShown();
    EXPECT_EQ(frames, 1);
    m.SleepNanos(60000000);  // 110 ms
    EXPECT_EQ(keyboard.KeyEvent(0x1E), KeyPressed);
    EXPECT_EQ(keyboard.KeyEvent(0x2E), KeyPressed) << "C, added for 100 ms";
    EXPECT_EQ(keyboard.KeyEvent(0x30), KeyUp) << "B waits for 200 ms";
    m.SleepNanos(100000000);  // 210 ms
    EXPECT_EQ(keyboard.KeyEvent(0x30), KeyPressed);
    EXPECT_EQ(keyboard.KeyEvent(0x30), KeyHeld);
    m.SleepNanos(100000000);  // 310 ms
    EXPECT_EQ(keyboard.KeyEvent(0x30), KeyReleased) << "B's up, added with it";
}

TEST(HeadlessInput, RepeatedDownIsTheKeyboardsRepeat) {
    HeadlessMachine m(Options("0 down A\n10 down A\n20 down Pause\n30 down Pause\n"));
    Keyboard keyboard(m);
    keyboard.InstallKeyboard();
    m.Pump();
    EXPECT_EQ(keyboard.KeyEvent(0x1E), KeyPressed);
    // Clearing makes the key read as up until another make arrives, so the press seen at 10 ms can
    // only come from the repeated down.
    keyboard.ClearKeys();
    m.SleepNanos(10000000);
    EXPECT_EQ(keyboard.KeyEvent(0x1E), KeyPressed) << "the repeat's make shows the key down again";
    m.SleepNanos(10000000);
    EXPECT_EQ(keyboard.KeyEvent(KeyPause), KeyPressed);
    m.SleepNanos(10000000);
    EXPECT_EQ(keyboard.KeyEvent(KeyPause), KeyUp) << "Pause does not repeat";
}

TEST(HeadlessInput, AKeyPollLoopAloneStillReachesTheScript) {
    HeadlessMachine m(Options("500 down Space\n"));
    Keyboard keyboard(m);
    keyboard.InstallKeyboard();
    // The loop has no wait, so its own key queries have to move virtual time to 500 ms. The poll
    // limit makes a clock that stands still a failure and not a hang.
    long polls = 0;
    while (!keyboard.AnyKeyDown() && polls < 10000000) ++polls;
    EXPECT_EQ(keyboard.state.pressed[Key::Space], 1);
    EXPECT_GE(m.VirtualNanos(), 500000000u);
}

TEST(HeadlessInput, CloseAndTheTimeLimitAreQuitRequestsOnce) {
    {
        HeadlessMachine m(Options("50 close\n60 down A\n"));
        m.SleepNanos(49000000);
        EXPECT_NO_THROW(m.Pump());
        m.SleepNanos(1000000);
        EXPECT_THROW(m.Pump(), QuitRequest);
        EXPECT_NO_THROW(m.Pump()) << "the request comes once; the program then shuts down";
    }
    {
        HeadlessMachine m(Options("", 1000));
        // Seventy retraces stay just under the 1000 ms limit and the 71st passes it, so the polls
        // before that must not throw.
        for (int i = 0; i < 70; ++i) {
            m.WaitRetrace();
            EXPECT_NO_THROW(m.Pump());
        }
        m.WaitRetrace();
        EXPECT_THROW(m.Pump(), QuitRequest);
        EXPECT_NO_THROW(m.Pump());
    }
}

TEST(HeadlessInput, TheMouseOnlyWhenAsked) {
    int16_t buttons = 0;
    {
        HeadlessMachine m(Options("0 mouse 100 50\n"));
        EXPECT_EQ(m.ResetMouse(buttons), 0) << "no driver answers";
    }
    HeadlessPcOptions o = Options("0 mouse 100 50\n10 click left\n");
    o.mouse = true;
    HeadlessMachine m(std::move(o));
    EXPECT_EQ(m.ResetMouse(buttons), -1);
    m.Pump();
    MouseReading reading = m.ReadMouse();
    EXPECT_EQ(reading.column, 200) << "driver columns are pixels times two";
    EXPECT_EQ(reading.row, 50);
    // The click presses at 10 ms and releases at 60, so one poll at 100 ms has both to count.
    m.SleepNanos(100000000);
    m.Pump();
    EXPECT_EQ(m.MousePresses(0), 1);
    EXPECT_EQ(m.MouseReleases(0), 1);
}

using test::ReadByteVector;

class HeadlessShot : public testing::Test {
protected:
    std::string Path(const char* name) { return dir.File(name); }
    test::ScratchDir dir;
};

TEST_F(HeadlessShot, GraphicsModeSavesTheDisplayInTheLivePalette) {
    std::string file = Path("graphics.bmp");
    HeadlessMachine m(Options("10 shot " + file + "\n"));
    m.SetVideoMode(GraphicsMode);
    std::fill_n(m.DisplayPage(), DisplayBytes, uint8_t{5});
    m.DisplayPage()[0] = 9;  // top-left
    m.SetPaletteEntry(5, 63, 32, 0);
    m.SleepNanos(10000000);
    m.Pump();
    std::vector<uint8_t> bmp = ReadByteVector(file);
    // 14 + 40 bytes of headers, 256 palette entries of 4 bytes and 320 x 200 pixels: 54 + 1024 +
    // 64000 = 65078. The size is asserted first because the lines below index into the data.
    ASSERT_EQ(bmp.size(), 65078u);
    // Palette entries are stored blue, green, red. The 6-bit levels come out times four: 63 gives
    // 252, 32 gives 128 and 0 stays 0.
    EXPECT_EQ(bmp[54 + 4 * 5 + 0], 0);
    EXPECT_EQ(bmp[54 + 4 * 5 + 1], 128);
    EXPECT_EQ(bmp[54 + 4 * 5 + 2], 252);
    EXPECT_EQ(bmp[1078 + 199 * 320], 9) << "rows are stored from the bottom";
    EXPECT_EQ(bmp[1078], 5);
}

TEST_F(HeadlessShot, TextModeDrawsTheTextScreen) {
    std::string file = Path("text.bmp");
    HeadlessMachine m(Options("0 shot " + file + "\n"));
    m.SetTextColour(15, 1);
    m.PrintText("H");
    m.EndTextLine();
    m.Pump();
    std::vector<uint8_t> bmp = ReadByteVector(file);
    ASSERT_EQ(bmp.size(), 1078u + 640 * 400);
    auto pixel = [&](int x, int y) { return bmp[1078 + (399 - y) * 640 + x]; };
    const auto& h = Glyph('H');
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The glyph row's highest bit is the leftmost pixel, so x 0 tests 0x80 and x 7 tests
            // 0x01.
            bool lit = (h[y] & (0x80 >> x)) != 0;
            ASSERT_EQ(pixel(x, y), lit ? 63 : 1) << x << "," << y << ": white on blue";
        }
    }
    // Text colour 15 is saved as pixel value 63, while blue keeps 1, so the checks look up both
    // entries in the saved palette. Offset 2 is red and offset 0 is blue.
    EXPECT_EQ(bmp[54 + 4 * 63 + 2], 252) << "white is in the DAC's entry 63";
    EXPECT_EQ(bmp[54 + 4 * 1 + 0], 168) << "blue in entry 1";
}

}  // namespace
}  // namespace zulan
