#pragma once
// The image store: pictures that are put back onto a page again and again (the status-bar strip,
// the tile and item sheets, the ready picture, the lens table, the menu background) and every
// text of the language file. Once extended memory; here two ordinary buffers of 512 KB and 256 KB.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cache_line.h"

namespace zulan {

// What the slots hold: pictures put back onto a page again and again. Slots 0, 2 and 8..10 are
// never used.
namespace Slot {
constexpr int MenuBackground = 1;  // a whole page: the menu's water keeps its picture here
constexpr int StatusBar = 3;       // rows 0..14 of the status-bar template
constexpr int WormTiles = 4;       // the worm tile strip, put back into the sheet page
constexpr int LensTable = 5;       // the lens table, put back into the sheet page at LensTableOffset
constexpr int ItemPictures = 6;    // the nine item pictures, 110 bytes apart in the sheet page
constexpr int ReadyPicture = 7;    // the "READY!" picture
constexpr int LensTableOffset = 20000;
}  // namespace Slot

// Text sections of the text block that the language file fills.
namespace TextSection {
constexpr int GameMessages = 0;  // the crash remarks, in groups
constexpr int MenuItems = 1;
constexpr int KeyNames = 2;
constexpr int LanguageNames = 3;
constexpr int InfoMessages = 4;  // posted on the message line by number
}  // namespace TextSection

struct ImageSlot {
    int32_t offset = 0;
    int32_t size = 0;
};

class ImageStore {
public:
    static constexpr int SlotCount = 11;
    static constexpr int SectionCount = 16;
    static constexpr int RecordBytes = 128;
    // Records each text section has room for.
    static constexpr std::array<int16_t, SectionCount> SectionCapacity = {100, 100, 100, 20, 50, 50, 50, 50,
                                                                           50,  0,   0,   0,  0,  0,  0,  0};

    // The free memory of this computer in KB, as the start-up log shows it (an unsigned 16-bit
    // figure, as the old driver gave it).
    static uint16_t FreeMemoryKb();
    // Takes the image block and the text block (KB); the game takes 512 and 256.
    void Open(uint16_t imageKb = 512, uint16_t textKb = 256);

    // Lays out the eleven slots and the section starts as the game uses them.
    void LayOutSlots();
    void LayOutSections();

    // Page-sized pictures in and out of a slot; the page holds at least 64,006 bytes.
    void SaveSlot(int slot, const uint8_t* page);
    void LoadSlot(int slot, uint8_t* page, uint16_t pageOffset = 0);

    // Texts: 128-character records, padded with blanks; a full section takes no more.
    void AppendText(std::string& text, int section);
    std::string GetText(int index, int section) const;
    // The same into `text`, reusing its room: a screen that reads its texts every frame allocates nothing.
    void GetText(int index, int section, std::string& text) const;

    std::array<ImageSlot, SlotCount> slots{};
    std::array<int32_t, SectionCount> sectionStart{};
    std::array<int16_t, SectionCount> sectionCount{};

private:
    CacheLineBytes images_, texts_;
};

}  // namespace zulan
