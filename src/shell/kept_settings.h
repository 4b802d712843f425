#pragma once
// The port's own settings that a player keeps from run to run (the window's size and shape, full
// screen, the pause on losing the focus, the pads, the renderer) and who plays each worm, in "zulan.settings" beside zulan.cfg, which
// holds only what the game itself keeps. The command line changes them for one run; the file holds
// what the player chose: its own lines, and what the player changed in the game (Alt+Enter).
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "files/settings_file.h"
#include "platform/command_line.h"

namespace zulan {

constexpr const char* SettingsFileName = "zulan.settings";

// Every key the file knows, and the lines a new file starts with.
std::span<const SettingKey> KeptSettingKeys();
std::string_view KeptSettingsHeading();

WindowSettings WindowSettingsOf(const SettingsFile& file);
void KeepWindowSettings(SettingsFile& file, const WindowSettings& settings);
// The settings of one run: the kept ones, with what the command line gives for this run alone.
WindowSettings WindowSettingsForRun(WindowSettings kept, const CommandLineOptions& options);

// Who steers each worm, as the new-game screen left it (indexes of PlayerKindWords); a word the
// file holds that is none of them is named on standard error and read as human.
std::array<int8_t, 2> KeptPlayers(const SettingsFile& file);
void KeepPlayers(SettingsFile& file, const std::array<int8_t, 2>& players);

// Who plays each worm through a run that keeps the file: the kept choice with the command line's
// (`forThisRun`, -1 where it says nothing) on top. What the new-game screen's row changes from
// that goes back into the file; a worm the command line gave for this run alone stays out of the
// file as long as the row leaves it so.
class PlayerChoices {
public:
    PlayerChoices(const SettingsFile& file, const std::array<int8_t, 2>& forThisRun);
    const std::array<int8_t, 2>& AtStart() const { return start_; }
    // `now`: who plays each worm as the row has left it. True when the file took a change (to be
    // saved); after it the file's choice is the new start.
    bool Keep(SettingsFile& file, const std::array<int8_t, 2>& now);

private:
    std::array<int8_t, 2> start_{};
};

}  // namespace zulan
