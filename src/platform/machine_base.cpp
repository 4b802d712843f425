#include "platform/machine_base.h"

#include <algorithm>
#include <utility>

#include "platform/text_glyphs.h"

namespace zulan {

MachineBase::MachineBase(std::string commandLine, std::FILE* textEcho, bool mousePresent)
    : text_(textEcho), commandLine_(std::move(commandLine)), mousePresent_(mousePresent) {
    // The machine starts in text mode with the text colours in the DAC, as after a mode set.
    LoadTextPalette(*this);
}

void MachineBase::SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t* e = &dac_[index * 3u];
    e[0] = red & 63;
    e[1] = green & 63;
    e[2] = blue & 63;
    ++dacVersion_;
}

void MachineBase::GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    const uint8_t* e = &dac_[index * 3u];
    red = e[0];
    green = e[1];
    blue = e[2];
}

uint16_t MachineBase::GetVideoMode(int16_t& columns) {
    columns = videoMode_ == TextMode ? 80 : 40;
    return videoMode_;
}

void MachineBase::SetVideoMode(uint16_t mode) {
    if (mode != TextMode && mode != GraphicsMode) return;
    videoMode_ = mode;
    ++dacVersion_;
    // Setting the text mode reloads its colours, so the exit lines are readable whatever the
    // game left in the DAC.
    if (mode == TextMode) LoadTextPalette(*this);
}

void MachineBase::MouseMovedTo(int driverX, int driverY) {
    driverX = std::clamp(driverX, 0, 639);
    driverY = std::clamp(driverY, 0, 199);
    // The motion counters run in mickeys; eight per eight driver units is the usual ratio.
    motionX_ = static_cast<int16_t>(motionX_ + (driverX - mouseX_));
    motionY_ = static_cast<int16_t>(motionY_ + (driverY - mouseY_));
    mouseX_ = static_cast<int16_t>(driverX);
    mouseY_ = static_cast<int16_t>(driverY);
}

void MachineBase::MouseButton(int button, bool down) {
    if (button < 0 || button > 1) return;
    int16_t bit = static_cast<int16_t>(1 << button);
    bool wasDown = (buttons_ & bit) != 0;
    if (down == wasDown) return;
    if (down) {
        buttons_ = static_cast<int16_t>(buttons_ | bit);
        presses_[button] = static_cast<int16_t>(presses_[button] + 1);
    } else {
        buttons_ = static_cast<int16_t>(buttons_ & ~bit);
        releases_[button] = static_cast<int16_t>(releases_[button] + 1);
    }
}

void MachineBase::MouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    if (!mousePresent_) {
        if (ax == 0) ax = 0;  // no driver answers the reset
        return;
    }
    switch (ax) {
        case 0:  // reset
            ax = -1;
            bx = 2;
            presses_ = {};
            releases_ = {};
            motionX_ = motionY_ = 0;
            break;
        case 3:  // position and buttons
            bx = buttons_;
            cx = mouseX_;
            dx = mouseY_;
            break;
        case 5:  // presses since the last query of this button
        case 6: {  // releases since the last query of this button
            auto& counts = ax == 5 ? presses_ : releases_;
            int button = bx;
            ax = buttons_;
            if (button < 0 || button > 1) {
                bx = 0;
                break;
            }
            bx = counts[button];
            counts[button] = 0;
            cx = mouseX_;
            dx = mouseY_;
            break;
        }
        case 0x0B:  // motion since the last query
            cx = motionX_;
            dx = motionY_;
            motionX_ = motionY_ = 0;
            break;
        default:
            break;
    }
}

}  // namespace zulan
