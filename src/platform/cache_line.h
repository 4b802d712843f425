#pragma once
// Whole-page buffers (the pages, the display, the image store's blocks) start on a cache line.
// Some processors move a block of bytes many times slower when its source and destination lie a
// few bytes apart within a memory page; with every buffer on a 64-byte boundary a page copy never
// meets that case, whichever buffers it runs between.
#include <cstddef>
#include <new>

namespace zulan {

inline constexpr std::size_t CacheLine = 64;

// For a std::vector whose bytes start on a cache line.
template <typename T>
struct CacheLineAllocator {
    using value_type = T;
    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(std::size_t n) {
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{CacheLine}));
    }
    void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t{CacheLine}); }
    template <typename U>
    bool operator==(const CacheLineAllocator<U>&) const {
        return true;
    }
};

}  // namespace zulan
