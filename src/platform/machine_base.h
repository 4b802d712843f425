#pragma once
// What both machines share: the display memory and DAC, the video mode, the text console, the
// mouse driver's counters and the keyboard byte hand-over. A backend adds the window (or the
// virtual clock and the script) and feeds input through the protected calls.
#include <array>
#include <cstdio>

#include "platform/cache_line.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

namespace zulan {

class MachineBase : public Machine {
public:
    MachineBase(std::string commandLine, std::FILE* textEcho, bool mousePresent);

    uint8_t* DisplayPage() override { return display_.data(); }
    const uint8_t* DisplayMemory() const { return display_.data(); }
    void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override;
    void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) override;
    uint16_t GetVideoMode(int16_t& columns) override;
    void SetVideoMode(uint16_t mode) override;

    void ClearText() override { text_.Clear(); }
    void SetTextCursor(int row, int column) override { text_.SetCursor(row, column); }
    void SetTextColour(uint8_t foreground, uint8_t background) override { text_.SetColour(foreground, background); }
    void PrintText(std::string_view text) override { text_.Print(text); }
    void EndTextLine() override { text_.EndLine(); }

    void SetScanByteSink(ScanByteSink* sink) override { sink_ = sink; }
    void MouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) override;
    const std::string& CommandLine() override { return commandLine_; }

    const TextScreen& Text() const { return text_; }
    uint16_t VideoMode() const { return videoMode_; }
    // The 6-bit DAC as the game last wrote it: 256 x (R, G, B).
    const std::array<uint8_t, 768>& Dac() const { return dac_; }
    uint32_t DacVersion() const { return dacVersion_; }

protected:
    void DeliverScanByte(uint8_t byte) {
        if (sink_) sink_->OnScanByte(byte);
    }
    // Pointer position in driver units (0..639, 0..199) and button changes (0 left, 1 right).
    void MouseMovedTo(int driverX, int driverY);
    void MouseButton(int button, bool down);

private:
    alignas(CacheLine) std::array<uint8_t, DisplayBytes> display_{};
    std::array<uint8_t, 768> dac_{};
    uint32_t dacVersion_ = 0;
    uint16_t videoMode_ = TextMode;
    TextScreen text_;
    ScanByteSink* sink_ = nullptr;
    std::string commandLine_;

    bool mousePresent_;
    int16_t mouseX_ = 320, mouseY_ = 100, buttons_ = 0;
    std::array<int16_t, 2> presses_{}, releases_{};
    int16_t motionX_ = 0, motionY_ = 0;
};

}  // namespace zulan
