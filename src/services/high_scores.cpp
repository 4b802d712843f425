// The table and its file: loading, the default table, entering results, the sort, saving.
#include "services/high_scores.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "services/services.h"
#include "files/archive.h"
#include "files/safe_file.h"

namespace zulan {

namespace {

constexpr int RowBytes = HighScoreRows * HighScoreEntryBytes;  // 270

void PutRow(const HighScoreEntry& e, uint8_t* p) {
    std::memcpy(p, e.name.data(), 8);
    uint32_t s = static_cast<uint32_t>(e.score);
    for (int i = 0; i < 4; ++i) p[8 + i] = static_cast<uint8_t>(s >> (8 * i));
    WriteWord(p + 12, static_cast<uint16_t>(e.kills));
    WriteWord(p + 14, static_cast<uint16_t>(e.deaths));
    WriteWord(p + 16, e.newMark);
}

HighScoreEntry GetRow(const uint8_t* p) {
    HighScoreEntry e;
    std::memcpy(e.name.data(), p, 8);
    uint32_t s = 0;
    for (int i = 0; i < 4; ++i) s |= static_cast<uint32_t>(p[8 + i]) << (8 * i);
    e.score = static_cast<int32_t>(s);
    e.kills = static_cast<int16_t>(ReadWord(p + 12));
    e.deaths = static_cast<int16_t>(ReadWord(p + 14));
    e.newMark = ReadWord(p + 16);
    return e;
}

void PutRows(const HighScoreTable& table, uint8_t* p) {
    for (int i = 0; i < HighScoreRows; ++i) PutRow(table.rows[i], p + i * HighScoreEntryBytes);
}

}  // namespace

void DefaultHighScores(HighScoreTable& table) {
    for (int i = 0; i < HighScoreRows; ++i) {
        HighScoreEntry& e = table.rows[i];
        std::memcpy(e.name.data(), "No Name ", 8);
        e.score = 1400 - 100 * i;
        e.kills = static_cast<int16_t>(70 - 5 * i);
        e.deaths = static_cast<int16_t>(28 - 2 * i);
        e.newMark = 0;
    }
}

bool ParseHighScores(HighScoreTable& table, const uint8_t* data, size_t size) {
    // The header is read into nine blanks: a shorter file leaves the rest of them blank.
    std::string header(HighScoreHeaderBytes, ' ');
    std::memcpy(header.data(), data, std::min<size_t>(size, HighScoreHeaderBytes));
    if (header != table.HighScoreHeader) {
        DefaultHighScores(table);
        return false;
    }
    // A file cut short leaves the rows beyond its end as they were.
    uint8_t bytes[RowBytes];
    PutRows(table, bytes);
    if (size > HighScoreHeaderBytes)
        std::memcpy(bytes, data + HighScoreHeaderBytes, std::min<size_t>(size - HighScoreHeaderBytes, RowBytes));
    for (int i = 0; i < HighScoreRows; ++i) table.rows[i] = GetRow(bytes + i * HighScoreEntryBytes);
    return true;
}

HighScoreLoad LoadHighScores(const Places& places, HighScoreTable& table, const std::string& fileName) {
    // The file exists from the first visit on; an existing one is left as it is. Where it
    // cannot be made (a read-only directory) the table is still shown, and saving says why.
    if (!places.InMemory(fileName) && !places.OnlyInMemory()) {
        int fd = ::open(places.PathOf(fileName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }

    ResourceFile file;
    int error = 0;
    uint8_t bytes[HighScoreFileBytes];
    size_t got = 0;
    if (file.Open(places, fileName, &error)) {
        got = file.ReadAt(1, bytes, sizeof bytes);
        if (file.ReadFailed()) error = EIO;
    } else if (error == ENOENT) {
        // Not there and not to be made: nothing to keep.
        error = 0;
    }
    if (error != 0) {
        // Only a file that was read and found foreign may be replaced.
        std::fprintf(stderr, "zulan: cannot read %s (%s); the default table is shown and the file is left as it is\n",
                     fileName.c_str(), FileErrorText(error).c_str());
        DefaultHighScores(table);
        return HighScoreLoad::Unreadable;
    }
    return ParseHighScores(table, bytes, got) ? HighScoreLoad::Ours : HighScoreLoad::Foreign;
}

void EnterHighScore(HighScoreTable& table, int16_t k, const std::array<char, 8>& name, int16_t score,
                    int16_t kills, int16_t deaths) {
    int32_t s = score;
    int p = 0;
    // Rows with an equal score stay above the new one.
    while (p < HighScoreRows && table.rows[p].score >= s) ++p;
    if (p == HighScoreRows) return;
    for (int j = HighScoreRows; j > p; --j) table.rows[j] = table.rows[j - 1];
    HighScoreEntry& e = table.rows[p];
    e.name = name;
    e.score = s;
    e.kills = kills;
    e.deaths = deaths;
    e.newMark = static_cast<uint16_t>(k);
}

void SortHighScores(HighScoreTable& table) {
    // A plain exchange sort over all sixteen rows, the spare one included; it is not stable.
    for (int i = 0; i < HighScoreRows; ++i)
        for (int j = i + 1; j <= HighScoreRows; ++j)
            if (table.rows[i].score < table.rows[j].score) std::swap(table.rows[i], table.rows[j]);
}

bool MergeHighScores(HighScoreTable& ours, const HighScoreTable& theirs) {
    auto same = [](const HighScoreEntry& a, const HighScoreEntry& b) {
        return a.name == b.name && a.score == b.score && a.kills == b.kills && a.deaths == b.deaths;
    };
    auto count = [&](const HighScoreTable& t, const HighScoreEntry& e) {
        return std::count_if(t.rows.begin(), t.rows.begin() + HighScoreRows, [&](const HighScoreEntry& r) { return same(r, e); });
    };
    bool changed = false;
    for (int i = 0; i < HighScoreRows; ++i) {
        const HighScoreEntry& row = theirs.rows[i];
        // A table's own row holds what a game entered; a score beyond a game's cannot be one.
        if (row.score < INT16_MIN || row.score > INT16_MAX) continue;
        const auto had = count(ours, row);
        if (had >= count(theirs, row)) continue;
        EnterHighScore(ours, 0, row.name, static_cast<int16_t>(row.score), row.kills, row.deaths);
        if (count(ours, row) > had) changed = true;
    }
    return changed;
}

void SortHighScores(Services& z) { SortHighScores(z.services.scores); }

std::array<uint8_t, HighScoreFileBytes> HighScoreFileImage(const HighScoreTable& table) {
    std::array<uint8_t, HighScoreFileBytes> bytes{};
    std::string header = table.HighScoreHeader;
    header.resize(HighScoreHeaderBytes, ' ');
    std::memcpy(bytes.data(), header.data(), HighScoreHeaderBytes);
    PutRows(table, bytes.data() + HighScoreHeaderBytes);
    return bytes;
}

bool SaveHighScores(const Places& places, const HighScoreTable& table, const std::string& fileName) {
    const auto bytes = HighScoreFileImage(table);
    return SaveFile(places, fileName, bytes.data(), bytes.size());
}

}  // namespace zulan
