#pragma once
// The program's command line: the options that choose and shape the machine, and the words left
// over, which the game itself looks at (the "-MORE" memory report).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zulan {

// The headless clock counts nanoseconds in 64 bits. Times given in milliseconds (--max-ms, the
// times of a script) must stay below 2^63 nanoseconds, about 292 years, so that nothing added to
// them can wrap around.
constexpr uint64_t MaxVirtualMs = 9223372036854ull;

// Who may steer a worm, by the words the command line and the settings file use for them: a
// person, or the computer at one of three strengths.
inline constexpr const char* PlayerKindWords[] = {"human", "easy", "normal", "hard"};
// The index of the word in PlayerKindWords, or -1.
int PlayerKindFromWord(const std::string& word);

struct CommandLineOptions {
    bool headless = false;
    std::string script;          // headless input script
    uint64_t maxMs = 600000;     // headless: virtual time before the run ends
    std::optional<uint32_t> seed;
    int scale = 3;
    bool fullscreen = false;
    bool noMouse = false;
    bool integerScale = false;   // whole multiples of the game's pixels, no 4:3 correction
    bool noGamepad = false;
    int padPlayer = 1;           // the player (1 or 2) the first game pad steers
    bool noFocusPause = false;   // losing the window's focus in a round does not pause it
    std::string renderer;        // how the picture reaches the window: "" the window's own pixels
    bool userDir = false;        // run in the per-user folder (the desktop entry's way)
    bool mouse = false;          // headless: a mouse is present
    std::string record;          // write a replay of the run to this file
    std::string replay;          // play this replay back instead of the player's input
    std::string replayDir;       // the replay's files go here instead of nowhere
    bool timedemo = false;       // with --replay: as fast as the machine goes, then the figures
    uint64_t replayFromMs = 0;   // with --replay in the window: as fast as it goes up to here
    // --computer N[=LEVEL]: who steers worm N for this run (an index of PlayerKindWords; -1: as
    // the settings say).
    std::array<int8_t, 2> players{-1, -1};
    bool help = false;
    bool version = false;
    std::string gameWords;       // the other words, joined by blanks
};

// Returns false with a message in `error` for a command line the program cannot run with.
bool ParseCommandLine(const std::vector<std::string>& words, CommandLineOptions& options, std::string& error);

// The text of --help.
std::string UsageText();

}  // namespace zulan
