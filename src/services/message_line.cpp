/*
 * Holds up to two posted texts and scrolls them up out of view. A post fills a slot in the shared
 * services state and stamps its time, then goes straight on to the per-frame step. That step moves
 * each slot in use once its wait has run out and draws it over the work page.
 */
#include "services/message_line.h"

#include "platform/time_stamps.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "services/services.h"

namespace zulan {

namespace {

constexpr int16_t TopRow = 9;
constexpr int32_t StandStill = 10000;
constexpr int32_t RiseInterval = 300;
// The first post finds y at 0 and takes slot 0. A second one during its rise takes slot 1, and a
// third then replaces the second.
void Post(Services& z, std::string& text, int16_t colour) {
    MessageLine& line = z.services.messages;
    // A line still rising in slot 0 keeps it; the new text goes below it.
    int slot = line.slots[0].y > TopRow ? 1 : 0;
    line.lastSlot = static_cast<int16_t>(slot);
    MessageSlot& s = line.slots[slot];
    s.since = z.platform.ReadTimeStamp();
    s.wait = StandStill;
    s.y = static_cast<int16_t>(17 + 8 * slot);
    s.colour = colour;
    ReplaceAll(text, "$1", line.MessageArg1);
    ReplaceAll(text, "$2", line.MessageArg2);
    s.text = text;
}

}  // namespace

std::string ShowMessage(Services& z, std::string text, int16_t colour) {
    Post(z, text, colour);
    ShowMessage(z);
    return text;
}

std::string ShowInfoMessage(Services& z, int16_t number, int16_t colour) {
    return ShowMessage(z, z.platform.store.GetText(number, TextSection::InfoMessages), colour);
}

void ShowMessage(Services& z) {
    MessageLine& line = z.services.messages;
    for (int i = 0; i <= line.lastSlot && i < 2; ++i) {
        MessageSlot& s = line.slots[i];
        int32_t now = z.platform.ReadTimeStamp();
        // A line posted at row 17 stands for 10000 units, then climbs one row per 300 and rests at
        // 9 after eight rises.
        if (TimeSince(now, s.since) > s.wait && s.y > TopRow) {
            s.y = static_cast<int16_t>(s.y - 1);
            s.since = now;
            s.wait = RiseInterval;
        }
        // Rising lines slide out of sight behind the status bar.
        SetClip(z.gfx.clip, 0, 15, 319, 199);
        DrawText(z.gfx.clip, z.gfx.font, z.WorkPage.data(), s.text, 1, s.y, static_cast<uint8_t>(s.colour),
                 TextStyle::Shaded | TextStyle::Italic);
    }
    SetClip(z.gfx.clip, 0, 0, 319, 199);
}

}  // namespace zulan
