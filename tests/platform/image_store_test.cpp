/*
 * Checks the store that keeps page images in numbered slots and short texts in numbered sections.
 * The store has to be opened and both layouts made before anything is kept; the fixture does this,
 * and one test leaves out the opening to show that saving and reading then do nothing. Images go
 * in and out through a caller's page, texts by section and index.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "gfx/page.h"
#include "platform/image_store.h"

namespace zulan {
namespace {

class ImageStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.Open();
        store.LayOutSlots();
        store.LayOutSections();
    }
    ImageStore store;
};

TEST_F(ImageStoreTest, LayoutOfSlotsAndSections) {
    EXPECT_EQ(store.slots[1].offset, 64000);
    // Slots 1 and 2 take 64000 bytes each, a whole page of 320 by 200.
    EXPECT_EQ(store.slots[3].offset, 192000);
    EXPECT_EQ(store.slots[3].size, 4800);
    EXPECT_EQ(store.slots[5].offset, 198800);
    EXPECT_EQ(store.slots[7].offset, 208800);
    EXPECT_EQ(store.slots[7].size, 4000);
    EXPECT_EQ(store.slots[8].size, 0);
    // A text takes 128 bytes, so 12800 is room for 100 texts, 2560 for 20 and 6400 for 50. Section
    // 14 starts where section 9 does, so the sections from 9 to 13 take no room.
    const int32_t starts[] = {0, 12800, 25600, 38400, 40960, 47360, 53760, 60160, 66560, 72960};
    for (int s = 0; s < 10; ++s) EXPECT_EQ(store.sectionStart[s], starts[s]) << s;
    EXPECT_EQ(store.sectionStart[14], 72960);
}

TEST(ImageStore, BeforeItIsOpenNothingIsKeptAndTextsReadEmpty) {
    ImageStore store;
    store.LayOutSlots();
    store.LayOutSections();
    ScreenPage page{};
    page[0] = 7;
    store.SaveSlot(Slot::StatusBar, page.data());
    // Cleared so that a 7 could only come back from the store.
    page[0] = 0;
    store.LoadSlot(Slot::StatusBar, page.data());
    EXPECT_EQ(page[0], 0);
    std::string text = "hello";
    store.AppendText(text, TextSection::MenuItems);
    EXPECT_EQ(store.sectionCount[TextSection::MenuItems], 0);
    EXPECT_EQ(store.GetText(0, TextSection::MenuItems), "");
}

TEST_F(ImageStoreTest, WholePageRoundTrip) {
    ScreenPage page;
    std::iota(page.begin(), page.end(), uint8_t{0});
    ScreenPage before = page;
    store.SaveSlot(Slot::MenuBackground, page.data());
    page.fill(0);
    store.LoadSlot(Slot::MenuBackground, page.data());
    EXPECT_TRUE(std::equal(page.begin(), page.begin() + 64000, before.begin()));
}

TEST_F(ImageStoreTest, LensSlotGoesToItsOffset) {
    ScreenPage page{};
    page[0] = 7;
    page[4999] = 9;
    store.SaveSlot(Slot::LensTable, page.data());
    ScreenPage sheet{};
    // The offset is a place in the target page: bytes 0 and 4999 of the slot land at 20000 and
    // 24999.
    store.LoadSlot(Slot::LensTable, sheet.data(), Slot::LensTableOffset);
    EXPECT_EQ(sheet[20000], 7);
    EXPECT_EQ(sheet[24999], 9);
    EXPECT_EQ(sheet[19999], 0);
}

TEST_F(ImageStoreTest, TextsArePaddedCutAndTrimmed) {
    std::string text(130, 'x');
    store.AppendText(text, 4);
    EXPECT_EQ(store.GetText(0, 4), std::string(128, 'x'));
    std::string blank = "   ";
    store.AppendText(blank, 4);
    EXPECT_EQ(blank.size(), 128u) << "the caller's text is padded in place";
    EXPECT_EQ(store.GetText(1, 4), "");
    std::string hello = "  hello  ";
    store.AppendText(hello, 4);
    // Only trailing blanks are trimmed; leading ones belong to the text.
    EXPECT_EQ(store.GetText(2, 4), "  hello");
    EXPECT_EQ(store.sectionCount[4], 3);
}

TEST_F(ImageStoreTest, AFullSectionTakesNoMore) {
    // Section 3 has room for 20 texts, so the last of these 21 must be dropped.
    for (int i = 0; i < 21; ++i) {
        std::string name = "language " + std::to_string(i);
        store.AppendText(name, 3);
    }
    EXPECT_EQ(store.sectionCount[3], 20);
    EXPECT_EQ(store.GetText(19, 3), "language 19");
    EXPECT_EQ(store.GetText(0, 4).find("language"), std::string::npos) << "the next section is untouched";
    EXPECT_EQ(store.sectionCount[4], 0);
}

}  // namespace
}  // namespace zulan
