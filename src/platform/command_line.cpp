/*
 * Turns the program's words into CommandLineOptions, and prints the same options as usage text and
 * as a manual section, all from one table. ParseCommandLine looks each word up, fetches the value
 * its entry asks for and hands it to the entry's own function, which checks and stores it.
 * Relations between options are tested after the last word, so for them the order on the command
 * line does not matter. Words that are no option are gathered for the game. A step that refuses
 * fills error and returns false, and the first refusal ends the parse.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <string>

namespace zulan {

namespace {

// Reads the whole word as one number, decimal, or hexadecimal after 0x: 0x10 gives 16. from_chars
// takes no leading space or plus sign, refuses a minus for an unsigned T and reports a number too
// large for T, so the type a caller picks is already a range check.
template <typename T>
bool ParseNumber(const std::string& word, T& value) {
    const char* first = word.data();
    const char* last = word.data() + word.size();
    int base = 10;
    // A bare 0x is too short to count as a prefix: it is read as decimal, stops at the x and
    // fails.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        first += 2;
        base = 16;
    }
    if (first == last) return false;
    auto [end, ec] = std::from_chars(first, last, value, base);
    // Both tests are needed: 12ab converts without an error but stops at the a. By then value
    // already holds 12, so a caller must not use it after false.
    return ec == std::errc() && end == last;
}

// The game's own switch "-MORE" counts anywhere, in any letter case, so "--more" is that switch
// too and goes to the game rather than being refused as an unknown option.
bool HoldsMoreSwitch(const std::string& word) {
    std::string upper = word;
    // Only ASCII letters are folded, so the result does not depend on the locale.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // A hit at any place counts, so --no-more goes to the game as well.
    return upper.find("-MORE") != std::string::npos;
}

// Stores a text value, or refuses an empty one and leaves into as it was. The checks after the
// parse read an empty record, replay, join or watch as an option not given, so an empty value let
// through here would be ignored without a word.
bool NonEmpty(const std::string& value, std::string& into, const char* option, const char* what, std::string& error) {
    if (value.empty()) {
        error = std::string(option) + " needs " + what;
        return false;
    }
    into = value;
    return true;
}

// "N" or "N=LEVEL": worm N (1 or 2) steered by the computer, at the normal level unless named.
bool ParseComputer(const std::string& value, CommandLineOptions& options, std::string& error) {
    const size_t equals = value.find('=');
    // For 2=hard the sign is at 1, which leaves 2 as the worm and hard as the level. Without a
    // sign, substr up to npos takes the whole value.
    const std::string worm = value.substr(0, equals);
    const int kind = equals == std::string::npos ? PlayerKindFromWord("normal") : PlayerKindFromWord(value.substr(equals + 1));
    if ((worm != "1" && worm != "2") || kind < 0) {
        error = "--computer needs a worm 1 or 2 and maybe a level (human, easy, normal or hard), as 2=hard, not \"" +
                value + "\"";
        return false;
    }
    // The test above let only 1 or 2 through, so the index is 0 or 1. A second --computer for the
    // same worm replaces the first.
    options.players[static_cast<size_t>(worm[0] - '1')] = static_cast<int8_t>(kind);
    return true;
}

using Parse = CommandLineParse;

// clang-format off
constexpr std::array Options{
    CommandLineOption{"--scale", "", "N",
        "window of 320*N x 240*N pixels (default 3: 960 x 720)",
        "Open a window of 320×N by 240×N pixels (1 to 16; the default 3 gives 960 × 720).",
        false, [](Parse& p, const std::string& v, std::string& error) {
            int scale = 0;
            // ParseNumber has to come first, since scale means nothing until it succeeds.
            // Hexadecimal works here too: 0x10 is 16 and passes.
            if (!ParseNumber(v, scale) || scale < 1 || scale > 16) {
                error = "--scale needs a number from 1 to 16, not \"" + v + "\"";
                return false;
            }
            p.options.scale = scale;
            return true;
        }},
    CommandLineOption{"--fullscreen", "", "",
        "start in full screen (Alt+Enter toggles)",
        "Start in full screen.\n*Alt+Enter* switches between window and full screen.",
        false, [](Parse& p, const std::string&, std::string&) { return p.options.fullscreen = true; }},
    CommandLineOption{"--no-mouse", "", "",
        "run as if no mouse were present",
        "Run as if no mouse were present.",
        true, [](Parse& p, const std::string&, std::string&) { return p.options.noMouse = true; }},
    CommandLineOption{"--integer-scale", "", "",
        "whole multiples of the game's pixels, square, without the 4:3 stretch",
        "Show the game's pixels as squares at the largest whole multiple that fits, without stretching the "
        "picture to 4:3.",
        false, [](Parse& p, const std::string&, std::string&) { return p.options.integerScale = true; }},
    CommandLineOption{"--no-gamepad", "", "",
        "leave game pads alone",
        "Leave game pads alone.",
        false, [](Parse& p, const std::string&, std::string&) { return p.options.noGamepad = true; }},
    CommandLineOption{"--pad-player", "", "N",
        "the first game pad steers player N (1 or 2; default 1), a second pad the other",
        "The first game pad steers player N (1 or 2; the default is 1), a second pad the other player.\n"
        "With a single pad, *--pad-player 2* gives it to the second player.",
        false, [](Parse& p, const std::string& v, std::string& error) {
            // Compared as text, so 01 and 0x1 are refused and the first character is the whole
            // number.
            if (v != "1" && v != "2") {
                error = "--pad-player needs 1 or 2, not \"" + v + "\"";
                return false;
            }
            p.options.padPlayer = v[0] - '0';
            return true;
        }},
    CommandLineOption{"--no-focus-pause", "", "",
        "keep a round running when the window loses the keyboard",
        "Keep a round running when the window loses the keyboard.\n"
        "By default the game pauses, as if *Pause* had been pressed.",
        false, [](Parse& p, const std::string&, std::string&) { return p.options.noFocusPause = true; }},
    CommandLineOption{"--renderer", "", "NAME",
        "draw the window with SDL's renderer NAME (opengl, software, ...) instead of\n"
        "the window's own pixels (surface, the default)",
        "Draw the window through SDL's renderer NAME (*opengl*, *opengles2*, *software*, ...) instead of the "
        "window's own pixels (*surface*, the default).\n"
        "The game enlarges its picture itself either way.\n"
        "An unknown NAME is named on standard error with the renderers there are, and the game ends with status 1.",
        false, [](Parse& p, const std::string& v, std::string& error) {
            return NonEmpty(v, p.options.renderer, "--renderer", "a renderer's name", error);
        }},
    CommandLineOption{"--user-dir", "", "",
        "keep zulan.cfg, zulan.hi and screenshots in $XDG_DATA_HOME/zulan\n"
        "(~/.local/share/zulan), made on first use, instead of the current directory",
        "Keep the game's files in `$XDG_DATA_HOME/zulan` (by default `~/.local/share/zulan`), made on first use, "
        "instead of the current directory.\nThe desktop menu entry starts the game this way.",
        false, [](Parse& p, const std::string&, std::string&) { return p.options.userDir = true; }},
    CommandLineOption{"--computer", "", "N=LEVEL",
        "the computer steers worm N (1 or 2) for this run: LEVEL easy, normal (also\n"
        "without =LEVEL) or hard, or human to give the worm back to its player",
        "For this run the computer steers worm N (1 or 2) at LEVEL *easy*, *normal* (the default) or *hard*; "
        "*human* gives the worm back to its player.\n"
        "May be given for both worms.\n"
        "What the new-game screen keeps is not changed.",
        true, [](Parse& p, const std::string& v, std::string& error) { return ParseComputer(v, p.options, error); }},
    CommandLineOption{"--seed", "", "N",
        "fix the random generator instead of seeding it from the time of day",
        "Fix the random generator instead of seeding it from the time of day.",
        true, [](Parse& p, const std::string& v, std::string& error) {
            uint32_t seed = 0;
            // The type is the whole range test: 4294967296 does not fit uint32_t and is refused,
            // and so is -1.
            if (!ParseNumber(v, seed)) {
                error = "--seed needs a number from 0 to 4294967295, not \"" + v + "\"";
                return false;
            }
            p.options.seed = seed;
            return true;
        }},
    CommandLineOption{"--headless", "", "",
        "no window: virtual clock, text console on standard output",
        "Run without a window, on a virtual clock, with the text console on standard output (for tests).",
        false, [](Parse& p, const std::string&, std::string&) { return p.options.headless = true; }},
    CommandLineOption{"--script", "", "FILE",
        "headless input script (keys, mouse, shots, close)",
        "With *--headless*: the input script (keys, mouse, screenshots, close).",
        false, [](Parse& p, const std::string& v, std::string& error) {
            if (!NonEmpty(v, p.options.script, "--script", "a file name", error)) return false;
            // The assignment yields true, which is also the answer for success. CheckTogether uses
            // the flag to insist on --headless.
            return p.scriptGiven = true;
        }},
    CommandLineOption{"--max-ms", "", "N",
        "headless: end after N ms of virtual time (default 600000)",
        "With *--headless*: end after N milliseconds of virtual time (default 600000).",
        true, [](Parse& p, const std::string& v, std::string& error) {
            // A run of no time at all would end before the game showed anything.
            if (!ParseNumber(v, p.options.maxMs) || p.options.maxMs == 0 || p.options.maxMs > MaxVirtualMs) {
                error = "--max-ms needs a number of milliseconds from 1 up to " + std::to_string(MaxVirtualMs) +
                        ", not \"" + v + "\"";
                return false;
            }
            // The number cannot show that the option was given, because a run without it has a
            // limit too; the flag tells CheckTogether.
            return p.maxMsGiven = true;
        }},
    CommandLineOption{"--mouse", "", "",
        "headless: a mouse is present",
        "With *--headless*: a mouse is present.",
        true, [](Parse& p, const std::string&, std::string&) { return p.options.mouse = true; }},
    CommandLineOption{"--record", "", "FILE",
        "write a replay of the run to FILE",
        "Write a replay of the run to FILE: everything the game was handed (keys, clock, mouse), the seed and "
        "the start-up files.\nUntil the program ends the run goes to `FILE.part`.",
        false, [](Parse& p, const std::string& v, std::string& error) {
            return NonEmpty(v, p.options.record, "--record", "a file name", error);
        }},
    CommandLineOption{"--replay", "", "FILE",
        "play the replay FILE back (in the window, or with --headless)",
        "Play the replay FILE back, in the window at the recorded pace, or with *--headless* as fast as it "
        "goes, comparing the game with the recording at every checkpoint.\n"
        "The player's own `zulan.cfg` and `zulan.hi` are neither read nor written: the run gets a scratch "
        "directory with the recorded start-up files.\n*Esc* or closing the window stops it.",
        false, [](Parse& p, const std::string& v, std::string& error) {
            return NonEmpty(v, p.options.replay, "--replay", "a file name", error);
        }},
    CommandLineOption{"--timedemo", "", "",
        "with --replay: as fast as the machine goes, then frames per second",
        "With *--replay*: play with no waits, then print the frames, the wall time, frames per second and how "
        "many times faster than the recorded run it went.",
        false, [](Parse& p, const std::string&, std::string&) { return p.options.timedemo = true; }},
    CommandLineOption{"--replay-dir", "", "DIR",
        "with --replay: run in the new or empty DIR and keep what the run writes",
        "With *--replay*: run in DIR, which must be new or empty, instead of a scratch directory, and leave "
        "there what the run wrote (the high-score table, screenshots).",
        false, [](Parse& p, const std::string& v, std::string& error) {
            return NonEmpty(v, p.options.replayDir, "--replay-dir", "a directory name", error);
        }},
    CommandLineOption{"--replay-from", "", "N",
        "with --replay in the window: as fast as it goes to N ms into it, then at its pace",
        "With *--replay* in the window: the first N milliseconds of the recording go by as fast as they can, "
        "the rest at the recorded pace.",
        false, [](Parse& p, const std::string& v, std::string& error) {
            if (!ParseNumber(v, p.options.replayFromMs)) {
                error = "--replay-from needs a number of milliseconds, not \"" + v + "\"";
                return false;
            }
            // The flag is set for 0 as well, so --replay-from 0 without --replay is refused like
            // any other number.
            return p.replayFromGiven = true;
        }},
    CommandLineOption{"--host", "", "PORT",
        "host a game others join or watch over the network (UDP PORT,\ndefault 7462; 0: any free port)",
        "Host a game over the network on UDP PORT (7462 unless given; 0 takes any free port): it starts as "
        "always, prints the machine's addresses and the port, and takes a joining player and up to 8 watchers.\n"
        "The host's keys steer player 1; the menus, the new-game screen and *Esc* are the host's.\n"
        "With *--headless* every frame waits for the joining player's keys, so a scripted game comes out the "
        "same every time.",
        false, [](Parse& p, const std::string& v, std::string& error) {
            uint16_t port = DefaultGamePort;
            // An empty value means that --host stood without a port, and the default stays. 65536
            // does not fit uint16_t, so ParseNumber itself refuses it.
            if (!v.empty() && !ParseNumber(v, port)) {
                error = "--host needs a port from 0 to 65535, not \"" + v + "\"";
                return false;
            }
            p.options.hostPort = port;
            return true;
        }, true},
    CommandLineOption{"--join", "", "HOST",
        "join the game at HOST (or HOST:PORT) as player 2, with your own\nplayer 1 keys",
        "Join the game at HOST (a name or an address, followed by :PORT when the port is not 7462) as player 2, "
        "steered with the keys that steer player 1 in this machine's own `zulan.cfg`.\n"
        "The picture is made here from the host's stream and checked against it at every frame; this "
        "machine's own `zulan.cfg` and `zulan.hi` are never written.",
        false, [](Parse& p, const std::string& v, std::string& error) {
            return NonEmpty(v, p.options.join, "--join", "a host's name or address", error);
        }},
    CommandLineOption{"--watch", "", "HOST",
        "watch the game at HOST (or HOST:PORT) from its start, then live",
        "Watch the game at HOST (or HOST:PORT): the game so far goes by as fast as it can, then it follows "
        "live.",
        false, [](Parse& p, const std::string& v, std::string& error) {
            return NonEmpty(v, p.options.watch, "--watch", "a host's name or address", error);
        }},
    CommandLineOption{"--join-word", "", "WORD",
        "with --host: take only peers that give WORD; with --join or\n--watch: give it",
        "With *--host*: take only peers that give WORD (compared in a time that tells nothing of it); with "
        "*--join* or *--watch*: give it.",
        false, [](Parse& p, const std::string& v, std::string& error) {
            // The size is in bytes, so a letter outside ASCII counts more than once in UTF-8. The
            // message does not repeat the word, unlike those that quote a bad value.
            if (v.empty() || v.size() > 64) {
                error = "--join-word needs a word of 1 to 64 bytes";
                return false;
            }
            p.options.joinWord = v;
            return true;
        }},
    CommandLineOption{"--input-delay", "", "MS",
        "with --host: hold your own keys MS back and the joining player's\nas far ahead (auto: half the round trip)",
        "With *--host*: hold the host's own keys back by MS milliseconds (up to 1000) and take the joining "
        "player's keys for as many frames ahead, so that both play with the same delay; *auto* holds the "
        "host's keys back by half the measured round trip.",
        false, [](Parse& p, const std::string& v, std::string& error) {
            uint32_t ms = 0;
            // The word auto only sets its flag. For a number, ms is unsigned, so ParseNumber
            // already refuses a negative delay and only the upper end is tested.
            if (v == "auto") {
                p.options.inputDelayAuto = true;
            } else if (ParseNumber(v, ms) && ms <= 1000) {
                p.options.inputDelayMs = ms;
            } else {
                error = "--input-delay needs a number of milliseconds up to 1000 or \"auto\", not \"" + v + "\"";
                return false;
            }
            return true;
        }},
    CommandLineOption{"--help", "-h", "",
        "this text",
        "Print the options and exit.",
        false, [](Parse& p, const std::string&, std::string&) { return p.options.help = true; }},
    CommandLineOption{"--version", "", "",
        "the game's version",
        "Print the game's version and exit.",
        false, [](Parse& p, const std::string&, std::string&) { return p.options.version = true; }},
    // Found by the game among its words, in any letter case.
    CommandLineOption{"-more", "", "",
        "(any letter case) adds a memory report to the start-up log",
        "(in any letter case) Add a memory report to the start-up log.",
        true, nullptr},
};
// clang-format on

const CommandLineOption* FindOption(const std::string& word) {
    // An entry without a set function is there for the printed texts only: -more is passed over,
    // so that word goes on to the game. Names match whole and in their exact letter case, so
    // --scale=3 and --Scale are not found and end as unknown options.
    for (const CommandLineOption& option : Options)
        if (option.set && (word == option.name || (!option.alias.empty() && word == option.alias))) return &option;
    return nullptr;
}

// The relations between options, once every word is read.
bool CheckTogether(const CommandLineParse& parse, std::string& error) {
    // The first test that fails gives the message. The Given flags in parse stand for options
    // whose stored value alone is not used to tell whether the player named them.
    const CommandLineOptions& options = parse.options;
    if (!options.record.empty() && !options.replay.empty()) {
        error = "--record and --replay do not go together (a replay is recorded already)";
        return false;
    }
    // With both options given and no --replay, --timedemo is the one named.
    if (options.replay.empty() && (options.timedemo || !options.replayDir.empty())) {
        error = std::string(options.timedemo ? "--timedemo" : "--replay-dir") + " works only with --replay";
        return false;
    }
    // A headless replay and a timed one both run without waits, so they have no recorded pace to
    // fall back to after the first N milliseconds.
    if (parse.replayFromGiven && (options.replay.empty() || options.headless || options.timedemo)) {
        error = "--replay-from works only with --replay in the window, at the recorded pace";
        return false;
    }
    if ((parse.scriptGiven || parse.maxMsGiven) && !options.headless) {
        error = std::string(parse.scriptGiven ? "--script" : "--max-ms") + " works only with --headless";
        return false;
    }
    if (options.mouse && options.noMouse) {
        error = "--mouse and --no-mouse contradict each other";
        return false;
    }
    // Each role adds one, so --host with --watch makes 2 and is refused. The count serves again
    // below, for --replay and for --join-word.
    const int networkRoles = (options.hostPort ? 1 : 0) + !options.join.empty() + !options.watch.empty();
    if (networkRoles > 1) {
        error = "--host, --join and --watch are one each: a game hosts, joins or watches";
        return false;
    }
    if (networkRoles > 0 && !options.replay.empty()) {
        error = "--replay does not go with network play";
        return false;
    }
    if ((options.inputDelayMs || options.inputDelayAuto) && !options.hostPort) {
        error = "--input-delay works only with --host";
        return false;
    }
    if (!options.joinWord.empty() && networkRoles == 0) {
        error = "--join-word works only with --host, --join or --watch";
        return false;
    }
    return true;
}

// Troff of a manual paragraph: dashes as dashes, *bold* and `italic` words, the page's own signs,
// one sentence a line.
std::string Troff(std::string_view text) {
    // The marks are switches: the first * opens bold and the next one closes it, so *Esc* becomes
    // \fBEsc\fP, and a mark without its partner would leave the font changed. Other bytes pass as
    // they are. A text in the table must therefore hold no backslash and start no line with a dot,
    // since troff would read either as a command.
    std::string out;
    bool bold = false, italic = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '*') {
            out += (bold = !bold) ? "\\fB" : "\\fP";
        } else if (c == '`') {
            out += (italic = !italic) ? "\\fI" : "\\fP";
        } else if (c == '-') {
            // Troff may print a bare - as a hyphen, which a shell does not accept when an option
            // is copied from the page.
            out += "\\-";
        } else if (c == '~') {
            out += "\\(ti";
        } else if (text.substr(i, 2) == "×") {
            out += "\\(mu";
            // The sign is two bytes in UTF-8. The loop steps over one and this over the other,
            // which would otherwise go out as a stray byte.
            ++i;
        } else if (c == '\n') {
            out += '\n';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// The kind is the word's place in PlayerKindWords, so a new order there changes the numbers that
// ParseComputer stores. Letter case counts, and a word not in the list gives -1.
int PlayerKindFromWord(const std::string& word) {
    for (size_t i = 0; i < std::size(PlayerKindWords); ++i)
        if (word == PlayerKindWords[i]) return static_cast<int>(i);
    return -1;
}

// The table is a constant that lives as long as the program, so the span stays valid. It includes
// -more, whose set is null: test set before calling it.
std::span<const CommandLineOption> CommandLineOptionTable() { return Options; }

// The program's own name must not be among the words, or it would be passed on as a word for the
// game. The options start again from their defaults. After false they may hold whatever was read
// before the refusal, so they are of use only after true.
bool ParseCommandLine(const std::vector<std::string>& words, CommandLineOptions& options, std::string& error) {
    options = CommandLineOptions{};
    CommandLineParse parse{options};
    // Options a replay brings itself, by the name the player gave them.
    std::string ownedByReplay;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const CommandLineOption* option = FindOption(word);
        if (!option) {
            // Only a longer word with two dashes in front is refused here. A bare --, an unlisted
            // word with one dash and plain words go to the game.
            if (word.size() > 2 && word[0] == '-' && word[1] == '-' && !HoldsMoreSwitch(word)) {
                error = "unknown option " + word;
                return false;
            }
            // Left for the game, which reads its own switches from these ("-MORE").
            if (!options.gameWords.empty()) options.gameWords += ' ';
            // Words are joined by one space, so a word that has a space inside can no longer be
            // told from two.
            options.gameWords += word;
            // A word for the game counts as something the replay brings, just as a seed does. Only
            // the latest such name is kept: after --seed 5 --mouse the message speaks of --mouse.
            ownedByReplay = word;
            continue;
        }
        std::string argument;
        if (option->argumentOptional) {
            // In --host 7000 the port is taken, while in --host --headless the next word starts
            // with a dash and is left for the next round. Any other word after --host is taken as
            // its port, and refused by the entry's function if it is no number.
            if (i + 1 < words.size() && !words[i + 1].empty() && words[i + 1][0] != '-') argument = words[++i];
        } else if (!option->argument.empty()) {
            if (i + 1 >= words.size()) {
                error = word + " needs a value";
                return false;
            }
            // A required value is taken whatever it looks like: --script --headless reads
            // --headless as the file name. An empty word is taken too, and it is left to the
            // entry's function to refuse it.
            argument = words[++i];
        }
        if (!option->set(parse, argument, error)) return false;
        // Here word still names the option, though i may have moved on to its value.
        if (option->ownedByReplay) ownedByReplay = word;
    }
    // This has to come before the choice of joined below: once it passes, at most one of --join
    // and --watch is set, so the first one found is the only one.
    if (!CheckTogether(parse, error)) return false;
    // Tested after the loop because --replay may come last: --seed 5 --replay FILE is refused just
    // like --replay FILE --seed 5.
    if (!options.replay.empty() && !ownedByReplay.empty()) {
        error = ownedByReplay + " does not go with --replay: the replay brings its own";
        return false;
    }
    // A game joined or watched is the host's, seed, mouse and words included.
    const std::string joined = !options.join.empty() ? "--join" : !options.watch.empty() ? "--watch" : "";
    // A host is left out of this test, since its own seed, mouse and words are the ones the game
    // runs with.
    if (!joined.empty() && !ownedByReplay.empty()) {
        error = ownedByReplay + " does not go with " + joined + ": the host's game brings its own";
        return false;
    }
    return true;
}

std::string UsageText() {
    // Help starts after 19 characters: two spaces, 16 for the name and one space. The name
    // --input-delay MS is exactly 16 long and keeps its help beside it, while --computer N=LEVEL
    // has 18 and pushes its help to the next line. The indents below are reckoned from this
    // number, so it can be changed here alone.
    constexpr size_t NameColumns = 16;
    std::string text = "usage: zulan [options] [-more]\n";
    for (const CommandLineOption& option : Options) {
        std::string name(option.name);
        if (!option.argument.empty())
            name += option.argumentOptional ? " [" + std::string(option.argument) + "]" : " " + std::string(option.argument);
        // A name wider than its column has its help on the lines below, where every help line
        // starts.
        if (name.size() > NameColumns) name += "\n" + std::string(NameColumns + 2, ' ');
        else name.resize(NameColumns, ' ');
        std::string_view help = option.help;
        text += "  " + name + " ";
        // Each pass cuts one line off the front of help and indents the one after it. What follows
        // the last line break is added after the loop, and a help of a single line goes straight
        // there.
        for (size_t end; (end = help.find('\n')) != std::string_view::npos; help.remove_prefix(end + 1))
            text += std::string(help.substr(0, end)) + "\n" + std::string(NameColumns + 3, ' ');
        text += std::string(help) + "\n";
    }
    return text;
}

// Writes one .TP paragraph for each entry, -more included, with the name as its heading and the
// manual text, passed through Troff, as its body.
std::string ManualOptionsSection() {
    std::string text = ".SH OPTIONS\n";
    for (const CommandLineOption& option : Options) {
        text += ".TP\n";
        std::string name = Troff(option.name);
        // The alias is looked at first, so an entry with both an alias and an argument would lose
        // its argument here; --help, the one entry with an alias, takes none. In the .BI lines the
        // quotes keep the space before the argument: --host gives .BI \-\-host " [PORT]". The
        // argument does not pass through Troff, so it must hold no character that needs an escape.
        if (!option.alias.empty())
            text += ".BR " + name + " \", \" " + Troff(option.alias) + "\n";
        else if (!option.argument.empty())
            text += ".BI " + name + (option.argumentOptional ? " \" [" : " \" ") + std::string(option.argument) +
                    (option.argumentOptional ? "]\"\n" : "\"\n");
        else
            text += ".B " + name + "\n";
        text += Troff(option.manual) + "\n";
    }
    return text;
}

}  // namespace zulan
