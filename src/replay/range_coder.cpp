/*
 * Codes bits by narrowing a 32-bit range in proportion to adaptive probabilities. The encoder
 * tracks the low end of the range, the decoder how far the coded value lies above it. Both must
 * split, adapt and renormalise identically, with the same models and order of calls, or every
 * later bit decodes wrongly.
 */
#include "replay/range_coder.h"

namespace zulan::replay {

namespace {

constexpr uint32_t Top = 1u << 24;
constexpr int MoveBits = 5;

}  // namespace

void RangeEncoder::Start() {
    out_.clear();
    low_ = 0;
    range_ = 0xFFFFFFFFu;
    cache_ = 0;
    cacheSize_ = 1;
}

// Moves the top byte of low_ out. A 0xFF byte is only counted in cacheSize_, since a later carry
// would ripple through it: held 0x12 and one 0xFF become 0x13, 0x00.
void RangeEncoder::ShiftLow() {
    // A carry out of the low 32 bits still reaches the bytes held back in the cache.
    if (static_cast<uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
        uint8_t carry = static_cast<uint8_t>(low_ >> 32);
        uint8_t held = cache_;
        do {
            out_.push_back(static_cast<uint8_t>(held + carry));
            held = 0xFF;
        } while (--cacheSize_ != 0);
        cache_ = static_cast<uint8_t>(static_cast<uint32_t>(low_) >> 24);
    }
    ++cacheSize_;
    low_ = (low_ & 0x00FFFFFFu) << 8;
}

void RangeEncoder::Finish() {
    // Four shifts move low_'s bytes into the cache; the fifth pushes out the last one.
    for (int i = 0; i < 5; ++i) ShiftLow();
}

int RangeEncoder::Bit(Prob& p, int bit) {
    // Renormalising keeps range_ at least 2^24, so the shifted factor is at least 256. A 0 bit
    // moves an even p from 32768 to 33792, a 1 bit to 31744.
    uint32_t bound = (range_ >> 16) * p;
    if (bit == 0) {
        range_ = bound;
        p = static_cast<Prob>(p + ((65536u - p) >> MoveBits));
    } else {
        low_ += bound;
        range_ -= bound;
        p = static_cast<Prob>(p - (p >> MoveBits));
    }
    while (range_ < Top) {
        range_ <<= 8;
        ShiftLow();
    }
    return bit;
}

uint64_t RangeEncoder::Direct(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        range_ >>= 1;
        if ((value >> i) & 1) low_ += range_;
        while (range_ < Top) {
            range_ <<= 8;
            ShiftLow();
        }
    }
    // A shift by 64 would be undefined, hence the separate case.
    return count >= 64 ? value : value & ((uint64_t{1} << count) - 1);
}

void RangeDecoder::Start(const uint8_t* data, size_t size) {
    next_ = data;
    end_ = data + size;
    failed_ = false;
    range_ = 0xFFFFFFFFu;
    code_ = 0;
    if (NextByte() != 0) failed_ = true;
    for (int i = 0; i < 4; ++i) code_ = (code_ << 8) | NextByte();
}

int RangeDecoder::Bit(Prob& p, int) {
    uint32_t bound = (range_ >> 16) * p;
    int bit;
    if (code_ < bound) {
        range_ = bound;
        p = static_cast<Prob>(p + ((65536u - p) >> MoveBits));
        bit = 0;
    } else {
        code_ -= bound;
        range_ -= bound;
        p = static_cast<Prob>(p - (p >> MoveBits));
        bit = 1;
    }
    while (range_ < Top) {
        range_ <<= 8;
        code_ = (code_ << 8) | NextByte();
    }
    return bit;
}

uint64_t RangeDecoder::Direct(uint64_t, int count) {
    uint64_t value = 0;
    // Takes the highest bit first, as the encoder wrote it.
    for (int i = 0; i < count; ++i) {
        range_ >>= 1;
        uint64_t bit = code_ >= range_ ? 1 : 0;
        if (bit) code_ -= range_;
        value = (value << 1) | bit;
        while (range_ < Top) {
            range_ <<= 8;
            code_ = (code_ << 8) | NextByte();
        }
    }
    return value;
}

}  // namespace zulan::replay
