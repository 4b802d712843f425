/*
 * Checks the PC that the game talks to: mouse driver, palette, keyboard bytes, quitting, news of a
 * remote player and the text screen. The machine tests play the host's side, moving the mouse or
 * queueing events, then ask through the calls a program would use. Queued events are taken in
 * while the machine pumps or waits, so a test does one of these before it looks. The text screen
 * writes to a memory stream and needs no machine.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/text_screen.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

TEST(MouseDriver, CountsPressesAndReleasesSinceTheLastQuery) {
    TestMachine machine("", true);
    int16_t buttons = 0;
    EXPECT_EQ(machine.ResetMouse(buttons), -1);
    EXPECT_EQ(buttons, 2);
    machine.MoveMouse(700, 150);
    machine.SetMouseButton(0, true);
    machine.SetMouseButton(0, false);
    machine.SetMouseButton(0, true);
    MouseReading reading = machine.ReadMouse();
    EXPECT_EQ(reading.buttons, 1);
    EXPECT_EQ(reading.column, 639) << "positions stay inside the driver's range";
    EXPECT_EQ(reading.row, 150);
    EXPECT_EQ(machine.MousePresses(0), 2);
    EXPECT_EQ(machine.MousePresses(0), 0) << "the count starts again after a query";
    EXPECT_EQ(machine.MouseReleases(0), 1);
    EXPECT_EQ(machine.MouseReleases(2), 0) << "a button the driver does not have";
    int16_t x = 0, y = 0;
    // Motion runs from the last query and from the clamped position: the pointer began at 320,
    // 100, so column 639 gives 319, where an unclamped 700 would give 380. Asking clears it, hence
    // the 0 that follows.
    machine.MouseMotion(x, y);
    EXPECT_EQ(x, 639 - 320);
    EXPECT_EQ(y, 50);
    machine.MouseMotion(x, y);
    EXPECT_EQ(x, 0);
}

TEST(MouseDriver, AbsentDriverAnswersNothing) {
    TestMachine machine("", false);
    int16_t buttons = 0;
    EXPECT_EQ(machine.ResetMouse(buttons), 0);
    EXPECT_EQ(buttons, 0);
    machine.MoveMouse(100, 100);
    machine.SetMouseButton(0, true);
    EXPECT_EQ(machine.ReadMouse().buttons, 0);
    // Only button 0 was pressed, so the 1 that comes back is the argument left untouched, not a
    // count.
    EXPECT_EQ(machine.MousePresses(1), 1) << "the register that asked stays as it was";
    int16_t x = 7, y = 9;
    machine.MouseMotion(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
}

TEST(Dac, SixBitEntriesAndModes) {
    TestMachine machine;
    // An entry keeps six bits per colour: 70 (64 + 6) reads back as 6, while 63, the largest
    // value, survives.
    machine.SetPaletteEntry(63, 21, 63, 70);
    uint8_t r, g, b;
    machine.GetPaletteEntry(63, r, g, b);
    EXPECT_EQ(r, 21);
    EXPECT_EQ(g, 63);
    EXPECT_EQ(b, 70 & 63);
    EXPECT_EQ(machine.VideoMode(), TextMode);
    EXPECT_EQ(machine.TextColumns(), 80);
    machine.SetVideoMode(GraphicsMode);
    EXPECT_EQ(machine.VideoMode(), GraphicsMode);
    EXPECT_EQ(machine.TextColumns(), 40);
}

// The PC's keyboard from the host's key events: the bytes its keyboard handler is handed.
struct Keys : ScanByteSink {
    void OnScanByte(uint8_t b) override { bytes.push_back(b); }
    // Empties the list as it hands it over, so each check sees just the bytes sent since the one
    // before.
    std::vector<uint8_t> Take() {
        std::vector<uint8_t> out;
        out.swap(bytes);
        return out;
    }
    std::vector<uint8_t> bytes;
};

HostEvent KeyEvent(bool down, int position) {
    HostEvent e{down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp};
    e.code = static_cast<int16_t>(position);
    return e;
}

using Bytes = std::vector<uint8_t>;
constexpr int PositionA = 4, PositionUp = 82;  // USB usage numbers

TEST(PcKeyboard, HostKeysBecomeThePcKeyboardsBytes) {
    TestMachine pc;
    Keys keys;
    pc.SetScanByteSink(&keys);
    auto send = [&](const HostEvent& e) {
        pc.QueueEvent(e, pc.Now());
        pc.Pump();
        return keys.Take();
    };
    EXPECT_EQ(send(KeyEvent(false, PositionA)), Bytes{}) << "an up of a key never seen down sends nothing";
    EXPECT_EQ(send(KeyEvent(true, PositionA)), Bytes{0x1E});
    EXPECT_EQ(send(KeyEvent(true, PositionA)), Bytes{0x1E}) << "a second down is the keyboard's repeat";
    // The extra parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ(send(KeyEvent(true, PositionUp)), (Bytes{0xE0, 0x48}));
    // A release is the press code with the top bit set: 0x1E + 0x80 = 0x9E.
    EXPECT_EQ(send(KeyEvent(false, PositionA)), Bytes{0x9E});
    HostEvent raw{HostEvent::Kind::ScanByte};
    raw.code = 0x45;
    EXPECT_EQ(send(raw), Bytes{0x45}) << "a byte as the keyboard sends it goes through as it is";
}

// A lost keyboard lets go of every key held; it presses Pause only for a player who left a round
// in play, with the option on.
TEST(PcKeyboard, ALostKeyboardLetsGoAndPausesOnlyARoundInPlay) {
    struct Case {
        const char* what;
        bool option, inRound, playerLeft, pauses;
    } cases[] = {
        {"the player left a round", true, true, true, true},
        {"on another screen", true, false, true, false},
        {"with the option off", false, true, true, false},
        {"the window's own moment (full screen)", true, true, false, false},
    };
    // Pause sends press and release in one go: 0x1D and 0x45, then the same two with the top bit
    // set, each pair behind 0xE1.
    const Bytes pause{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TestHost stands first among the bases so that it is built before Machine is handed it;
        // in the other order Machine would receive a host not yet constructed.
        struct Pc : TestHost, Machine {
            explicit Pc(bool option) : Machine(*this, MachineOptions{"", nullptr, false, option}) {}
        } pc(c.option);
        Keys keys;
        pc.SetScanByteSink(&keys);
        pc.RoundInPlay(c.inRound, {});
        pc.QueueEvent(KeyEvent(true, PositionUp), 0);
        pc.Machine::Pump();
        keys.Take();
        HostEvent lost{HostEvent::Kind::FocusLost};
        lost.down = c.playerLeft;
        pc.QueueEvent(lost, 0);
        pc.Machine::Pump();
        // The held key is let go first, 0x48 + 0x80 = 0xC8 behind its prefix, and any Pause comes
        // after it.
        Bytes expected{0xE0, 0xC8};
        if (c.pauses) expected.insert(expected.end(), pause.begin(), pause.end());
        EXPECT_EQ(keys.Take(), expected);
    }
}

TEST(PcKeyboard, AClosedWindowEndsTheProgramOnceAtThePump) {
    TestMachine pc;
    pc.RequestQuit(0);
    pc.WaitRetrace();  // taken while waiting, thrown at the next look for input
    EXPECT_THROW(pc.Pump(), QuitRequest);
    // The throw uses up the request, so a caller that catches QuitRequest can pump again.
    EXPECT_NO_THROW(pc.Pump());
}

std::string Echo(void (*write)(TextScreen&)) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    {
        // The inner block destroys the screen while its stream is still open. After fclose the
        // buffer and size of open_memstream are final; the text is copied out before the buffer is
        // freed.
        TextScreen screen(stream);
        write(screen);
    }
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// A remote player's comings and goings: whether one steers worm 2 follows the latest; the message
// line is handed each once, oldest first, the latest two of more; a change no host sends is ignored.
TEST(RemotePlayer, TheLatestTwoChangesAreHandedOnceInOrder) {
    using C = RemotePlayerChange;
    // Codes 0, 1 and 2 are joined, left and lost. After 0, 1, 0 the first join is dropped and two
    // changes remain; 7 and -1 are ignored without pushing out the join before them.
    struct Case {
        std::vector<int> sent;
        std::vector<C> taken;
        bool joined;
    };
    const std::vector<Case> cases = {
        {{}, {}, false},
        {{0}, {C::Joined}, true},
        {{0, 1}, {C::Joined, C::Left}, false},
        {{0, 1, 0}, {C::Left, C::Joined}, true},
        {{0, 2, 0, 2}, {C::Joined, C::Lost}, false},
        {{0, 7, -1}, {C::Joined}, true},
    };
    for (const Case& c : cases) {
        TestMachine machine;
        for (int code : c.sent) {
            HostEvent e{HostEvent::Kind::RemotePlayer};
            e.code = static_cast<int16_t>(code);
            machine.QueueEvent(e);
        }
        machine.Pump();
        std::vector<C> taken;
        for (C change{}; machine.TakeRemotePlayerChange(change);) taken.push_back(change);
        EXPECT_EQ(taken, c.taken) << testing::PrintToString(c.sent);
        EXPECT_EQ(machine.RemotePlayerJoined(), c.joined) << testing::PrintToString(c.sent);
        C none{};
        EXPECT_FALSE(machine.TakeRemotePlayerChange(none)) << "once";
    }
}

TEST(TextScreen, EchoesFinishedLinesAndKeepsCells) {
    std::string echo = Echo([](TextScreen& s) {
        s.SetColour(15, 1);
        s.Print(std::string(80, ' '));
        // SetCursor counts from 1, Cell and CursorRow from 0, so column 35 is cell 34. The blanks
        // that filled the row do not reach the echo, which begins at the text.
        s.SetCursor(1, 35);
        s.Print("ZULAN v0.42");
        s.EndLine();
        s.SetColour(7, 0);
        s.Print("");
        s.EndLine();
        s.Print("Mouse init... ");
        s.Print("No mouse found!");
        s.EndLine();
        EXPECT_EQ(s.Cell(0, 34).character, 'Z');
        EXPECT_EQ(s.Cell(0, 34).attribute, 0x1F);
        EXPECT_EQ(s.Cell(0, 0).attribute, 0x1F);
        EXPECT_EQ(s.Cell(2, 0).character, 'M');
        EXPECT_EQ(s.Cell(2, 0).attribute, 0x07);
        EXPECT_EQ(s.CursorRow(), 3);
    });
    EXPECT_EQ(echo, "ZULAN v0.42\n\nMouse init... No mouse found!\n");
}

TEST(TextScreen, ScrollsAtTheBottom) {
    Echo([](TextScreen& s) {
        for (int i = 0; i < 30; ++i) {
            s.Print("line " + std::to_string(i));
            s.EndLine();
        }
        EXPECT_EQ(s.Cell(23, 5).character, '2');  // "line 29" sits on the row above the cursor
        EXPECT_EQ(s.Cell(23, 6).character, '9');
        EXPECT_EQ(s.CursorRow(), 24);
    });
}

}  // namespace
}  // namespace zulan
