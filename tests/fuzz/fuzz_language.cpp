// The language file on any bytes, read from an archive in memory with a font beside it. It loads,
// or ends the program the ways the game knows: Shutdown with status 1 for a missing section, key
// or font, the error trap's index failure for too many menu lines or items, each after one line
// that names the file. A language file written from the input's texts loads them all back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gfx/font.h"
#include "platform/game_error.h"
#include "shell/language.h"
#include "shell/zulan.h"

namespace {

using namespace zulan;

std::string Font() {
    std::string font(FontFileBytes, '\0');
    for (int c = 33; c < 256; ++c) font[8 * c] = static_cast<char>(0xFC);
    for (int c = 0; c < 256; ++c) font[FontGlyphBytes + c] = 6;
    font[FontFileBytes - 1] = 7;
    return font;
}

struct Session {
    fuzz::FuzzMachine machine;
    std::unique_ptr<Zulan> z = [this] {
        auto made = MakeZulan(machine);
        made->places = fuzz::InMemory();
        return made;
    }();
    void OpenStore() {
        ImageStore& store = z->platform.store;
        // The game takes 256 KB of texts; 72 KB hold every text section and cost little to take
        // for every input.
        store.Open(0, 72);
        store.LayOutSections();
    }
};

enum class Outcome { Loaded, Ended, Trapped };

Outcome Load(Session& g, std::string_view language) {
    // The font first and the language file last, so each run only puts its text after the same
    // first bytes.
    static const std::string front = [] {
        std::string archive = fuzz::Archive({{"TEST.FNT", Font()}, {"ZULNLNG.00", ""}});
        return archive.substr(0, archive.size() - 6);  // without the language's size and flags
    }();
    static std::string archive;
    archive = front;
    const auto length = static_cast<uint32_t>(language.size());
    for (int i = 0; i < 4; ++i) archive.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    fuzz::AppendWord(archive, 0);
    archive += language;
    fuzz::SetFile("zulan.dat", archive);
    Zulan& z = *g.z;
    ResetTextCounts(z);
    z.platform.store.sectionCount[TextSection::LanguageNames] = 0;
    z.shared.LanguageCount = 0;
    z.shell.exitStatus = 0;
    z.game.settings.language = 0;
    try {
        LoadLanguage(z);
        return Outcome::Loaded;
    } catch (const ProgramExit& e) {
        // Shutdown handed the store back; the next run takes it again.
        fuzz::Check(e.status == ExitFailure, "a language failure ended with another status");
        g.OpenStore();
        return Outcome::Ended;
    } catch (const GameError& e) {
        fuzz::Check(e.code == ErrorCode::IndexOutOfRange, "a language failure reached the trap with another code");
        return Outcome::Trapped;
    }
}

// Printable texts without a blank at either end, none starting with ";" or "[".
struct Texts {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Next() { return at < size ? data[at++] : 0; }
    std::string Text(bool item) {
        const size_t length = 1 + Next() % (item ? 12 : 40);
        std::string t;
        for (size_t i = 0; i < length; ++i) {
            char c = static_cast<char>(0x21 + Next() % 94);
            if (c == ';' || c == '[' || (item && (c == ',' || c == '"'))) c = 'x';
            if (!item && i > 0 && i + 1 < length && Next() % 8 == 0) c = ' ';
            t.push_back(c);
        }
        return t;
    }
};

void RoundTrip(Session& g, const uint8_t* data, size_t size) {
    Texts in{data, size};
    std::vector<std::string> info, messages, menu, keys;
    std::array<int, 4> groupEnds{};
    std::vector<int> lineEnds;
    const std::string name = in.Text(false);
    std::string file = "language=" + name + "\r\nfont=test.fnt\r\n[info]\r\n";
    for (int i = in.Next() % 8; i > 0; --i) info.push_back(in.Text(false)), file += info.back() + "\r\n";
    file += "[msg0]\r\n";
    for (int group = 0; group < 4; ++group) {
        if (group > 0) file += "[msg" + std::to_string(group) + "]\r\n";
        for (int i = in.Next() % 4; i > 0; --i) messages.push_back(in.Text(false)), file += messages.back() + "\r\n";
        groupEnds[group] = static_cast<int>(messages.size()) - 1;
    }
    file += "[menu]\r\n";
    for (int line = in.Next() % 10; line > 0; --line) {
        std::string entry;
        for (int i = 1 + in.Next() % 5; i > 0; --i) {
            menu.push_back(in.Text(true));
            entry += (entry.empty() ? "" : ",") + menu.back();
        }
        lineEnds.push_back(static_cast<int>(menu.size()));
        file += entry + "\r\n";
    }
    file += "[keys]\r\n";
    for (int i = in.Next() % 6; i > 0; --i) keys.push_back(in.Text(true)), file += keys.back() + "\r\n";
    const std::string off = in.Text(false), on = in.Text(false);
    file += "[misc]\r\n" + off + "\r\n" + on + "\r\n";

    fuzz::Check(Load(g, file) == Outcome::Loaded, "a well-made language file does not load");
    const Zulan& z = *g.z;
    const ImageStore& store = z.platform.store;
    fuzz::Check(store.GetText(0, TextSection::LanguageNames) == name, "the language's name changed");
    auto same = [&](const std::vector<std::string>& texts, int section) {
        fuzz::Check(store.sectionCount[section] == static_cast<int>(texts.size()), "a section's count differs");
        for (size_t i = 0; i < texts.size(); ++i)
            fuzz::Check(store.GetText(static_cast<int>(i), section) == texts[i], "a text changed");
    };
    same(info, TextSection::InfoMessages);
    same(messages, TextSection::GameMessages);
    same(menu, TextSection::MenuItems);
    same(keys, TextSection::KeyNames);
    for (int group = 0; group < 4; ++group)
        fuzz::Check(z.shared.MessageGroupEnd[group] == groupEnds[group], "a message group ends elsewhere");
    for (size_t line = 0; line < lineEnds.size(); ++line)
        fuzz::Check(z.shared.MenuLineEnd[line + 1] == lineEnds[line], "a menu line ends elsewhere");
    fuzz::Check(z.shared.MiscText[0] == off && z.shared.MiscText[1] == on, "the switch texts changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session g;
    static bool opened = false;
    if (!opened) {
        g.OpenStore();
        opened = true;
    }
    g.machine.SetVideoMode(TextMode);
    const int linesBefore = g.machine.lines;
    const Outcome outcome = Load(g, fuzz::Bytes(data, size));
    const Zulan& z = *g.z;
    if (outcome == Outcome::Loaded) {
        for (int s = 0; s < ImageStore::SectionCount; ++s)
            fuzz::Check(z.platform.store.sectionCount[s] <= ImageStore::SectionCapacity[s], "a section overflowed");
        for (int group = 1; group < 4; ++group)
            fuzz::Check(z.shared.MessageGroupEnd[group] >= z.shared.MessageGroupEnd[group - 1],
                        "message groups end out of order");
        fuzz::Check(z.gfx.font.height > 0, "no font installed");
    } else {
        // The last line names the file at fault: the language file, or the font it names.
        fuzz::Check(g.machine.lines > linesBefore, "a failure printed nothing");
        fuzz::Check(fuzz::EndsOnAFault(g.machine.lastLine),
                    "a failure does not end on the line that names the file");
    }
    RoundTrip(g, data, size);
    return 0;
}
