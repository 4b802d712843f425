/*
 * Splits a line in one pass, with flags for whether an item is open, whether a quote is open and
 * whether that quote started an item. Quoted text is first gathered without its blanks, then
 * overwritten by the exact slice of the line once the quote closes.
 */
#include "platform/text_items.h"

#include "platform/game_error.h"

namespace zulan {

void SplitItems(const std::string& line, ItemList& items, int16_t& last, ItemSplitNotes* notes) {
    last = -1;
    bool itemOpen = false;
    bool quoted = false;
    bool quoteOpenedItem = false;
    size_t quoteStart = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ') {
            if (!quoted) itemOpen = false;
            continue;
        }
        if (c == '"') {
            if (quoted) {
                // The quoted text goes into the last item started; a closing quote with no item
                // before it names item -1.
                if (last < 0) throw GameError{ErrorCode::IndexOutOfRange};
                if (!quoteOpenedItem && notes) notes->quoteReplacedAnItem = true;
                items[static_cast<size_t>(last)] = line.substr(quoteStart, i - quoteStart);
                quoted = false;
            } else {
                quoted = true;
                quoteOpenedItem = false;
                quoteStart = i + 1;
            }
            continue;
        }
        if (!itemOpen) {
            if (last + 1 >= MaxItems) throw GameError{ErrorCode::IndexOutOfRange};
            ++last;
            items[static_cast<size_t>(last)].clear();
            itemOpen = true;
            if (quoted) quoteOpenedItem = true;
        }
        if (quoted) {
            items[static_cast<size_t>(last)] += c;
        } else if (c == ',') {
            // An item was opened above if none was open, so a comma after a blank makes an empty
            // one: a , b gives a, an empty item and b.
            itemOpen = false;
        } else {
            items[static_cast<size_t>(last)] += c;
        }
    }
}

}  // namespace zulan
