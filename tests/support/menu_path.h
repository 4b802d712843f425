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

// The setup keys of a two-player game: worm 0 "Anna", one colour up, worm 1 "Bo", one colour down,
// two lives each, and a shot of the screen before Return starts the game; timed from the moment
// the new-game screen is up.
inline constexpr const char* SetUpTwoPlayers = R"(# worm 0: "Anna", one colour up
0 down Left Shift
10 tap A
100 up Left Shift
200 type nna
600 tap Space
720 tap Space
840 tap Space
960 tap Space
1200 tap Down
1400 tap Right
# worm 1: "Bo", one colour down
1600 tap Down
1800 tap Down
2000 tap Down
2200 down Left Shift
2210 tap B
2300 up Left Shift
2400 type o
2520 tap Space
2640 tap Space
2760 tap Space
2880 tap Space
3000 tap Space
3120 tap Space
3400 tap Down
3600 tap Left
# the lives: 2
3800 tap Down
4000 tap Down
4200 tap Down
4400 tap Down
4600 type 2
4800 shot setup.bmp
5000 tap Return
)";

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
