#pragma once
// Whole-page buffers (the pages, the display, the image store's blocks) start on a cache line.
// Some processors move a block of bytes many times slower when its source and destination lie a
// few bytes apart within a memory page; with every buffer on a 64-byte boundary a page copy never
// meets that case, whichever buffers it runs between.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace zulan {

inline constexpr std::size_t CacheLine = 64;

// A block of bytes that starts on a cache line, all zero when made. It is cleared in one go: a
// vector with an allocator of its own would build its bytes one at a time, which costs nothing in
// an optimised build but dominates one instrumented for fuzzing.
class CacheLineBytes {
public:
    CacheLineBytes() = default;
    explicit CacheLineBytes(std::size_t size)
        : bytes_(static_cast<std::uint8_t*>(::operator new(size, std::align_val_t{CacheLine}))), size_(size) {
        std::memset(bytes_.get(), 0, size);
    }

    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    struct Free {
        void operator()(std::uint8_t* p) const { ::operator delete(p, std::align_val_t{CacheLine}); }
    };
    std::unique_ptr<std::uint8_t[], Free> bytes_;
    std::size_t size_ = 0;
};

}  // namespace zulan
