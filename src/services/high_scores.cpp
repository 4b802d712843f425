// The table and its file: loading, the default table, entering results, the sort, saving.
#include "services/high_scores.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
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

namespace {

// The table file, opened and locked: the lock is taken on the file the name stands for once it
// is held, so a save that renamed a new table over it meanwhile sends this one to the new file.
class LockedTable {
public:
    explicit LockedTable(const std::string& fileName) {
        const std::string target = SaveTarget(fileName);
        if (target.empty()) {
            error_ = ELOOP;
            return;
        }
        for (;;) {
            fd_ = ::open(target.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
            if (fd_ < 0) {
                error_ = errno;
                return;
            }
            struct stat opened {}, named {};
            if (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode)) {
                error_ = S_ISDIR(opened.st_mode) ? EISDIR : EINVAL;
                ::close(fd_);
                fd_ = -1;
                return;
            }
            while (::flock(fd_, LOCK_EX) != 0) {
                // No locks on this file system (the browser's): one game alone uses the folder.
                if (errno != EINTR) break;
            }
            if (::stat(target.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
                return;
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LockedTable() {
        if (fd_ >= 0) ::close(fd_);
    }
    LockedTable(const LockedTable&) = delete;
    LockedTable& operator=(const LockedTable&) = delete;

    // The bytes as they are now (up to a whole table); false with errno's reason on failure.
    bool Read(uint8_t* bytes, size_t size, size_t& got) {
        got = 0;
        if (fd_ < 0) {
            errno = error_;
            return false;
        }
        while (got < size) {
            ssize_t n = ::pread(fd_, bytes + got, size - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace

bool SaveHighScoresSharing(const Places& places, const HighScoreTable& table, const std::string& fileName,
                           const GameResults* results, std::string& why) {
    HighScoreTable now = table;
    uint8_t bytes[HighScoreFileBytes];
    size_t got = 0;
    bool readable = true;
    std::optional<LockedTable> lock;
    if (const std::vector<uint8_t>* memory = places.InMemory(fileName)) {
        got = std::min(memory->size(), sizeof bytes);
        std::memcpy(bytes, memory->data(), got);
    } else if (!places.OnlyInMemory()) {
        lock.emplace(places.PathOf(fileName));
        readable = lock->Read(bytes, sizeof bytes, got);
    }
    if (!readable) {
        why = "cannot read " + fileName + " again to save this game's results (" + FileErrorText(errno) +
              "); the file is left as it is";
        std::fprintf(stderr, "zulan: %s\n", why.c_str());
        return false;
    }
    // Rows beyond the end of a file cut short stay as this game had them, as on loading.
    const bool ours = ParseHighScores(now, bytes, got);
    if (!results) {
        // A table made from scratch: another game may have written a real one meanwhile.
        if (ours) return true;
        now = table;
    } else {
        for (int i = 0; i < HighScoreRows; ++i) now.rows[i].newMark = static_cast<uint16_t>(now.rows[i].newMark & ~3u);
        for (int k = 1; k <= 2; ++k) {
            const PlayerResult& p = (*results)[static_cast<size_t>(k - 1)];
            EnterHighScore(now, static_cast<int16_t>(k), p.name, p.score, p.kills, p.deaths);
        }
        SortHighScores(now);
    }
    if (SaveHighScores(places, now, fileName)) return true;
    why = LastSaveFailure();
    return false;
}

}  // namespace zulan
