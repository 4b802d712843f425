/*
 * Exercises the simulated machine and the text screen. The mouse and palette cases inject
 * movement, button changes and colours into a TestMachine, then read the results back through the
 * call registers or the palette getter. The text cases write to a TextScreen that echoes into a
 * memory stream, so its cell grid and its echoed lines can both be compared.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/text_screen.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

// One set of registers serves the whole sequence. ax selects the function and comes back changed,
// so it is set again before each call. For functions 5 and 6, bx goes in as the button number and
// comes back as the count.
TEST(MouseDriver, CountsPressesAndReleasesSinceTheLastQuery) {
    TestMachine machine("", true);
    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    machine.MouseCall(ax, bx, cx, dx);
    EXPECT_EQ(ax, -1);
    EXPECT_EQ(bx, 2);
    machine.MoveMouse(700, 150);
    machine.SetMouseButton(0, true);
    machine.SetMouseButton(0, false);
    machine.SetMouseButton(0, true);
    ax = 3;
    machine.MouseCall(ax, bx, cx, dx);
    EXPECT_EQ(bx, 1);
    EXPECT_EQ(cx, 639) << "positions stay inside the driver's range";
    EXPECT_EQ(dx, 150);
    ax = 5, bx = 0;
    machine.MouseCall(ax, bx, cx, dx);
    EXPECT_EQ(bx, 2);
    ax = 5, bx = 0;
    machine.MouseCall(ax, bx, cx, dx);
    EXPECT_EQ(bx, 0) << "the count starts again after a query";
    ax = 6, bx = 0;
    machine.MouseCall(ax, bx, cx, dx);
    EXPECT_EQ(bx, 1);
    ax = 0x0B;
    machine.MouseCall(ax, bx, cx, dx);
    // Motion is counted from 320,100, and from the clamped column: 639 - 320 = 319 rather than 700
    // - 320, and 150 - 100 = 50. Reading it starts the count again, hence the 0 below.
    EXPECT_EQ(cx, 639 - 320);
    EXPECT_EQ(dx, 50);
    ax = 0x0B;
    machine.MouseCall(ax, bx, cx, dx);
    EXPECT_EQ(cx, 0);
}

TEST(MouseDriver, AbsentDriverAnswersTheResetWithZero) {
    TestMachine machine("", false);
    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    machine.MouseCall(ax, bx, cx, dx);
    EXPECT_EQ(ax, 0);
}

TEST(Dac, SixBitEntriesAndModes) {
    TestMachine machine;
    machine.SetPaletteEntry(63, 21, 63, 70);
    uint8_t r, g, b;
    machine.GetPaletteEntry(63, r, g, b);
    EXPECT_EQ(r, 21);
    EXPECT_EQ(g, 63);
    // 70 is 64 + 6, so the six bits kept leave 6.
    EXPECT_EQ(b, 70 & 63);
    int16_t columns = 0;
    EXPECT_EQ(machine.GetVideoMode(columns), TextMode);
    EXPECT_EQ(columns, 80);
    machine.SetVideoMode(GraphicsMode);
    EXPECT_EQ(machine.GetVideoMode(columns), GraphicsMode);
}

std::string Echo(void (*write)(TextScreen&)) {
    char* buffer = nullptr;
    size_t size = 0;
    // open_memstream fills in buffer and size for good only at fclose, and the caller must free
    // the buffer. The inner block destroys the screen while its stream is still open.
    std::FILE* stream = open_memstream(&buffer, &size);
    {
        TextScreen screen(stream);
        write(screen);
    }
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(TextScreen, EchoesFinishedLinesAndKeepsCells) {
    std::string echo = Echo([](TextScreen& s) {
        s.SetColour(15, 1);
        // Eighty blanks colour the whole top row with 1 * 16 + 15 = 0x1F. SetCursor counts from 1
        // and Cell from 0, so column 35 is cell 34.
        s.Print(std::string(80, ' '));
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
        // The first 24 lines bring the cursor to row 24, and the last six scroll the screen once
        // each.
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
