/*
 * Reads a language member into a Language and refuses one that breaks the limits checked here; it
 * also builds such a member from a UTF-8 source. The bytes first become a list of trimmed entries,
 * and keys and sections are then found by searching that list. An index into the list is handed
 * from one step to the next: a section's header is found, stepped over, and its lines are taken up
 * to the next line starting with "[". Menu and key lines go on through SplitItems, which runs the
 * game's own splitter.
 */
#include "language.h"

#include "platform/game_error.h"
#include "platform/text_items.h"

namespace zpack {

// clang-format off
const std::vector<MenuAction> MenuActions = {{0, 1}, {0, 3}, {0, 4}, {0, 5}, {2, 3}, {3, 1}, {3, 2}, {3, 3},
                                             {3, 4}, {3, 5}, {3, 6}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5},
                                             {4, 6}, {5, 1}, {5, 2}, {6, 1}, {6, 2}};
// clang-format on

namespace {

// The longest text CheckLength accepts, in bytes; in code page 850 that is also the number of
// characters.
constexpr size_t RecordBytes = 128;

// Strips blanks but not tabs. A line of blanks becomes empty, which makes ReadEntries drop it.
std::string LeftTrim(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

// The lines as the game's reader delivers them: leading blanks gone, comments and empty lines
// dropped, each with its position in the file.
struct Entry {
    // Counted from 0 over dropped lines too, so it can be larger than the entry's index in the
    // list.
    size_t position;
    std::string text;
};

std::vector<Entry> ReadEntries(const Bytes& member, const std::string& what) {
    std::vector<Entry> entries;
    std::string line;
    size_t index = 0;
    for (size_t i = 0; i < member.size(); ++i) {
        char c = static_cast<char>(member[i]);
        if (c == '\n') {
            if (line.empty() || line.back() != '\r')
                Fail(what + ": line " + std::to_string(index + 1) + " does not end with CR LF");
            line.pop_back();
            // Measured before trimming and without the CR LF, so leading blanks and comment lines
            // count towards the limit.
            if (line.size() > 510) Fail(what + ": line " + std::to_string(index + 1) + " is longer than 510 bytes");
            std::string text = LeftTrim(line);
            if (!text.empty() && text[0] != ';') entries.push_back({index, text});
            line.clear();
            ++index;
        } else {
            line += c;
        }
    }
    // Bytes left over here had no LF after them. An empty member passes and gives no entries.
    if (!line.empty()) Fail(what + ": the last line does not end with CR LF");
    return entries;
}

// The key must be given in lower case, since only the entry is lowered. The first match from
// `from` on wins, and value stays untouched when there is none. "Font= abc" matches "font" and
// gives "abc".
size_t FindKey(const std::vector<Entry>& entries, size_t from, const std::string& key, std::string& value) {
    std::string prefix = key + "=";
    for (size_t i = from; i < entries.size(); ++i) {
        if (ToLower(entries[i].text.substr(0, prefix.size())) == prefix) {
            value = LeftTrim(entries[i].text.substr(prefix.size()));
            return i;
        }
    }
    return std::string::npos;
}

size_t FindSection(const std::vector<Entry>& entries, size_t from, const std::string& section) {
    // The whole entry must equal the name, so a header with trailing blanks is not found.
    for (size_t i = from; i < entries.size(); ++i)
        if (ToLower(entries[i].text) == section) return i;
    return std::string::npos;
}

// Leaves i on the next "[" line or at the end, where the caller carries on. Entries are never
// empty, so looking at the first character is valid.
std::vector<std::string> SectionLines(const std::vector<Entry>& entries, size_t& i) {
    std::vector<std::string> lines;
    while (i < entries.size() && entries[i].text[0] != '[') lines.push_back(entries[i++].text);
    return lines;
}

void CheckLength(const std::string& text, const std::string& what) {
    if (text.size() > RecordBytes) Fail(what + ": \"" + text.substr(0, 40) + "...\" is longer than 128 characters");
}

}  // namespace

std::vector<std::string> SplitItems(const std::string& line) {
    zulan::ItemList items;
    // The index of the last item, -1 for none. After an error it also tells the two causes apart:
    // a full list or a misplaced quote.
    int16_t last = -1;
    zulan::ItemSplitNotes notes;
    try {
        zulan::SplitItems(line, items, last, &notes);
    } catch (const zulan::GameError&) {
        // The game stops here with an index error: on a 32nd item, or on a closing quote before
        // any item (a quoted part that starts no item of its own, with none before it to replace).
        if (last + 1 >= zulan::MaxItems)
            Fail("the entry \"" + line.substr(0, 40) + "...\" holds more than " + std::to_string(zulan::MaxItems) +
                 " items");
        notes.quoteReplacedAnItem = true;
    }
    // The game would show the quoted text in place of the item before it.
    if (notes.quoteReplacedAnItem) Fail("the entry \"" + line + "\" has a quoted part that starts no item of its own");
    // The list has a fixed size, so just the filled part is returned; with last at -1 that is
    // nothing.
    return {items.begin(), items.begin() + (last + 1)};
}

Language ReadLanguage(const Bytes& member, const std::string& what) {
    std::vector<Entry> entries = ReadEntries(member, what);
    Language lang;
    if (FindKey(entries, 0, "language", lang.name) == std::string::npos) Fail(what + ": no language= line");
    size_t fontAt = FindKey(entries, 0, "font", lang.font);
    if (fontAt == std::string::npos) Fail(what + ": no font= line");

    // The search starts behind the font= line, so an [info] section before it does not count. The
    // other sections are looked for from the start.
    size_t i = FindSection(entries, fontAt + 1, "[info]");
    if (i == std::string::npos) Fail(what + ": no [info] section after the font= line");
    ++i;
    lang.info = SectionLines(entries, i);
    // One more than the number of messages, as are the other two counts: three messages give 4.
    lang.infoCount = static_cast<int>(lang.info.size()) + 1;

    i = FindSection(entries, 0, "[msg0]");
    if (i == std::string::npos) Fail(what + ": no [msg0] section");
    ++i;
    int count = 0;
    for (int g = 0; g < 4; ++g) {
        lang.remarks.push_back(SectionLines(entries, i));
        count += static_cast<int>(lang.remarks.back().size());
        // Any line starting with "[" separates groups; its name is not checked. After the fourth
        // group i stays put. If the entries run out early, the remaining groups are empty.
        if (g < 3 && i < entries.size()) ++i;  // the line that separates two groups
    }
    lang.remarkCount = count + 1;

    i = FindSection(entries, 0, "[menu]");
    if (i == std::string::npos) Fail(what + ": no [menu] section");
    ++i;
    // Reused for the menu items from here on; the limit of 100 items further down needs it
    // unchanged.
    count = 0;
    for (const std::string& line : SectionLines(entries, i)) {
        lang.menus.push_back(SplitItems(line));
        count += static_cast<int>(lang.menus.back().size());
    }
    lang.menuCount = count + 1;

    i = FindSection(entries, 0, "[keys]");
    if (i == std::string::npos) Fail(what + ": no [keys] section");
    ++i;
    // Items of all lines run on in one list, so a name's place gives its key code: the first item
    // of the second line follows the last of the first.
    for (const std::string& line : SectionLines(entries, i))
        for (const std::string& item : SplitItems(line)) lang.keys.push_back(item);

    i = FindSection(entries, 0, "[misc]");
    if (i == std::string::npos) Fail(what + ": no [misc] section");
    ++i;
    lang.misc = SectionLines(entries, i);

    // What the text store and the game's tables can hold.
    if (lang.info.size() > 50) Fail(what + ": more than 50 information messages");
    if (count > 100) Fail(what + ": more than 100 menu items");
    if (lang.menus.size() > 10) Fail(what + ": more than 10 menu lines");
    // Takes off the extra one again, so exactly 100 remarks still pass.
    if (lang.remarkCount - 1 > 100) Fail(what + ": more than 100 remarks");
    if (lang.keys.size() > 100) Fail(what + ": more than 100 key names");
    if (lang.misc.size() < 2) Fail(what + ": [misc] needs the texts for a switch that is off and on");
    // The fourth group may be empty; the first three may not.
    for (int g = 0; g < 3; ++g)
        if (lang.remarks[g].empty()) Fail(what + ": remark group " + std::to_string(g) + " is empty");
    for (const auto& list : {lang.info, lang.keys, lang.misc})
        for (const std::string& text : list) CheckLength(text, what);
    for (const auto& group : lang.remarks)
        for (const std::string& text : group) CheckLength(text, what);
    // The limit applies to single items, so a menu line as a whole may be longer than 128.
    for (const auto& menu : lang.menus)
        for (const std::string& text : menu) CheckLength(text, what);
    return lang;
}

// Comments and blank lines are kept, so line numbers in ReadEntries' complaints match the source.
// The source may end its lines with LF or CRLF; the CR LF added here is what ReadEntries insists
// on. Line length is not checked until the member is read.
Bytes LanguageMember(const fs::path& source) {
    Bytes out;
    for (const SourceLine& line : SplitLines(ReadFileText(source))) {
        std::string text = Utf8ToCp850(line.text, source, line.number);
        out.insert(out.end(), text.begin(), text.end());
        out.push_back('\r');
        out.push_back('\n');
    }
    return out;
}

}  // namespace zpack
