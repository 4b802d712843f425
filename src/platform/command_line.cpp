#include "platform/command_line.h"

#include <charconv>
#include <iterator>
#include <string>

namespace zulan {

namespace {

template <typename T>
bool ParseNumber(const std::string& word, T& value) {
    const char* first = word.data();
    const char* last = word.data() + word.size();
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        first += 2;
        base = 16;
    }
    if (first == last) return false;
    auto [end, ec] = std::from_chars(first, last, value, base);
    return ec == std::errc() && end == last;
}

// The game's own switch "-MORE" counts anywhere, in any letter case, so "--more" is that switch
// too and goes to the game rather than being refused as an unknown option.
bool HoldsMoreSwitch(const std::string& word) {
    std::string upper = word;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper.find("-MORE") != std::string::npos;
}

// "N" or "N=LEVEL": worm N (1 or 2) steered by the computer, at the normal level unless named.
bool ParseComputer(const std::string& value, CommandLineOptions& options, std::string& error) {
    const size_t equals = value.find('=');
    const std::string worm = value.substr(0, equals);
    const int kind = equals == std::string::npos ? PlayerKindFromWord("normal") : PlayerKindFromWord(value.substr(equals + 1));
    if ((worm != "1" && worm != "2") || kind < 0) {
        error = "--computer needs a worm 1 or 2 and maybe a level (human, easy, normal or hard), as 2=hard, not \"" +
                value + "\"";
        return false;
    }
    options.players[static_cast<size_t>(worm[0] - '1')] = static_cast<int8_t>(kind);
    return true;
}

}  // namespace

int PlayerKindFromWord(const std::string& word) {
    for (size_t i = 0; i < std::size(PlayerKindWords); ++i)
        if (word == PlayerKindWords[i]) return static_cast<int>(i);
    return -1;
}

bool ParseCommandLine(const std::vector<std::string>& words, CommandLineOptions& options, std::string& error) {
    options = CommandLineOptions{};
    bool scriptGiven = false, maxMsGiven = false, replayFromGiven = false;
    // Options a replay brings itself, by the name the player gave them.
    std::string ownedByReplay;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= words.size()) {
                error = word + " needs a value";
                return false;
            }
            out = words[++i];
            return true;
        };
        std::string v;
        if (word == "--headless") {
            options.headless = true;
        } else if (word == "--script") {
            if (!value(options.script)) return false;
            if (options.script.empty()) {
                error = word + " needs a file name";
                return false;
            }
            scriptGiven = true;
        } else if (word == "--max-ms") {
            if (!value(v)) return false;
            // A run of no time at all would end before the game showed anything.
            if (!ParseNumber(v, options.maxMs) || options.maxMs == 0 || options.maxMs > MaxVirtualMs) {
                error = "--max-ms needs a number of milliseconds from 1 up to " + std::to_string(MaxVirtualMs) + ", not \"" +
                        v + "\"";
                return false;
            }
            maxMsGiven = true;
            ownedByReplay = word;
        } else if (word == "--seed") {
            if (!value(v)) return false;
            uint32_t seed = 0;
            if (!ParseNumber(v, seed)) {
                error = "--seed needs a number from 0 to 4294967295, not \"" + v + "\"";
                return false;
            }
            options.seed = seed;
            ownedByReplay = word;
        } else if (word == "--scale") {
            if (!value(v)) return false;
            if (!ParseNumber(v, options.scale) || options.scale < 1 || options.scale > 16) {
                error = "--scale needs a number from 1 to 16, not \"" + v + "\"";
                return false;
            }
        } else if (word == "--fullscreen") {
            options.fullscreen = true;
        } else if (word == "--no-mouse") {
            options.noMouse = true;
            ownedByReplay = word;
        } else if (word == "--integer-scale") {
            options.integerScale = true;
        } else if (word == "--no-gamepad") {
            options.noGamepad = true;
        } else if (word == "--pad-player") {
            if (!value(v)) return false;
            if (v != "1" && v != "2") {
                error = "--pad-player needs 1 or 2, not \"" + v + "\"";
                return false;
            }
            options.padPlayer = v[0] - '0';
        } else if (word == "--renderer") {
            if (!value(options.renderer)) return false;
        } else if (word == "--no-focus-pause") {
            options.noFocusPause = true;
        } else if (word == "--user-dir") {
            options.userDir = true;
        } else if (word == "--mouse") {
            options.mouse = true;
            ownedByReplay = word;
        } else if (word == "--record") {
            if (!value(options.record)) return false;
            if (options.record.empty()) {
                error = word + " needs a file name";
                return false;
            }
        } else if (word == "--replay") {
            if (!value(options.replay)) return false;
            if (options.replay.empty()) {
                error = word + " needs a file name";
                return false;
            }
        } else if (word == "--replay-dir") {
            if (!value(options.replayDir)) return false;
            if (options.replayDir.empty()) {
                error = word + " needs a directory name";
                return false;
            }
        } else if (word == "--timedemo") {
            options.timedemo = true;
        } else if (word == "--replay-from") {
            if (!value(v)) return false;
            if (!ParseNumber(v, options.replayFromMs)) {
                error = "--replay-from needs a number of milliseconds, not \"" + v + "\"";
                return false;
            }
            replayFromGiven = true;
        } else if (word == "--computer") {
            if (!value(v) || !ParseComputer(v, options, error)) return false;
            ownedByReplay = word;
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--version") {
            options.version = true;
        } else if (word.size() > 2 && word[0] == '-' && word[1] == '-' && !HoldsMoreSwitch(word)) {
            error = "unknown option " + word;
            return false;
        } else {
            // Left for the game, which reads its own switches from these ("-MORE").
            if (!options.gameWords.empty()) options.gameWords += ' ';
            options.gameWords += word;
            ownedByReplay = word;
        }
    }
    if (!options.record.empty() && !options.replay.empty()) {
        error = "--record and --replay do not go together (a replay is recorded already)";
        return false;
    }
    if (options.replay.empty() && (options.timedemo || !options.replayDir.empty())) {
        error = std::string(options.timedemo ? "--timedemo" : "--replay-dir") + " works only with --replay";
        return false;
    }
    if (replayFromGiven && (options.replay.empty() || options.headless || options.timedemo)) {
        error = "--replay-from works only with --replay in the window, at the recorded pace";
        return false;
    }
    if (!options.replay.empty() && !ownedByReplay.empty()) {
        error = ownedByReplay + " does not go with --replay: the replay brings its own";
        return false;
    }
    if ((scriptGiven || maxMsGiven) && !options.headless) {
        error = std::string(scriptGiven ? "--script" : "--max-ms") + " works only with --headless";
        return false;
    }
    if (options.mouse && options.noMouse) {
        error = "--mouse and --no-mouse contradict each other";
        return false;
    }
    return true;
}

std::string UsageText() {
    return "usage: zulan [options] [-more]\n"
           "  --scale N        window of 320*N x 240*N pixels (default 3: 960 x 720)\n"
           "  --fullscreen     start in full screen (Alt+Enter toggles)\n"
           "  --no-mouse       run as if no mouse were present\n"
           "  --integer-scale  whole multiples of the game's pixels, square, without the 4:3 stretch\n"
           "  --no-gamepad     leave game pads alone\n"
           "  --pad-player N   the first game pad steers player N (1 or 2; default 1), a second pad the other\n"
           "  --no-focus-pause keep a round running when the window loses the keyboard\n"
           "  --renderer NAME  draw the window with SDL's renderer NAME (opengl, software, ...) instead of\n"
           "                   the window's own pixels (surface, the default)\n"
           "  --user-dir       keep zulan.cfg, zulan.hi and screenshots in $XDG_DATA_HOME/zulan\n"
           "                   (~/.local/share/zulan), made on first use, instead of the current directory\n"
           "  --computer N=LEVEL the computer steers worm N (1 or 2) for this run: LEVEL easy, normal (also\n"
           "                   without =LEVEL) or hard, or human to give the worm back to its player\n"
           "  --seed N         fix the random generator instead of seeding it from the time of day\n"
           "  --headless       no window: virtual clock, text console on standard output\n"
           "  --script FILE    headless input script (keys, mouse, shots, close)\n"
           "  --max-ms N       headless: end after N ms of virtual time (default 600000)\n"
           "  --mouse          headless: a mouse is present\n"
           "  --record FILE    write a replay of the run to FILE\n"
           "  --replay FILE    play the replay FILE back (in the window, or with --headless)\n"
           "  --timedemo       with --replay: as fast as the machine goes, then frames per second\n"
           "  --replay-dir DIR with --replay: run in the new or empty DIR and keep what the run writes\n"
           "  --replay-from N  with --replay in the window: as fast as it goes to N ms into it, then at its pace\n"
           "  --help           this text\n"
           "  --version        the game's version\n"
           "  -more            (any letter case) adds a memory report to the start-up log\n";
}

}  // namespace zulan
