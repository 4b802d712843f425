/*
 * Translates between the text lines of the settings file and the typed values the program runs on.
 * The key table gives every setting its kind, default and range, and the functions below repeat
 * its key names, so a renamed key has to change in both. Window settings go from the file through
 * WindowSettingsOf to WindowSettingsForRun, which lays the command line over a copy. The players
 * take a similar path through PlayerChoices, which remembers the starting choice so that only real
 * changes are written back.
 */
#include "shell/kept_settings.h"

#include <array>
#include <cstdio>
#include <iterator>
#include <string>

namespace zulan {

namespace {

using Kind = SettingKey::Kind;

// clang-format off
constexpr std::array Keys{
    SettingKey{"scale", Kind::Number, "3", 1, 16,
               "The window is 320 x 240 pixels times this (1 to 16)."},
    SettingKey{"integer-scale", Kind::YesNo, "no", 0, 0,
               "yes: the game's pixels as squares at a whole multiple, without the 4:3 stretch."},
    SettingKey{"fullscreen", Kind::YesNo, "no", 0, 0,
               "yes: start in full screen (Alt+Enter switches, and the switch is kept here)."},
    SettingKey{"focus-pause", Kind::YesNo, "yes", 0, 0,
               "yes: a round pauses when the window loses the keyboard."},
    SettingKey{"pad-player", Kind::Number, "1", 1, 2,
               "The player (1 or 2) the first game pad steers; a second pad steers the other."},
    SettingKey{"renderer", Kind::Word, "auto", 0, 0,
               "auto or surface: the picture goes into the window's own pixels; else the SDL renderer to draw with "
               "(opengl, opengles2, software, ...)."},
    SettingKey{"player1", Kind::Word, "human", 0, 0,
               "Who steers worm 1: human, or the computer at easy, normal or hard (the new-game screen's "
               "Player: row)."},
    SettingKey{"player2", Kind::Word, "human", 0, 0,
               "Who steers worm 2, as player1."},
};
// clang-format on

}  // namespace

// The table is a constant with static lifetime, so the span stays valid for the whole run.
std::span<const SettingKey> KeptSettingKeys() { return Keys; }

std::string_view KeptSettingsHeading() {
    return "# Zulan's window settings, kept from run to run: \"key = value\" lines, # for a comment.\n"
           "# The command line changes them for one run and leaves this file as it is.\n";
}

WindowSettings WindowSettingsOf(const SettingsFile& file) {
    WindowSettings settings;
    settings.scale = file.Number("scale");
    settings.integerScale = file.YesNo("integer-scale");
    settings.fullscreen = file.YesNo("fullscreen");
    settings.focusPause = file.YesNo("focus-pause");
    settings.padPlayer = file.Number("pad-player");
    settings.renderer = file.Word("renderer");
    return settings;
}

// Writes all six window keys whatever their values, so passing the result of WindowSettingsForRun
// would put one-run options into the file.
void KeepWindowSettings(SettingsFile& file, const WindowSettings& settings) {
    file.SetNumber("scale", settings.scale);
    file.SetYesNo("integer-scale", settings.integerScale);
    file.SetYesNo("fullscreen", settings.fullscreen);
    file.SetYesNo("focus-pause", settings.focusPause);
    file.SetNumber("pad-player", settings.padPlayer);
    file.SetWord("renderer", settings.renderer);
}

// The switches work in one direction only: the command line can turn integer scaling and full
// screen on and the focus pause off. A kept "fullscreen = yes" therefore stays on when no option
// mentions it.
WindowSettings WindowSettingsForRun(WindowSettings kept, const CommandLineOptions& options) {
    if (options.scale) kept.scale = *options.scale;
    if (options.padPlayer) kept.padPlayer = *options.padPlayer;
    if (!options.renderer.empty()) kept.renderer = options.renderer;
    kept.integerScale = kept.integerScale || options.integerScale;
    kept.fullscreen = kept.fullscreen || options.fullscreen;
    kept.focusPause = kept.focusPause && !options.noFocusPause;
    return kept;
}

std::array<int8_t, 2> KeptPlayers(const SettingsFile& file) {
    std::array<int8_t, 2> players{};
    for (size_t p = 0; p < players.size(); ++p) {
        const std::string key = "player" + std::to_string(p + 1);
        const std::string word = file.Word(key);
        const int kind = PlayerKindFromWord(word);
        // Only the value in memory falls back to human; the file keeps the unknown word, so the
        // message returns on each read until that line changes.
        if (kind < 0)
            std::fprintf(stderr, "zulan: %s: %s = %s is not human, easy, normal or hard; worm %zu is a human's\n",
                         SettingsFileName, key.c_str(), word.c_str(), p + 1);
        players[p] = static_cast<int8_t>(kind < 0 ? 0 : kind);
    }
    return players;
}

// An entry that is no index of the word table, such as the -1 Keep passes for an unchanged worm,
// leaves that worm's line as it was.
void KeepPlayers(SettingsFile& file, const std::array<int8_t, 2>& players) {
    for (size_t p = 0; p < players.size(); ++p)
        if (players[p] >= 0 && static_cast<size_t>(players[p]) < std::size(PlayerKindWords))
            file.SetWord("player" + std::to_string(p + 1), PlayerKindWords[static_cast<size_t>(players[p])]);
}

// With 0 and 0 in the file and 2 and -1 for this run, the start is 2 and 0.
PlayerChoices::PlayerChoices(const SettingsFile& file, const std::array<int8_t, 2>& forThisRun)
    : start_(KeptPlayers(file)) {
    for (size_t p = 0; p < start_.size(); ++p)
        if (forThisRun[p] >= 0) start_[p] = forThisRun[p];
}

// Compares with the start, not with the file. From a start of 2 and 0, a row left at 2 and 1
// writes only player2, and player1 keeps the file's own word.
bool PlayerChoices::Keep(SettingsFile& file, const std::array<int8_t, 2>& now) {
    std::array<int8_t, 2> changed{-1, -1};
    bool any = false;
    for (size_t p = 0; p < now.size(); ++p) {
        if (now[p] == start_[p]) continue;
        // Moving the start along makes a second call with the same players return false, and lets
        // a later change back to the old value be written too.
        changed[p] = start_[p] = now[p];
        any = true;
    }
    KeepPlayers(file, changed);
    return any;
}

}  // namespace zulan
