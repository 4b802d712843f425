#pragma once
// A fresh game on the test machine, with pictures, texts and a font made up for the tests: every
// worm tile, item picture and the ready picture is a solid block of its own colour, so a pixel
// tells which of them was drawn there.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/drawing.h"
#include "game/items.h"
#include "platform/wide_unsigned.h"
#include "services/message_line.h"
#include "shell/zulan.h"
#include "support/test_machine.h"

namespace zulan::gametest {

constexpr uint8_t TileColour(int worm, int tile) { return static_cast<uint8_t>(100 + 20 * worm + tile); }
constexpr uint8_t ItemColour(int kind) { return static_cast<uint8_t>(60 + kind); }
constexpr uint8_t ReadyColour = 90;
constexpr uint8_t StatusBarColour = 3;
constexpr int16_t ItemWidths[9] = {2, 2, 2, 2, 2, 3, 3, 3, 3};

// Nanoseconds after which the fine clock has moved on by exactly `units`.
inline uint64_t NanosOfUnits(int64_t units) {
    WideUnsigned scaled = static_cast<WideUnsigned>(units) * 256ull * 1000000000ull;
    return static_cast<uint64_t>((scaled + TimerClockHz - 1) / TimerClockHz);
}

inline void SolidBlock(uint8_t* at, int width, int height, uint8_t colour) {
    SetImageSize(at, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    std::memset(at + ImageHeaderBytes, colour, static_cast<size_t>(width * height));
}

class GameTest : public ::testing::Test {
protected:
    GameTest() : zp(MakeZulan(machine)), z(*zp) {
        z.platform.keyboard.InstallKeyboard();
        z.platform.random.Seed(20261220);
        OpenStore();
        MakePictures();
        MakeTexts();
        MakeFont();
        GameSettings& s = z.game.settings;
        s.keys = DefaultKeys;
        SetName(0, "Player 1");
        SetName(1, "Player 2");
        for (int k = 0; k < 9; ++k) z.game.ItemCellWidth[k] = ItemWidths[k];
        z.shared.MessageGroupEnd = {4, 9, 14, 19, 0};
        z.shared.Stars.count = 180;
        z.shared.Stars.centreX = 160;
        z.shared.Stars.centreY = 100;
        z.shared.Stars.interval = 250;
        // The clock's origin: units count from here.
        origin = z.platform.ReadTimeStamp();
    }

    void OpenStore() {
        ImageStore& store = z.platform.store;
        store.Open();
        store.LayOutSlots();
        store.LayOutSections();
    }

    void MakePictures() {
        ScreenPage& sheet = z.SheetPage;
        sheet.fill(0);
        for (int p = 0; p < 2; ++p)
            for (int t = 0; t < 8; ++t) SolidBlock(sheet.data() + TileOffset(p, t), 5, 5, TileColour(p, t));
        z.platform.store.SaveSlot(Slot::WormTiles, sheet.data());
        sheet.fill(0);
        for (int k = 0; k < 9; ++k)
            SolidBlock(sheet.data() + ItemPicturePitch * k, 5 * ItemWidths[k], 5, ItemColour(k));
        z.platform.store.SaveSlot(Slot::ItemPictures, sheet.data());
        ScreenPage& work = z.WorkPage;
        work.fill(0);
        SolidBlock(work.data(), 20, 10, ReadyColour);
        z.platform.store.SaveSlot(Slot::ReadyPicture, work.data());
        work.fill(0);
        std::memset(work.data() + 14 * ScreenWidth, StatusBarColour, ScreenWidth);
        z.platform.store.SaveSlot(Slot::StatusBar, work.data());
        work.fill(0);
        sheet.fill(0);
    }

    void MakeTexts() {
        for (int i = 0; i < 20; ++i) {
            std::string remark = "remark " + std::to_string(i) + " $1 $2";
            z.platform.store.AppendText(remark, TextSection::GameMessages);
        }
        for (int i = 0; i < 8; ++i) {
            std::string info = "info " + std::to_string(i) + " $1";
            z.platform.store.AppendText(info, 4);
        }
    }

    // Every printable character a block four pixels wide, advancing by five; the blank empty.
    void MakeFont() {
        InstalledFont& font = z.gfx.font;
        for (int c = 33; c < 127; ++c) std::memset(font.glyphs.data() + 8 * c, 0xF0, 8);
        font.widths.fill(5);
        font.height = 8;
    }

    void SetName(int p, const char* name) {
        auto& n = z.game.players[p].name;
        n.fill(' ');
        std::memcpy(n.data(), name, std::min<size_t>(std::strlen(name), n.size()));
    }

    // A worm at (x, y) heading `direction` with no body yet, able to step at once.
    void PlaceWorm(int p, int16_t x, int16_t y, int16_t direction) {
        PlayerRecord& w = z.game.players[p];
        w.x = w.tailX = x;
        w.y = w.tailY = y;
        w.direction = w.lastDirection = direction;
        w.length = 0;
        w.targetLength = 3;
        w.stepDelay = 350;
        w.flags = 0;
        w.lastStep = TimeAfterNow(-100000);
    }
    // Keeps a worm from stepping for a long time.
    void HoldWorm(int p) { z.game.players[p].lastStep = TimeAfterNow(100000000); }

    int32_t Now() { return z.platform.ReadTimeStamp(); }
    int32_t TimeAfterNow(int64_t units) { return static_cast<int32_t>(static_cast<int64_t>(Now()) + units); }
    // Moves the clock on to exactly `units` after the origin.
    void SetUnits(int64_t units) {
        uint64_t target = NanosOfUnits(units);
        if (target > machine.Now()) machine.Advance(target - machine.Now());
    }
    void AdvanceUnits(int64_t units) { SetUnits(static_cast<int64_t>(Now()) - origin + units); }

    // A key goes down now (the next query reports it pressed) and up again later.
    void Press(int code) {
        machine.PressKey(code, machine.Now());
        machine.Pump();
    }
    void Release(int code) {
        machine.ReleaseKey(code, machine.Now());
        machine.Pump();
    }
    void PressPause() {
        for (int b : {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5})
            machine.QueueScanByte(static_cast<uint8_t>(b), machine.Now());
        machine.Pump();
    }

    uint8_t Pixel(const ScreenPage& page, int x, int y) const { return page[static_cast<size_t>(y * ScreenWidth + x)]; }
    uint8_t Shown(int x, int y) { return machine.DisplayPage()[y * ScreenWidth + x]; }
    // The colour at the middle of arena cell (x, y) of a page.
    uint8_t CellColour(const uint8_t* page, int x, int y) const {
        return page[(5 * y + ArenaTop + 2) * ScreenWidth + 5 * x + 2];
    }

    // The cells of worm p's layer of the arena that hold a piece of it.
    int CellsOf(int p) const {
        int n = 0;
        for (int i = 0; i < ArenaLayerCells; ++i) n += z.game.arena.cells[ArenaLayerCells * p + i] != 0;
        return n;
    }

    const MessageSlot& Message(int slot) const { return z.services.messages.slots[slot]; }

    TestMachine machine;
    std::unique_ptr<Zulan> zp;
    Zulan& z;
    int32_t origin = 0;
};

}  // namespace zulan::gametest
