#pragma once
// A 64-bit digest of bytes and numbers, for telling two runs apart: the same input in the same
// order always gives the same digest, and one changed byte almost surely another. Not a
// cryptographic hash: nobody forges a replay to get past it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zulan {

class Digest {
public:
    explicit Digest(uint64_t seed = 0x5A554C414E2D3432ull) : state_(seed) {}

    void AddBytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        size_t words = size / 8;
        for (size_t i = 0; i < words; ++i) {
            uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            Mix(w);
        }
        uint64_t tail = 0;
        for (size_t i = words * 8; i < size; ++i) tail = (tail << 8) | p[i];
        Mix(tail ^ (uint64_t{size} << 56));
    }

    // Numbers by value, so the digest does not depend on a record's padding.
    template <typename T>
    void Add(T value) {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        Mix(static_cast<uint64_t>(static_cast<int64_t>(value)));
    }
    void Add(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        Mix(bits);
    }

    uint64_t Value() const {
        uint64_t x = state_;
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ull;
        x ^= x >> 33;
        return x;
    }

private:
    void Mix(uint64_t word) {
        word *= 0x87C37B91114253D5ull;
        word = (word << 31) | (word >> 33);
        word *= 0x4CF5AD432745937Full;
        state_ ^= word;
        state_ = ((state_ << 27) | (state_ >> 37)) * 5 + 0x52DCE729;
    }

    uint64_t state_;
};

}  // namespace zulan
