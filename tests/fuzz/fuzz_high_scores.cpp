// "zulan.hi" on any bytes, from memory. A file that starts with the header gives its rows (those
// past its end keep what they held); any other gives the default table. Results entered and
// sorted leave the table in descending order, and a saved table loads back byte for byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "services/high_scores.h"
#include "fuzz_support.h"

namespace {

using namespace zulan;

// A table unlike the defaults in every row, to see which rows a load replaced.
HighScoreTable Marked() {
    HighScoreTable table;
    for (int i = 0; i <= HighScoreRows; ++i) {
        HighScoreEntry& e = table.rows[i];
        std::memcpy(e.name.data(), "memory  ", 8);
        e.score = -1000 - i;
        e.kills = static_cast<int16_t>(i);
        e.deaths = static_cast<int16_t>(-i);
        e.newMark = 7;
    }
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool ours = size >= HighScoreHeaderBytes && std::memcmp(data, "zulnscore", HighScoreHeaderBytes) == 0;

    HighScoreTable table = Marked();
    const auto marked = HighScoreFileImage(table);
    fuzz::Check(ParseHighScores(table, data, size) == ours, "the header test is wrong");
    const auto image = HighScoreFileImage(table);
    if (ours) {
        // Byte for byte: the file where it reaches, what memory held beyond.
        const size_t reach = std::min<size_t>(size, HighScoreFileBytes);
        fuzz::Check(std::memcmp(image.data(), data, reach) == 0, "rows differ from the file");
        fuzz::Check(std::memcmp(image.data() + reach, marked.data() + reach, HighScoreFileBytes - reach) == 0,
                    "rows past the end of the file changed");
    } else {
        HighScoreTable defaults;
        DefaultHighScores(defaults);
        fuzz::Check(image == HighScoreFileImage(defaults), "a foreign file did not give the default table");
    }
    fuzz::Check(table.rows[HighScoreRows].score == -1000 - HighScoreRows, "the spare row was loaded");

    // The file routine on the same bytes gives the same table, and touches no disk.
    fuzz::SetFile(HighScoreFileName, data, size);
    HighScoreTable loaded = Marked();
    const HighScoreLoad load = LoadHighScores(fuzz::InMemory(), loaded, HighScoreFileName);
    fuzz::Check(load == (ours ? HighScoreLoad::Ours : HighScoreLoad::Foreign), "the load's verdict differs");
    fuzz::Check(HighScoreFileImage(loaded) == image, "the load's rows differ from the bytes'");

    // A game's two results, then the sort: descending; saved, the table loads back unchanged.
    std::array<char, 8> name;
    name.fill('P');
    const int16_t scores[2] = {static_cast<int16_t>(size > 9 ? data[9] * 37 : 5),
                               static_cast<int16_t>(size > 10 ? data[10] * 41 - 3000 : 1300)};
    for (int k = 1; k <= 2; ++k) EnterHighScore(loaded, static_cast<int16_t>(k), name, scores[k - 1], 1, 2);
    SortHighScores(loaded);
    for (int i = 0; i < HighScoreRows; ++i)
        fuzz::Check(loaded.rows[i].score >= loaded.rows[i + 1].score, "the sorted table is out of order");
    fuzz::Check(SaveHighScores(fuzz::InMemory(), loaded, HighScoreFileName), "a table could not be saved to memory");
    HighScoreTable back = Marked();
    fuzz::Check(LoadHighScores(fuzz::InMemory(), back, HighScoreFileName) == HighScoreLoad::Ours, "a saved table is not ours");
    fuzz::Check(HighScoreFileImage(back) == HighScoreFileImage(loaded), "a saved table loads back changed");
    return 0;
}
