/*
 * Checks how a line of text is split into items at blanks, commas and quotes. SplitItems fills a
 * caller's list and reports the index of the last item, and SplitLine turns that into a plain
 * vector that the tests can compare. Too many items, or an empty quote pair with nothing before
 * it, must raise a GameError.
 */
#include "platform/text_items.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/game_error.h"

namespace zulan {
namespace {

struct Split {
    std::vector<std::string> items;
    bool quoteReplacedAnItem = false;
};

Split SplitLine(const std::string& line) {
    ItemList items;
    // The index starts at -1 for no items, so last + 1 below is the number of items, and an empty
    // line gives an empty vector.
    int16_t last = -1;
    ItemSplitNotes notes;
    SplitItems(line, items, last, &notes);
    return {{items.begin(), items.begin() + (last + 1)}, notes.quoteReplacedAnItem};
}

TEST(SplitItemsTest, BlanksCommasAndQuotes) {
    using V = std::vector<std::string>;
    // The flag tells that quoted text overwrote an item instead of adding one: in x "" the empty
    // text takes the place of x, so a single item remains.
    struct Case {
        const char* line;
        V items;
        bool quoteReplacedAnItem;
    };
    // clang-format off
    const Case cases[] = {
        {"",                                V{},                                         false},
        {"   ",                             V{},                                         false},
        {"one",                             V{"one"},                                    false},
        {"Play,Options,\"Key setup\",Quit", V{"Play", "Options", "Key setup", "Quit"},   false},
        {"a,,b",                            V{"a", "", "b"},                             false},
        {"a ,b",                            V{"a", "", "b"},                             false},  // a comma after a blank opens an empty item
        {"two words",                       V{"two", "words"},                           false},
        {"a,b,",                            V{"a", "b"},                                 false},
        {",a",                              V{"", "a"},                                  false},
        {"\"x, y\" z",                      V{"x, y", "z"},                              false},
        {"\" lead\"",                       V{" lead"},                                  false},  // the blank inside the quotes stays
        {"Esc 1 2",                         V{"Esc", "1", "2"},                          false},
        {"x \"\"",                          V{""},                                       true},   // a quote pair names the last item: an empty text over "x"
        {"x \"  \"",                        V{"  "},                                     true},   // only blanks: no item of its own
        {"Key\"board\" y",                  V{"board", "y"},                             true},   // glued to the word before it
        {"\"^t00Main menu\" Play",          V{"^t00Main menu", "Play"},                  false},
    };
    // clang-format on
    for (const Case& c : cases) {
        Split split = SplitLine(c.line);
        EXPECT_EQ(split.items, c.items) << c.line;
        EXPECT_EQ(split.quoteReplacedAnItem, c.quoteReplacedAnItem) << c.line;
    }
}

TEST(SplitItemsTest, TooManyItemsOrAQuoteBeforeAnyItemIsAnIndexFailure) {
    std::string line;
    // The closing comma of the last item opens no further one, so the line holds exactly MaxItems
    // items and is still accepted.
    for (int i = 0; i < MaxItems; ++i) line += "k" + std::to_string(i) + ",";
    EXPECT_EQ(SplitLine(line).items.size(), 31u);
    // The first line adds one item more than the list holds. In the second, an empty quote pair
    // would overwrite the last item, but there is none yet and the index is still -1.
    for (const std::string& bad : {line + "k31", std::string("\"\" a")}) {
        try {
            SplitLine(bad);
            // Reached only when nothing was thrown; an exception of another type passes the catch
            // below and fails the test as well.
            ADD_FAILURE() << bad;
        } catch (const GameError& e) {
            EXPECT_EQ(e.code, ErrorCode::IndexOutOfRange) << bad;
        }
    }
}

}  // namespace
}  // namespace zulan
