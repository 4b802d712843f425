#pragma once
// What a recording and a playback both are on the outside: a machine around the real one that
// lets the picture, the palette and the text screen straight through to it, counting each call
// while the run is being written down or checked (the count is part of every checkpoint).
#include <cstdint>

#include "platform/machine.h"

namespace zulan::replay {

class CountingMachine : public Machine {
public:
    explicit CountingMachine(Machine& inner) : inner_(inner) {}

    uint8_t* DisplayPage() override { return Count(), inner_.DisplayPage(); }
    void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override {
        Count();
        inner_.SetPaletteEntry(index, red, green, blue);
    }
    void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) override {
        Count();
        inner_.GetPaletteEntry(index, red, green, blue);
    }
    uint16_t GetVideoMode(int16_t& columns) override { return Count(), inner_.GetVideoMode(columns); }
    void SetVideoMode(uint16_t mode) override { Count(), inner_.SetVideoMode(mode); }
    void ClearText() override { Count(), inner_.ClearText(); }
    void SetTextCursor(int row, int column) override { Count(), inner_.SetTextCursor(row, column); }
    void SetTextColour(uint8_t foreground, uint8_t background) override {
        Count();
        inner_.SetTextColour(foreground, background);
    }
    void PrintText(std::string_view text) override { Count(), inner_.PrintText(text); }
    void EndTextLine() override { Count(), inner_.EndTextLine(); }
    // The game's keyboard handler: the bytes reach it through the recording or the playback.
    void SetScanByteSink(ScanByteSink* sink) override { Count(), sink_ = sink; }

protected:
    // Whether calls count now: while the run is written down or played back, not after its end.
    virtual bool Counting() const = 0;
    void Count() {
        if (Counting()) ++calls_;
    }

    Machine& inner_;
    ScanByteSink* sink_ = nullptr;
    uint64_t calls_ = 0;
};

}  // namespace zulan::replay
