#pragma once
// The way a player takes from start-up into a game, for every test that drives the whole program:
// a key skips the intro while its first word condenses, and Enter takes the main menu's first
// item ("Play") to the new-game screen.
//
// Headless scripts: ToNewGame() gives the lines of that way; a test written against the moment the
// new-game screen is up adds its own lines with Later(lines, SetupScreenMs). In process, Main's
// own steps up to the new-game screen are StartUpToNewGame(z) (the same draws of the random
// generator as the program makes), then NewGame(z).
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/intro.h"
#include "shell/main_flow.h"
#include "shell/main_menu.h"
#include "shell/zulan.h"

namespace zulan::menupath {

// Moments on the headless machine, in milliseconds of virtual time since the program started.
// The intro's first word is up from about 2.9 s; a key that one of its steps sees (they last 64 ms
// and more) ends it, and the pause and the squeeze take about two seconds more. Left Shift does
// nothing anywhere else, so the way holds with the intro switched off too.
constexpr uint64_t IntroKeyMs = 3400;
constexpr uint64_t IntroKeyUpMs = 3700;
constexpr uint64_t MenuShownMs = 5500;  // the main menu is up; the intro's wipe shrinks away until about 6.4 s
constexpr uint64_t PlayMs = 6000;       // Enter on "Play"
constexpr uint64_t SetupScreenMs = 7000;  // the new-game screen is up by then

inline std::string ToNewGame() {
    return std::to_string(IntroKeyMs) + " down Left Shift\n" + std::to_string(IntroKeyUpMs) + " up Left Shift\n" +
           std::to_string(PlayMs) + " tap Return\n";
}

// The script with `ms` added to the time of every event line; comments and blank lines stay as
// they are.
inline std::string Later(std::string_view script, uint64_t ms) {
    std::istringstream in{std::string(script)};
    std::string out;
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.find_first_not_of(" \t");
        size_t end = start;
        while (end != std::string::npos && end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
        if (start != std::string::npos && end > start)
            line = std::to_string(std::stoull(line.substr(start, end - start)) + ms) + line.substr(end);
        out += line + "\n";
    }
    return out;
}

// Start-up, the intro and the main menu, returning when the menu starts a game.
inline void StartUpToNewGame(Zulan& z) {
    StartUp(z);
    Intro(z);
    MainMenu(z);
}

// A script's lines sorted by their times (lines of the same moment keep their order), so that
// lines made for different parts of a run can be written in any order.
inline std::string InTimeOrder(const std::string& script) {
    std::vector<std::pair<uint64_t, std::string>> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) lines.emplace_back(std::stoull(line), line);
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& l : lines) out += l.second + "\n";
    return out;
}

}  // namespace zulan::menupath
