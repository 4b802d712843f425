#pragma once
// The replay's entropy coder: a binary range coder with adaptive probabilities, so that what a
// machine hands the game almost every time (no key, the same mouse answer, the clock in the same
// fine unit) costs a small fraction of a bit, and a ten-minute game fits in a few hundred kilobytes.
//
// Every value is coded through the same template functions by the encoder and by the decoder:
// the encoder writes the value it is given, the decoder ignores it and returns what it reads.
// That keeps the two sides from ever disagreeing on the order of the bits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zulan::replay {

// Probability of a 0 bit in 1/65536; it moves by 1/32 of the way at every bit coded with it.
using Prob = uint16_t;
constexpr Prob EvenProb = 32768;

// Probabilities never leave [31, 65505] (a move of 1/32 rounds to nothing beyond), so each decision
// narrows the coder's range by at least 31/65,536 of it, and a coded byte, eight bits of range,
// carries fewer than this many decisions: a run of n bytes, CodedDecisionsAtMost(n). Every call a
// replay plays back decodes at least one, so a block cannot make more calls than its size allows.
constexpr uint64_t MaxDecisionsPerCodedByte = 11800;
constexpr uint64_t CodedDecisionsAtMost(uint64_t codedBytes) { return (codedBytes + 1) * MaxDecisionsPerCodedByte; }

class RangeEncoder {
public:
    static constexpr bool Decoding = false;

    // Starts a new run of coded bytes; the probabilities live in the models and go on.
    void Start();
    // Writes out what is still held; the bytes of the run are then complete.
    void Finish();
    const std::vector<uint8_t>& Bytes() const { return out_; }

    int Bit(Prob& p, int bit);
    // `count` bits of `value` (up to 64), each with an even chance.
    uint64_t Direct(uint64_t value, int count);
    bool Failed() const { return false; }

private:
    void ShiftLow();

    std::vector<uint8_t> out_;
    uint64_t low_ = 0;
    uint32_t range_ = 0xFFFFFFFFu;
    uint8_t cache_ = 0;
    uint64_t cacheSize_ = 1;
};

class RangeDecoder {
public:
    static constexpr bool Decoding = true;

    // Reads from [data, data + size), which must outlive the decoder's use. A run always starts
    // with a zero byte; anything else is not a run this coder wrote.
    void Start(const uint8_t* data, size_t size);

    int Bit(Prob& p, int bit);
    uint64_t Direct(uint64_t value, int count);

    // The decoder read past its bytes, or a model met a value no encoder writes: from here on
    // what it returns is not what was recorded.
    bool Failed() const { return failed_; }
    void MarkFailed() { failed_ = true; }

private:
    uint8_t NextByte() {
        if (next_ < end_) return *next_++;
        failed_ = true;
        return 0;
    }

    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint32_t code_ = 0;
    uint32_t range_ = 0xFFFFFFFFu;
    bool failed_ = false;
};

// A model for numbers of any size: their bit length first, then the three bits under the leading
// one, then the rest with even chances. Small numbers and numbers close to the usual ones cost little.
struct NumberModel {
    std::array<Prob, 128> length;
    std::array<std::array<Prob, 8>, 65> high;
    NumberModel() {
        length.fill(EvenProb);
        for (auto& h : high) h.fill(EvenProb);
    }
};

template <typename Coder>
int CodeBit(Coder& coder, Prob& p, bool bit) {
    return coder.Bit(p, bit ? 1 : 0);
}

template <typename Coder>
uint64_t CodeNumber(Coder& coder, NumberModel& model, uint64_t value) {
    int length = 0;
    if (!Coder::Decoding) {
        for (uint64_t v = value; v != 0; v >>= 1) ++length;
    }
    int node = 1;
    for (int i = 6; i >= 0; --i) node = node * 2 + coder.Bit(model.length[node], (length >> i) & 1);
    length = node - 128;
    if (length > 64) {
        if constexpr (Coder::Decoding) coder.MarkFailed();
        return 0;
    }
    if (length <= 1) return static_cast<uint64_t>(length);
    int below = length - 1;
    int modelled = below < 3 ? below : 3;
    int rest = below - modelled;
    uint64_t top = 0;
    if (!Coder::Decoding) top = (value >> rest) & ((1u << modelled) - 1);
    node = 1;
    for (int i = modelled - 1; i >= 0; --i) node = node * 2 + coder.Bit(model.high[length][node], (top >> i) & 1);
    top = static_cast<uint64_t>(node - (1 << modelled));
    uint64_t low = rest > 0 ? coder.Direct(value, rest) : 0;
    return (uint64_t{1} << below) | (top << rest) | low;
}

// Signed numbers as 0, -1, 1, -2, 2, ...
template <typename Coder>
int64_t CodeSigned(Coder& coder, NumberModel& model, int64_t value) {
    uint64_t zigzag = (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
    zigzag = CodeNumber(coder, model, zigzag);
    return static_cast<int64_t>(zigzag >> 1) ^ -static_cast<int64_t>(zigzag & 1);
}

// A byte through a tree of 255 probabilities.
struct ByteModel {
    std::array<Prob, 256> tree;
    ByteModel() { tree.fill(EvenProb); }
};

template <typename Coder>
uint8_t CodeByte(Coder& coder, ByteModel& model, uint8_t value) {
    int node = 1;
    for (int i = 7; i >= 0; --i) node = node * 2 + coder.Bit(model.tree[node], (value >> i) & 1);
    return static_cast<uint8_t>(node - 256);
}

}  // namespace zulan::replay
