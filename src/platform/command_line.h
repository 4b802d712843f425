#pragma once
// The program's command line: the options that choose and shape the machine, and the words left
// over, which the game itself looks at (the "-MORE" memory report). Every option is one entry of
// one table, from which the parser, --help and the manual page's OPTIONS section all come.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zulan {

// The headless clock counts nanoseconds in 64 bits. Times given in milliseconds (--max-ms, the
// times of a script) must stay below 2^63 nanoseconds, about 292 years, so that nothing added to
// them can wrap around.
constexpr uint64_t MaxVirtualMs = 9223372036854ull;

// The UDP port a game over the network is hosted on unless one is given.
constexpr uint16_t DefaultGamePort = 7462;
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
    // The window's settings for this run; what the command line leaves out comes from the player's
    // kept settings.
    std::optional<int> scale;
    bool fullscreen = false;
    bool integerScale = false;   // whole multiples of the game's pixels, no 4:3 correction
    std::optional<int> padPlayer;  // the player (1 or 2) the first game pad steers
    bool noFocusPause = false;   // losing the window's focus in a round does not pause it
    std::string renderer;        // how the picture reaches the window; empty: as the settings say
    bool noMouse = false;
    bool noGamepad = false;
    bool userDir = false;        // run in the per-user folder (the desktop entry's way)
    bool mouse = false;          // headless: a mouse is present
    std::string record;          // write a replay of the run to this file
    std::string replay;          // play this replay back instead of the player's input
    std::string replayDir;       // the replay's files go here instead of nowhere
    bool timedemo = false;       // with --replay: as fast as the machine goes, then the figures
    uint64_t replayFromMs = 0;   // with --replay in the window: as fast as it goes up to here
    // Over the network: host a game on a UDP port, join one as player 2, or watch one.
    std::optional<uint16_t> hostPort;
    std::string join;            // HOST[:PORT]
    std::string watch;           // HOST[:PORT]
    std::string joinWord;        // the word a host asks of its peers, and a peer gives
    std::optional<uint32_t> inputDelayMs;  // the host's own keys held back this long
    bool inputDelayAuto = false; // ... by half the round trip to the joining player
    // --computer N[=LEVEL]: who steers worm N for this run (an index of PlayerKindWords; -1: as
    // the settings say).
    std::array<int8_t, 2> players{-1, -1};
    bool help = false;
    bool version = false;
    std::string gameWords;       // the other words, joined by blanks
};

// The window as one run has it: the player's kept settings with the command line's on top.
struct WindowSettings {
    int scale = 3;               // a window of 320 * scale x 240 * scale
    bool integerScale = false;   // whole multiples of the game's pixels, no 4:3 correction
    bool fullscreen = false;
    bool focusPause = true;      // losing the window's focus in a round pauses it
    int padPlayer = 1;           // the player (1 or 2) the first game pad steers
    // How the picture reaches the window: "auto" (or "surface") the window's own pixels, else the
    // SDL renderer of that name.
    std::string renderer = "auto";
};

// What the parser keeps while it reads the words: the options, and which ones the relations
// between options look at were given.
struct CommandLineParse {
    CommandLineOptions& options;
    bool scriptGiven = false, maxMsGiven = false, replayFromGiven = false;
};

// One option of the command line.
struct CommandLineOption {
    std::string_view name;      // "--scale"
    std::string_view alias;     // another spelling ("-h"), or empty
    std::string_view argument;  // what follows it ("N", "FILE"), or empty for a switch
    // The --help text: one line, or more divided by '\n'.
    std::string_view help;
    // The manual page's paragraph: sentences divided by '\n', *bold* and `italic` words.
    std::string_view manual;
    // A replay brings this itself (the recorded seed, mouse, words), so the two do not go together;
    // so does the host's stream for a game joined or watched over the network.
    bool ownedByReplay = false;
    // Takes the option (and its argument) into the options; false with a message in `error`.
    bool (*set)(CommandLineParse& parse, const std::string& argument, std::string& error) = nullptr;
    // The argument may be left out ("--host [PORT]"): the next word is it unless it is an option.
    bool argumentOptional = false;
};

// Every option in the order --help and the manual page list them. The last entry, the game's own
// switch, is not matched by name: the game finds it among its words.
std::span<const CommandLineOption> CommandLineOptionTable();

// Returns false with a message in `error` for a command line the program cannot run with.
bool ParseCommandLine(const std::vector<std::string>& words, CommandLineOptions& options, std::string& error);

// The text of --help.
std::string UsageText();
// The manual page's OPTIONS section, in the page's own markup, from ".SH OPTIONS" on.
std::string ManualOptionsSection();

}  // namespace zulan
