/*
 * Turns a replay's header and blocks into bytes and reads them back. HeaderBytes and BlockBytes
 * fix the order of the fields, and ReadHeader and ReadMoreBlocks must follow it exactly.
 * LoadReplay hands the file to ParseReplay, which checks magic and version, reads the header and
 * leaves the blocks to ReadMoreBlocks; that one can be called again as bytes are added, going on
 * from cutAt. Reader keeps a file that merely ends early apart from one with impossible values,
 * and this decides between waiting for more and refusing.
 */
#include "replay/replay_file.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/digest.h"
#include "files/input_file.h"
#include "replay/range_coder.h"

namespace zulan::replay {

namespace {

// 268,435,456 bytes, the limit LoadReplay passes on when it reads a file into memory.
constexpr size_t MaxReplayBytes = size_t{1} << 28;

enum HeaderFlags : uint8_t {
    SeedGiven = 1,
    Window = 2,
    ConfigPresent = 4,
    HighScoresPresent = 8,
    Mouse = 16,
    PauseOnFocusLoss = 32,
    // The sum of the six bits above. A new flag must be added to it, or ReadHeader refuses the
    // files that carry it.
    KnownFlags = 63,
};

// Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
// Zero still takes one byte.
void PutVarint(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

// Lowest byte first whatever the processor's own order, so format 2 in two bytes is 02 00.
void PutFixed(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutString(std::vector<uint8_t>& out, const std::string& s) {
    PutVarint(out, s.size());
    out.insert(out.end(), s.begin(), s.end());
}

// Reads the file front to back; any read past the end marks it cut short.
class Reader {
public:
    // Keeps a reference, so the vector must outlive the reader and not change while it reads.
    // `from` must not lie past the end, as the checks below subtract it from the size.
    Reader(const std::vector<uint8_t>& bytes, size_t from) : bytes_(bytes), at_(from) {}

    bool Varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= bytes_.size()) return Short();
            uint8_t b = bytes_[at_++];
            v |= uint64_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) {
                // The tenth byte may carry only the top bit.
                if (shift == 63 && b > 1) return Bad();
                return true;
            }
        }
        // Ten bytes all asking for another: no 64-bit number needs that many.
        return Bad();
    }
    bool Fixed(uint64_t& v, int bytes) {
        // Compares with what is left instead of adding to at_. Lengths come from the file, and in
        // Skip a huge one could wrap the sum round and pass.
        if (bytes_.size() - at_ < static_cast<size_t>(bytes)) return Short();
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t{bytes_[at_ + i]} << (8 * i);
        at_ += bytes;
        return true;
    }
    bool String(std::string& s, size_t limit) {
        uint64_t size = 0;
        if (!Varint(size)) return false;
        // Tested before the bytes left, so a length over the limit counts as damage even when the
        // file also ends early.
        if (size > limit) return Bad();
        if (bytes_.size() - at_ < size) return Short();
        s.assign(reinterpret_cast<const char*>(bytes_.data() + at_), size);
        at_ += size;
        return true;
    }
    bool Skip(uint64_t size, size_t& start) {
        if (bytes_.size() - at_ < size) return Short();
        start = at_;
        at_ += size;
        return true;
    }

    size_t At() const { return at_; }
    bool AtEnd() const { return at_ == bytes_.size(); }
    // cutShort means that more bytes could still complete the read; bad means that none could.
    bool cutShort = false;
    bool bad = false;

private:
    bool Short() {
        cutShort = true;
        return false;
    }
    bool Bad() {
        bad = true;
        return false;
    }

    const std::vector<uint8_t>& bytes_;
    size_t at_;
};

bool ReadHeader(Reader& r, ReplayHeader& h, std::string& error) {
    uint64_t flags = 0, seed = 0;
    bool ok = r.String(h.program, MaxTextBytes) && r.Fixed(h.archiveSize, 8) && r.Fixed(h.archiveDigest, 8) &&
              r.Fixed(flags, 1);
    // An unknown bit may stand for a field this reader cannot step over, so nothing after it could
    // be read reliably.
    if (ok && (flags & ~uint64_t{KnownFlags})) r.bad = true, ok = false;
    if (ok && (flags & SeedGiven)) ok = r.Fixed(seed, 4);
    if (ok) ok = r.String(h.commandLine, MaxTextBytes);
    std::string file;
    // The assignment inside the condition carries a failed read on to the check below. A file that
    // was present but empty becomes an empty string, distinct from none at all.
    if (ok && (flags & ConfigPresent) && (ok = r.String(file, MaxStartFileBytes))) h.config = file;
    if (ok && (flags & HighScoresPresent) && (ok = r.String(file, MaxStartFileBytes))) h.highScores = file;
    if (!ok) {
        error = r.bad ? "damaged: its header holds values no recording writes" : "cut short inside its header";
        return false;
    }
    if (flags & SeedGiven) h.seed = static_cast<uint32_t>(seed);
    h.window = (flags & Window) != 0;
    h.mouse = (flags & Mouse) != 0;
    h.pauseOnFocusLoss = (flags & PauseOnFocusLoss) != 0;
    return true;
}

}  // namespace

// Applies the same limits as ReadHeader, so that a recording is refused at its start and not when
// it is played. A text of exactly 4,096 bytes passes both.
std::string HeaderProblem(const ReplayHeader& h) {
    if (h.program.size() > MaxTextBytes) return "the program's version is longer than a replay holds";
    if (h.commandLine.size() > MaxTextBytes)
        return "the game's words on the command line are " + std::to_string(h.commandLine.size()) +
               " bytes; a replay holds at most " + std::to_string(MaxTextBytes);
    if (h.config && h.config->size() > MaxStartFileBytes) return "zulan.cfg is larger than any the game writes";
    if (h.highScores && h.highScores->size() > MaxStartFileBytes) return "zulan.hi is larger than any the game writes";
    return {};
}

// Checks no sizes itself; RecordingMachine::Start asks HeaderProblem first. With program "0.42",
// an empty command line and no seed or files it gives 8 + 2 + 5 + 16 + 1 + 1 = 33 bytes.
std::vector<uint8_t> HeaderBytes(const ReplayHeader& h) {
    std::vector<uint8_t> out(Magic, Magic + sizeof Magic);
    PutFixed(out, FormatVersion, 2);
    PutString(out, h.program);
    PutFixed(out, h.archiveSize, 8);
    PutFixed(out, h.archiveDigest, 8);
    uint8_t flags = 0;
    if (h.seed) flags |= SeedGiven;
    if (h.window) flags |= Window;
    if (h.config) flags |= ConfigPresent;
    if (h.highScores) flags |= HighScoresPresent;
    if (h.mouse) flags |= Mouse;
    if (h.pauseOnFocusLoss) flags |= PauseOnFocusLoss;
    out.push_back(flags);
    // Tests whether a seed was given, not its value: a seed of 0 is written as four zero bytes.
    if (h.seed) PutFixed(out, *h.seed, 4);
    PutString(out, h.commandLine);
    if (h.config) PutString(out, *h.config);
    if (h.highScores) PutString(out, *h.highScores);
    return out;
}

// The data's length goes before the data, so a reader can step to the checkpoint without decoding
// the run.
std::vector<uint8_t> BlockBytes(BlockEnd kind, uint64_t frames, const std::vector<uint8_t>& data,
                                const Checkpoint& check) {
    std::vector<uint8_t> out;
    // Only spares reallocations; long varints may take the extra past 40, and the vector then
    // grows.
    out.reserve(data.size() + 40);
    out.push_back(static_cast<uint8_t>(kind));
    PutVarint(out, frames);
    PutVarint(out, data.size());
    out.insert(out.end(), data.begin(), data.end());
    PutFixed(out, check.stateDigest, 8);
    PutFixed(out, check.pictureDigest, 8);
    PutVarint(out, check.calls);
    PutVarint(out, check.units);
    return out;
}

bool ParseReplay(std::vector<uint8_t> bytes, ReplayFile& file, std::string& error) {
    file = ReplayFile{};
    file.bytes = std::move(bytes);
    const std::vector<uint8_t>& b = file.bytes;
    if (b.size() < sizeof Magic || std::memcmp(b.data(), Magic, sizeof Magic) != 0) {
        error = "not a Zulan replay";
        return false;
    }
    Reader r(b, sizeof Magic);
    uint64_t version = 0;
    // Read before the rest of the header, because another format may lay out what follows
    // differently.
    if (!r.Fixed(version, 2)) {
        error = "cut short inside its header";
        return false;
    }
    if (version != FormatVersion) {
        // Format 1 wrote down the old machine's answers, the mouse driver's registers among them,
        // which a playback over today's host cannot hand back.
        error = "a replay of format " + std::to_string(version) +
                (version < FormatVersion ? ", recorded by an older Zulan" : "") + "; this Zulan plays only format " +
                std::to_string(FormatVersion);
        return false;
    }
    if (!ReadHeader(r, file.header, error)) return false;
    // The first block starts here, and ReadMoreBlocks takes up reading from cutAt.
    file.cutAt = r.At();
    return ReadMoreBlocks(file, error);
}

bool ReadMoreBlocks(ReplayFile& file, std::string& error) {
    if (file.complete) return true;
    const std::vector<uint8_t>& b = file.bytes;
    Reader r(b, file.cutAt);
    // Frames are numbered across the whole recording: after blocks of 120 and 60 frames the next
    // one has firstFrame 180.
    uint64_t frames = file.blocks.empty() ? 0 : file.blocks.back().firstFrame + file.blocks.back().frames;
    while (!r.AtEnd()) {
        size_t start = r.At();
        uint64_t kind = 0;
        BlockInfo block;
        // The result can be ignored, as the loop runs only while at least one byte is left.
        r.Fixed(kind, 1);
        if (kind < 1 || kind > 3) {
            error = "damaged: a block of unknown kind " + std::to_string(kind) + " at byte " + std::to_string(start);
            return false;
        }
        block.kind = static_cast<BlockEnd>(kind);
        uint64_t size = 0;
        bool whole = r.Varint(block.frames) && r.Varint(size) && r.Skip(size, block.dataOffset) &&
                     r.Fixed(block.check.stateDigest, 8) && r.Fixed(block.check.pictureDigest, 8) &&
                     r.Varint(block.check.calls) && r.Varint(block.check.units);
        // The block's tail has not arrived. cutAt goes back to its first byte, so the next call
        // reads it again from its kind; the whole blocks before it stay in the list.
        if (!whole && r.cutShort && !r.bad) {
            file.cutAt = start;
            return true;
        }
        // A coded run is at least five bytes and starts with a zero; a few seconds hold a frame.
        bool framesFit = block.kind != BlockEnd::Periodic || block.frames > 0;
        // The order matters: whole and size < 5 are tested first, so the byte looked up at
        // dataOffset is sure to lie inside the file. Blocks of the other two kinds may hold no
        // frames, as when a round ends just after a periodic block closed.
        if (!whole || !framesFit || size < 5 || b[block.dataOffset] != 0) {
            error = "damaged: the block at byte " + std::to_string(start) + " is not one a recording writes";
            return false;
        }
        // No block holds more frames than a recording closes it at, so a file cannot make the
        // playback run longer than its blocks say.
        if (block.frames > MaxBlockFrames) {
            error = "damaged: the block at byte " + std::to_string(start) + " declares " +
                    std::to_string(block.frames) + " frames; a recording's block holds at most " +
                    std::to_string(MaxBlockFrames);
            return false;
        }
        // Every call the block's playback makes decodes at least one decision of its coded run.
        if (block.check.calls > CodedDecisionsAtMost(size)) {
            error = "damaged: the block at byte " + std::to_string(start) + " declares " +
                    std::to_string(block.check.calls) + " host calls, more than its " + std::to_string(size) +
                    " coded bytes can carry";
            return false;
        }
        block.dataSize = static_cast<size_t>(size);
        block.firstFrame = frames;
        frames += block.frames;
        file.blocks.push_back(block);
        if (block.kind == BlockEnd::End) {
            if (!r.AtEnd()) {
                error = "damaged: " + std::to_string(b.size() - r.At()) + " bytes follow the end of the recording";
                return false;
            }
            file.complete = true;
            file.cutAt = b.size();
            return true;
        }
    }
    // Every block was whole but none was the end, so complete stays false and a later call starts
    // with the bytes added after these.
    file.cutAt = b.size();
    return true;
}

bool LoadReplay(const std::string& path, ReplayFile& file, std::string& error) {
    std::string bytes;
    if (!ReadInputFile(path, MaxReplayBytes, bytes, error)) return false;
    return ParseReplay(std::vector<uint8_t>(bytes.begin(), bytes.end()), file, error);
}

// Reads in pieces of 65,536 bytes, so the file's size does not set the memory used: 100,000 bytes
// come as 65,536, then 34,464, then 0, which ends the loop.
bool DigestFile(const std::string& path, uint64_t& size, uint64_t& digest) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    Digest d;
    size = 0;
    std::vector<uint8_t> buffer(1 << 16);
    for (;;) {
        size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
        if (got == 0) break;
        d.AddBytes(buffer.data(), got);
        size += got;
    }
    // A read of 0 means either the end or an error, and only ferror tells them apart; it must be
    // asked before fclose. On an error, size and digest cover just the bytes read until then.
    bool ok = !std::ferror(f);
    std::fclose(f);
    digest = d.Value();
    return ok;
}

}  // namespace zulan::replay
