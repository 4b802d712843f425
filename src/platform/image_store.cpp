/*
 * Keeps pictures and fixed-length text records in two memory blocks, addressed by offsets worked
 * out beforehand. Open sizes the blocks, and both layouts must be set before anything is stored or
 * fetched. A request that does not fit is dropped without a message.
 */
#include "platform/image_store.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace zulan {

namespace {
constexpr size_t PageBytes = 64006;
}

uint16_t ImageStore::FreeMemoryKb() {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 when it cannot tell, which counts as no free memory.
    uint64_t freeKb = pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 1024 : 0;
    // Capped, since a plain cast would wrap: 65536 KB would read as 0.
    return static_cast<uint16_t>(std::min<uint64_t>(freeKb, 65535));
}

void ImageStore::Open(uint16_t imageKb, uint16_t textKb) {
    images_ = CacheLineBytes(size_t{imageKb} * 1024);
    texts_ = CacheLineBytes(size_t{textKb} * 1024);
}

// Packs the slots end to end: slot 3 starts at 3 * 64000 = 192000. A slot of size 0 takes no room,
// and copying it moves nothing.
void ImageStore::LayOutSlots() {
    constexpr int32_t sizes[SlotCount] = {64000, 64000, 64000, 4800, 2000, 5000, 5000, 4000, 0, 0, 0};
    int32_t offset = 0;
    for (int i = 0; i < SlotCount; ++i) {
        slots[i].size = sizes[i];
        slots[i].offset = sizes[i] ? offset : 0;
        offset += sizes[i];
    }
}

void ImageStore::LayOutSections() {
    int32_t start = 0;
    for (int s = 0; s < SectionCount - 1; ++s) {
        sectionStart[s] = start;
        // Room for a full section, so appending up to its capacity never reaches the next one.
        start += RecordBytes * SectionCapacity[s];
    }
}

void ImageStore::SaveSlot(int slot, const uint8_t* page) {
    CacheLineBytes* block = &images_;
    if (block->empty() || slot < 0 || slot >= SlotCount) return;
    const ImageSlot& s = slots[slot];
    size_t size = std::min<size_t>(static_cast<size_t>(s.size), PageBytes);
    if (static_cast<size_t>(s.offset) + size > block->size()) return;
    std::memcpy(block->data() + s.offset, page, size);
}

// Unlike a save, which shortens the copy to PageBytes, a load that would run past the page is
// refused whole: a 64000-byte slot fits at a pageOffset of 6 but not 7.
void ImageStore::LoadSlot(int slot, uint8_t* page, uint16_t pageOffset) {
    const CacheLineBytes* block = &images_;
    if (block->empty() || slot < 0 || slot >= SlotCount) return;
    const ImageSlot& s = slots[slot];
    size_t size = static_cast<size_t>(s.size);
    if (pageOffset + size > PageBytes || static_cast<size_t>(s.offset) + size > block->size()) return;
    std::memcpy(page + pageOffset, block->data() + s.offset, size);
}

void ImageStore::AppendText(std::string& text, int section) {
    // The caller's string stays padded even if nothing is stored; a longer one is stored only up
    // to RecordBytes.
    if (text.size() < RecordBytes) text.resize(RecordBytes, ' ');
    CacheLineBytes* block = &texts_;
    if (block->empty() || section < 0 || section >= SectionCount) return;
    if (sectionCount[section] >= SectionCapacity[section]) return;
    size_t at = static_cast<size_t>(sectionStart[section]) + size_t{RecordBytes} * sectionCount[section];
    if (at + RecordBytes > block->size()) return;
    std::memcpy(block->data() + at, text.data(), RecordBytes);
    ++sectionCount[section];
}

std::string ImageStore::GetText(int index, int section) const {
    std::string text;
    GetText(index, section, text);
    return text;
}

void ImageStore::GetText(int index, int section, std::string& text) const {
    // Blanks first, so a refused request ends as an empty string after the trimming below, which
    // also drops blanks the text itself ended with.
    text.assign(RecordBytes, ' ');
    const CacheLineBytes* block = &texts_;
    if (!block->empty() && section >= 0 && section < SectionCount && index >= 0) {
        size_t at = static_cast<size_t>(sectionStart[section]) + size_t{RecordBytes} * static_cast<size_t>(index);
        if (at + RecordBytes <= block->size()) std::memcpy(text.data(), block->data() + at, RecordBytes);
    }
    size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
}

}  // namespace zulan
