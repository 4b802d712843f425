#pragma once
// A menu or key line of a language file split into its items: items end at blanks and commas,
// and a part in double quotes may hold both. The game reads its language files with this, and the
// data packer checks them with it, so the two cannot disagree.
#include <array>
#include <cstdint>
#include <string>

namespace zulan {

constexpr int MaxItems = 31;  // items on one menu or key line

using ItemList = std::array<std::string, MaxItems>;

// What a split met that the game takes in its stride but a writer of the file never means.
struct ItemSplitNotes {
    // A quoted part that opened no item of its own (it held only blanks, or it followed a word
    // without a blank or a comma between): its text replaced the item before it.
    bool quoteReplacedAnItem = false;
};

// `last` is the index of the last item, -1 for none. A 32nd item, or a closing quote before any
// item, throws GameError IndexOutOfRange (the table index the old reader ran past).
void SplitItems(const std::string& line, ItemList& items, int16_t& last, ItemSplitNotes* notes = nullptr);

}  // namespace zulan
