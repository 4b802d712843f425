#pragma once
// The high-score table "zulan.hi" and its screen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/places.h"

namespace zulan {

struct Services;

namespace HighScoreFlags {
constexpr int16_t Save = 1;          // write the table when the screen is left
constexpr int16_t EnterResults = 2;  // enter both players' results first
}  // namespace HighScoreFlags

// One row, 18 bytes in the file: name, score, kills, deaths, newMark (little-endian).
struct HighScoreEntry {
    std::array<char, 8> name{};  // blank-padded, no terminator
    int32_t score = 0;
    int16_t kills = 0;
    int16_t deaths = 0;
    uint16_t newMark = 0;  // 1 or 2: entered from that player's result of the last game
};

constexpr int HighScoreRows = 15;       // shown and saved
constexpr int HighScoreEntryBytes = 18;
constexpr int HighScoreHeaderBytes = 9;
constexpr int HighScoreFileBytes = HighScoreHeaderBytes + HighScoreRows * HighScoreEntryBytes;  // 279
constexpr const char* HighScoreFileName = "zulan.hi";

struct HighScoreTable {
    // Rows 0..14 are the table; row 15 catches the row an insertion pushes out and takes part
    // in the sort, but is never shown or saved.
    std::array<HighScoreEntry, HighScoreRows + 1> rows{};
    std::string HighScoreHeader = "zulnscore";
};

// A player's result of the game just played, offered to the table.
struct PlayerResult {
    std::array<char, 8> name{};
    int16_t score = 0;
    int16_t kills = 0;
    int16_t deaths = 0;
};
using GameResults = std::array<PlayerResult, 2>;

// Shows the table (entering `results` first when flags ask for it) until a key or a click; gives
// back the flags as they stood when the screen was left (Save set when the default table had to
// be made).
int16_t ShowHighScores(Services& z, int16_t flags, const GameResults& results = {});
void SortHighScores(Services& z);
void SortHighScores(HighScoreTable& table);

// The steps of the screen, for the screen itself and its tests.
enum class HighScoreLoad {
    Ours,        // the file starts with the header: its rows are in the table
    Foreign,     // read, and not ours (or missing, or empty): the default table, to be saved over it
    Unreadable,  // there, but it cannot be read (no permission, an I/O error, not a regular file):
                 // the default table, and the file must be left alone
};
// Reads rows 0..14 from "zulan.hi", creating an empty file when there is none. A file that cannot
// be read is named on standard error.
HighScoreLoad LoadHighScores(const Places& places, HighScoreTable& table, const std::string& fileName);
// The same from the bytes of a file as read: true when they start with the header. Rows past the
// end of the bytes keep what they held; without the header the rows are the default table.
bool ParseHighScores(HighScoreTable& table, const uint8_t* data, size_t size);
void DefaultHighScores(HighScoreTable& table);
// Player k (1 or 2) with the player's name, score of the last game and run totals.
void EnterHighScore(HighScoreTable& table, int16_t k, const std::array<char, 8>& name, int16_t score,
                    int16_t kills, int16_t deaths);
// Two copies of the table written apart (two browser tabs of one player): each row of `theirs`
// that `ours` lacks is entered into `ours` as a game's result is, so a row either kept is kept
// unless fifteen better ones push it out. Rows are the same when name, score, kills and deaths
// are; the rows taken over are not marked new. True when `ours` changed.
bool MergeHighScores(HighScoreTable& ours, const HighScoreTable& theirs);
// Writes the 279 bytes through a temporary file and a rename, so the old table survives a crash
// half-way; on failure says why on standard error and returns false.
bool SaveHighScores(const Places& places, const HighScoreTable& table, const std::string& fileName);
// The save at the end of the screen, when another game may share the folder: under a lock on the
// file, the table is read again as it is now, this game's results (when given) are entered into it
// by the same rules, and it is written back, so every game's rows reach the file. Without results
// the default table `table` holds is written only when the file is still no table of ours. `table`
// itself (what this game showed) stays as it is. False, said on standard error, when the file
// cannot be read or written, with the line said in `why`; a file that has become unreadable is
// left alone.
bool SaveHighScoresSharing(const Places& places, const HighScoreTable& table, const std::string& fileName,
                           const GameResults* results, std::string& why);
// The bytes of the file: header and rows 0..14.
std::array<uint8_t, HighScoreFileBytes> HighScoreFileImage(const HighScoreTable& table);

}  // namespace zulan
