/*
 * Keeps pictures and texts in two memory blocks reached by handle and copies them in and out.
 * OpenImageStore comes first, since AllocateBlock refuses until inUse is -1. The copies find their
 * blocks through imageBlock and textBlock, and their places through the offsets that LayOutSlots
 * and LayOutSections set beforehand. A copy whose handle, number or range does not fit is dropped
 * without setting lastError.
 */
#include "platform/image_store.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace zulan {

namespace {
constexpr size_t PageBytes = 64006;
}

int16_t ImageStore::OpenImageStore(uint16_t& largestFreeKb, uint16_t& totalFreeKb, uint8_t& driverVersion) {
    // A repeated open leaves the three output values untouched.
    if (inUse == -1) return -1;
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for a figure it cannot tell, which makes this 0. The cap below matters: 8
    // GB is 8,388,608 KB, which the 16-bit cast alone would turn into 0.
    uint64_t freeKb = pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 1024 : 0;
    // The log shows the figure as an unsigned 16-bit number of kilobytes, as the old driver did.
    uint16_t shown = static_cast<uint16_t>(std::min<uint64_t>(freeKb, 65535));
    largestFreeKb = shown;
    totalFreeKb = shown;
    driverVersion = 3;
    inUse = -1;
    lastError = 0;
    return -1;
}

// Handles count from 1, so 0 can mean none. An empty block counts as free and gives null.
ImageStore::StoreBlock* ImageStore::Block(uint16_t handle) {
    if (handle < 1 || handle > blocks_.size() || blocks_[handle - 1].empty()) return nullptr;
    return &blocks_[handle - 1];
}

uint16_t ImageStore::AllocateBlock(uint16_t kb) {
    if (inUse != -1) return 0;
    for (size_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i].empty()) {
            blocks_[i] = StoreBlock(size_t{kb} * 1024);
            lastError = 0;
            return static_cast<uint16_t>(i + 1);
        }
    }
    lastError = 0xA0;  // all extended memory is allocated
    return 0;
}

// Releasing a handle twice sets 0xA2, as its block is empty by then. AllocateBlock may give the
// same number out again.
void ImageStore::ReleaseBlock(uint16_t handle) {
    if (inUse != -1) return;
    if (handle == 0) {
        lastError = 0xA2;
        return;
    }
    auto* block = Block(handle);
    if (!block) {
        lastError = 0xA2;
        return;
    }
    *block = StoreBlock();
    lastError = 0;
}

void ImageStore::LayOutSlots() {
    constexpr int32_t sizes[SlotCount] = {64000, 64000, 64000, 4800, 2000, 5000, 5000, 4000, 0, 0, 0};
    int32_t offset = 0;
    // Slots lie end to end: slot 3 starts at 3 x 64000 = 192000, slot 4 at 196800, and the last
    // used byte is before 212800.
    for (int i = 0; i < SlotCount; ++i) {
        slots[i].size = sizes[i];
        slots[i].offset = sizes[i] ? offset : 0;
        offset += sizes[i];
    }
}

void ImageStore::LayOutSections() {
    int32_t start = 0;
    // Section 3 starts after 300 records, at 38400, and section 4 at 40960. The last section has
    // no capacity and is left out.
    for (int s = 0; s < SectionCount - 1; ++s) {
        sectionStart[s] = start;
        start += RecordBytes * SectionCapacity[s];
    }
}

void ImageStore::SaveSlot(int slot, const uint8_t* page) {
    auto* block = Block(imageBlock);
    if (!block || slot < 0 || slot >= SlotCount) return;
    const ImageSlot& s = slots[slot];
    size_t size = std::min<size_t>(static_cast<size_t>(s.size), PageBytes);
    if (static_cast<size_t>(s.offset) + size > block->size()) return;
    std::memcpy(block->data() + s.offset, page, size);
}

void ImageStore::LoadSlot(int slot, uint8_t* page, uint16_t pageOffset) {
    auto* block = Block(imageBlock);
    if (!block || slot < 0 || slot >= SlotCount) return;
    const ImageSlot& s = slots[slot];
    size_t size = static_cast<size_t>(s.size);
    // The lens table fits at page offset 20000, as 20000 + 2000 is within 64006; a 64000-byte
    // picture fits only up to offset 6.
    if (pageOffset + size > PageBytes || static_cast<size_t>(s.offset) + size > block->size()) return;
    std::memcpy(page + pageOffset, block->data() + s.offset, size);
}

void ImageStore::AppendText(std::string& text, int section) {
    // Pads the caller's own string, even when the append is then refused. Only the first 128 bytes
    // of a longer text are stored.
    if (text.size() < RecordBytes) text.resize(RecordBytes, ' ');
    auto* block = Block(textBlock);
    if (!block || section < 0 || section >= SectionCount) return;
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
    // Starting from blanks makes a refused lookup come out as an empty text after the trim below.
    text.assign(RecordBytes, ' ');
    const auto* block = Block(textBlock);
    if (block && section >= 0 && section < SectionCount && index >= 0) {
        size_t at = static_cast<size_t>(sectionStart[section]) + size_t{RecordBytes} * static_cast<size_t>(index);
        if (at + RecordBytes <= block->size()) std::memcpy(text.data(), block->data() + at, RecordBytes);
    }
    size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
}

}  // namespace zulan
