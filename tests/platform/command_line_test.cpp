/*
 * Checks how a list of command line words becomes a CommandLineOptions, or a refusal with a
 * reason. Accepted lines are checked field by field, refused ones by the text of the error, and
 * both include combinations of options that are valid alone but not together. Words meant for the
 * game itself are gathered into one string, in order and as spelt. The manual section and the help
 * text are compared by fragments, so their markup and columns are pinned while most of their
 * wording may change.
 */
#include <gtest/gtest.h>

#include "platform/command_line.h"

namespace zulan {
namespace {

// The same `o` and `error` go through every parse, so each call must reset all fields to their
// defaults and not just set those it is given. The checks for values that are gone again depend on
// this.
TEST(CommandLine, OptionsAndTheGamesOwnWords) {
    CommandLineOptions o;
    std::string error;
    // The words for the game stand first and last, with options between them, and are still joined
    // by one blank in the order given. The seed is given in hexadecimal here and in decimal
    // further down.
    ASSERT_TRUE(ParseCommandLine({"-more", "--headless", "--script", "run.txt", "--max-ms", "5000", "--seed", "0x1234",
                                  "--mouse", "extra"},
                                 o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "run.txt");
    EXPECT_EQ(o.maxMs, 5000u);
    ASSERT_TRUE(o.seed.has_value());
    EXPECT_EQ(*o.seed, 0x1234u);
    EXPECT_TRUE(o.mouse);
    EXPECT_EQ(o.gameWords, "-more extra");

    // 4294967295 is the largest seed that fits in 32 bits; the next number is among the refused
    // lines below. The switch keeps its capitals on the way to the game.
    ASSERT_TRUE(ParseCommandLine({"--scale", "2", "--fullscreen", "--no-mouse", "-MORE", "--seed", "4294967295"}, o, error));
    // Set by the line before and not given in this one, so it must be false again.
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.scale, 2);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.noMouse);
    EXPECT_EQ(*o.seed, 4294967295u);
    EXPECT_EQ(o.gameWords, "-MORE");

    ASSERT_TRUE(ParseCommandLine({"--record", "game.zrp", "--headless", "--seed", "7"}, o, error)) << error;
    EXPECT_EQ(o.record, "game.zrp");
    EXPECT_EQ(o.replay, "");
    // A replay may be combined with --script, and --timedemo and --replay-dir are accepted because
    // --replay is there.
    ASSERT_TRUE(ParseCommandLine({"--replay", "game.zrp", "--headless", "--timedemo", "--replay-dir", "out", "--script",
                                  "shots.txt"},
                                 o, error))
        << error;
    EXPECT_EQ(o.replay, "game.zrp");
    EXPECT_TRUE(o.timedemo);
    EXPECT_EQ(o.replayDir, "out");
    EXPECT_EQ(o.script, "shots.txt");
    // The previous line recorded to this same file; the name must not linger beside the replay.
    EXPECT_EQ(o.record, "");
    EXPECT_EQ(o.replayFromMs, 0u);
    // No --headless here: a starting point is taken only for a replay in the window.
    ASSERT_TRUE(ParseCommandLine({"--replay", "game.zrp", "--replay-from", "61000"}, o, error)) << error;
    EXPECT_EQ(o.replayFromMs, 61000u);

    ASSERT_TRUE(ParseCommandLine({"--integer-scale", "--no-gamepad", "--pad-player", "2", "--no-focus-pause",
                                  "--user-dir", "--renderer", "opengl"},
                                 o, error))
        << error;
    EXPECT_TRUE(o.integerScale);
    EXPECT_TRUE(o.noGamepad);
    EXPECT_EQ(o.padPlayer, 2);
    EXPECT_TRUE(o.noFocusPause);
    EXPECT_TRUE(o.userDir);
    EXPECT_EQ(o.renderer, "opengl");

    // Who steers the worms for this run; the last word for a worm counts, and a worm without a
    // level gets the normal one.
    ASSERT_TRUE(ParseCommandLine({"--computer", "2=hard", "--computer", "1", "--computer", "2=easy"}, o, error))
        << error;
    EXPECT_EQ(o.players[0], PlayerKindFromWord("normal"));
    EXPECT_EQ(o.players[1], PlayerKindFromWord("easy"));
    ASSERT_TRUE(ParseCommandLine({"--computer", "1=human"}, o, error)) << error;
    // A worm given to a human is 0, which differs from the -1 of a worm the command line does not
    // mention. Code that reads these must keep the two apart.
    EXPECT_EQ(o.players[0], 0);
    EXPECT_EQ(o.players[1], -1);

    // An empty line is valid and shows every default, again on an object that earlier parses have
    // filled.
    ASSERT_TRUE(ParseCommandLine({}, o, error));
    EXPECT_EQ(o.players[0], -1);
    EXPECT_EQ(o.players[1], -1);
    EXPECT_FALSE(o.integerScale || o.noGamepad || o.noFocusPause || o.userDir);
    // The window's settings the command line does not give come from the kept settings.
    EXPECT_FALSE(o.padPlayer.has_value());
    EXPECT_FALSE(o.scale.has_value());
    EXPECT_FALSE(o.fullscreen);
    EXPECT_EQ(o.renderer, "");
    // Ten minutes, the limit when --max-ms is not given.
    EXPECT_EQ(o.maxMs, 600000u);
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_EQ(o.gameWords, "");
}

// `why` is a fragment of the expected reason, so the rest of the wording may change without
// touching the table.
TEST(CommandLine, BadLinesAreRefusedWithAReason) {
    struct Bad {
        std::vector<std::string> words;
        const char* why;
    };
    // Rows about a bad value also give whatever other option that one needs, such as --headless
    // for --max-ms, so that the value is what gets refused. 18446744073710 ms is
    // 18446744073710000000 ns, which is 448384 past 2^64: wrapped round, the run would end in
    // under half a millisecond.
    const Bad bad[] = {
        {{"--scale"}, "needs a value"},
        {{"--scale", "0"}, "1 to 16"},
        {{"--scale", "x"}, "1 to 16"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},
        {{"--headless", "--max-ms", "ten"}, "--max-ms"},
        {{"--headless", "--max-ms", "0"}, "from 1 up to"},
        {{"--headless", "--script", ""}, "--script needs a file name"},
        // More milliseconds than the nanosecond clock holds would wrap round to an early end.
        {{"--headless", "--max-ms", "18446744073710"}, "up to 9223372036854"},
        {{"--headless", "--max-ms", "9223372036855"}, "up to 9223372036854"},
        {{"--headles"}, "unknown option --headles"},
        {{"--script", "a.txt"}, "only with --headless"},
        {{"--max-ms", "10"}, "only with --headless"},
        {{"--headless", "--mouse", "--no-mouse"}, "contradict"},
        {{"--record"}, "needs a value"},
        {{"--record", ""}, "--record needs a file name"},
        {{"--replay-dir", ""}, "--replay-dir needs a directory name"},
        {{"--record", "a.zrp", "--replay", "b.zrp"}, "do not go together"},
        {{"--timedemo"}, "--timedemo works only with --replay"},
        {{"--replay-dir", "out"}, "--replay-dir works only with --replay"},
        {{"--replay", "a.zrp", "--replay-from", "1.5"}, "milliseconds"},
        {{"--replay-from", "10"}, "--replay-from works only with --replay in the window"},
        {{"--replay", "a.zrp", "--headless", "--replay-from", "10"}, "--replay-from works only"},
        {{"--replay", "a.zrp", "--timedemo", "--replay-from", "10"}, "--replay-from works only"},
        // What the recording decided, a replay cannot be told otherwise.
        {{"--replay", "a.zrp", "--seed", "3"}, "--seed does not go with --replay"},
        {{"--replay", "a.zrp", "--headless", "--max-ms", "10"}, "--max-ms does not go with --replay"},
        {{"--replay", "a.zrp", "--headless", "--mouse"}, "--mouse does not go with --replay"},
        {{"--replay", "a.zrp", "--no-mouse"}, "--no-mouse does not go with --replay"},
        {{"--replay", "a.zrp", "-more"}, "-more does not go with --replay"},
        {{"--replay", "a.zrp", "--computer", "1"}, "--computer does not go with --replay"},
        {{"--computer"}, "needs a value"},
        {{"--computer", "3=hard"}, "worm 1 or 2"},
        {{"--computer", "1=expert"}, "human, easy, normal or hard"},
        {{"--computer", "1="}, "worm 1 or 2"},
        {{"--computer", "=hard"}, "worm 1 or 2"},
        {{"--computer", "12"}, "worm 1 or 2"},
        {{"--pad-player"}, "needs a value"},
        {{"--pad-player", "3"}, "1 or 2"},
        {{"--pad-player", "0"}, "1 or 2"},
    };
    for (const Bad& b : bad) {
        // Fresh for each row, so a reason left from the row before cannot satisfy this one.
        CommandLineOptions o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(b.words, o, error)) << b.words[0];
        EXPECT_NE(error.find(b.why), std::string::npos) << error;
    }
}

TEST(CommandLine, TheLongestRunTheClockHolds) {
    CommandLineOptions o;
    std::string error;
    // A signed 64-bit count of nanoseconds ends at 9223372036854775807, which is 9223372036854
    // whole milliseconds. One more is refused in the table above.
    ASSERT_TRUE(ParseCommandLine({"--headless", "--max-ms", "9223372036854"}, o, error)) << error;
    EXPECT_EQ(o.maxMs, MaxVirtualMs);
}

// The game's own switch counts anywhere and in any letter case, with two dashes too.
TEST(CommandLine, TheMoreSwitchWithTwoDashesGoesToTheGame) {
    // Other words with two dashes are refused as unknown options, so this one has to be recognised
    // before that happens, whatever its case.
    for (const char* word : {"--more", "--MORE", "--More"}) {
        CommandLineOptions o;
        std::string error;
        ASSERT_TRUE(ParseCommandLine({"--headless", word}, o, error)) << word << ": " << error;
        // The word arrives as typed, with both dashes and its own capitals.
        EXPECT_EQ(o.gameWords, word);
    }
}

// The manual page's entries in its own markup: the name and its argument, the other spelling, a
// sentence a line, and the words set off in bold or italics whatever characters they hold.
TEST(CommandLine, TheManualSectionIsWrittenInThePagesMarkup) {
    const std::string manual = ManualOptionsSection();
    // In this markup \- is a plain minus sign, and .BI and .BR switch fonts from one argument to
    // the next without putting a blank between them. That is why the blank before N is quoted
    // along with it, and why the tilde is written as \(ti.
    for (const char* line : {".SH OPTIONS\n.TP\n.BI \\-\\-scale \" N\"\n",
                             "\n.BR \\-\\-help \", \" \\-h\nPrint the options and exit.\n",
                             "\n.B \\-\\-fullscreen\nStart in full screen.\n\\fBAlt+Enter\\fP switches",
                             " \\fI$XDG_DATA_HOME/zulan\\fP (by default \\fI\\(ti/.local/share/zulan\\fP),",
                             "\n.BI \\-\\-replay\\-dir \" DIR\"\nWith \\fB\\-\\-replay\\fP: ",
                             "\n.B \\-more\n(in any letter case)"}) {
        EXPECT_NE(manual.find(line), std::string::npos) << line;
    }
    // No line of text starts as a request would.
    for (size_t at = manual.find('\n'); at != std::string::npos && at + 1 < manual.size(); at = manual.find('\n', at + 1))
        if (manual[at + 1] == '\'' || (manual[at + 1] == '.' && manual.compare(at + 1, 3, ".TP") != 0 &&
                                       manual.compare(at + 1, 3, ".B ") != 0 && manual.compare(at + 1, 4, ".BI ") != 0 &&
                                       manual.compare(at + 1, 4, ".BR ") != 0))
            ADD_FAILURE() << manual.substr(at + 1, manual.find('\n', at + 1) - at - 1);
}

// --help's columns: the help starts after the longest names with one blank, a second line of it
// under the first.
TEST(CommandLine, TheHelpTextKeepsItsColumns) {
    const std::string usage = UsageText();
    // Searching backwards from position 0 can match only at the very start, so this asks that the
    // text begins with the usage line.
    EXPECT_EQ(usage.rfind("usage: zulan [options] [-more]\n", 0), 0u);
    // Names are set in by two blanks and padded to 16 characters, the length of both
    // --no-focus-pause and "--replay-dir DIR". With one blank more, the help starts after 19
    // characters, and a continued line is set in by the same 19.
    for (const char* line : {"\n  --scale N        window of 320*N x 240*N pixels",
                             "\n  --no-focus-pause keep a round running",
                             "\n  --replay-dir DIR with --replay:",
                             " in $XDG_DATA_HOME/zulan\n                   (~/.local/share/zulan), made on first use",
                             "\n  -more            (any letter case)"})
        EXPECT_NE(usage.find(line), std::string::npos) << line;
}

// Network play: the host's port may be left out, a game hosts, joins or watches, and a game joined
// or watched takes its seed, mouse and words from the host.
TEST(CommandLine, NetworkPlayOptionsAndTheirRelations) {
    struct Case {
        std::vector<std::string> words;
        const char* error;  // nullptr: accepted
    };
    // The value of --host is optional, so a following word that starts with a dash must be left to
    // be read on its own: -more goes to the game, and --join is reported as a clash, not as a bad
    // port. The join word of 65 bytes is one over the limit.
    const std::vector<Case> cases = {
        {{"--host"}, nullptr},
        {{"--host", "9000", "--join-word", "otter", "--input-delay", "auto"}, nullptr},
        {{"--host", "-more"}, nullptr},
        {{"--join", "example.org:9000", "--join-word", "otter"}, nullptr},
        {{"--host", "70000"}, "--host needs a port from 0 to 65535, not \"70000\""},
        {{"--host", "--join", "a"}, "--host, --join and --watch are one each: a game hosts, joins or watches"},
        {{"--watch", "a", "--seed", "3"}, "--seed does not go with --watch: the host's game brings its own"},
        {{"--join", "a", "--replay", "x.zrp"}, "--replay does not go with network play"},
        {{"--input-delay", "50"}, "--input-delay works only with --host"},
        {{"--host", "--input-delay", "2000"},
         "--input-delay needs a number of milliseconds up to 1000 or \"auto\", not \"2000\""},
        {{"--join-word", "otter"}, "--join-word works only with --host, --join or --watch"},
        {{"--host", "--join-word", std::string(65, 'w')}, "--join-word needs a word of 1 to 64 bytes"},
    };
    for (const Case& c : cases) {
        CommandLineOptions o;
        std::string error;
        const bool ok = ParseCommandLine(c.words, o, error);
        // Acceptance is turned into a word so that one comparison covers both outcomes, and a line
        // refused by mistake shows its reason. Unlike the table of bad lines, this compares the
        // whole message.
        EXPECT_EQ(ok ? std::string("accepted") : error, c.error ? c.error : "accepted") << c.words[0];
    }
    CommandLineOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--host", "-more"}, o, error)) << error;
    // No port was given, so the default one is used and -more is not taken for it.
    EXPECT_EQ(o.hostPort, DefaultGamePort);
    EXPECT_EQ(o.gameWords, "-more");
    ASSERT_TRUE(ParseCommandLine({"--host", "0"}, o, error)) << error;
    // Port 0 given outright is kept and not replaced by the default.
    EXPECT_EQ(o.hostPort, 0);
}

}  // namespace
}  // namespace zulan
