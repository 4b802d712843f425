#include "shell/language.h"

#include "gfx/font.h"
#include "files/archive.h"
#include "gfx/text.h"
#include "platform/game_error.h"
#include "shell/console_log.h"
#include "shell/shutdown.h"
#include "shell/start_up.h"
#include "shell/zulan.h"

namespace zulan {

namespace {

constexpr const char* Indent = "     ";

// The language reader: one open language file, and whether the log is on screen to write to.
struct LanguageReader {
    LanguageReader(Zulan& game, bool textMode) : z(game), logging(textMode) {}

    Zulan& z;
    bool logging;
    LineReader reader;
    int32_t start = 0;
    std::string value;     // the text read last, as the old reader's one shared variable
    std::string resource;  // the language file being read, for messages
    bool lineOpen = false;

    void Log(std::string_view text) {
        if (!logging) return;
        LogText(z.machine, text);
        lineOpen = true;
    }
    void LogEnd(std::string_view text = {}) {
        if (!logging) return;
        LogLine(z.machine, text);
        lineOpen = false;
    }
    // The one line that says what is wrong with the file, on a line of its own.
    void Problem(const std::string& what, const std::string& file) {
        if (lineOpen) LogEnd();
        ReportResourceProblem(z.places, z.machine, file, what);
    }
    void Problem(const std::string& what) { Problem(what, resource); }
    void LogCount(int count) {
        Log(PrintedNumber(count + 1));
        LogEnd("total.");
    }
    bool Open(int16_t n) {
        std::string name = LanguageFileName(n);
        resource = name;
        return OpenLines(z.places, name, reader);
    }
    void Close() {
        CloseLines(reader);
    }
    void Rewind() { reader.position = start; }
    // A missing key or section ends the program, with the line that names it.
    void Require(bool found, const std::string& missing) {
        if (!found) {
            Close();
            Problem("no " + missing);
            FailStartUp(z);
        }
    }
    bool FindSection(const char* section) { return ReadSection(section, reader); }
    bool FindKey(const char* key) {
        std::string found;
        if (!ReadSettingValue(key, found, reader)) return false;
        value = found;
        return true;
    }
    // The entry read last as a list of items; one the tables cannot hold ends the run through the
    // error trap, after the line that names it.
    void Split(ItemList& items, int16_t& last, const char* section) {
        try {
            SplitItems(value, items, last);
        } catch (const GameError&) {
            Problem(std::string("a ") + section + " line of more than " + std::to_string(MaxItems) +
                    " items or with a quote closed before any item");
            throw;
        }
    }
    // The next entry of the current section; false at the next "[" line or the end of the file,
    // and `value` then keeps the text read before.
    bool NextEntry() {
        std::string found;
        if (!ReadSectionEntry(found, reader)) return false;
        value = found;
        return true;
    }
};

void EnumerateLanguages(Zulan& z, LanguageReader& lr) {
    // The count is never reset, so a later reload finds no new files and the names of start-up stay.
    std::string name;
    for (int16_t n = z.shared.LanguageCount; lr.Open(n); ++n) {
        std::string found;
        if (ReadSettingValue("language", found, lr.reader)) name = found;
        std::string record = name;
        z.platform.store.AppendText(record, TextSection::LanguageNames);
        lr.Close();
        ++z.shared.LanguageCount;
    }
}

void ReadInfoMessages(Zulan& z, LanguageReader& lr) {
    lr.Log(std::string(Indent) + "Info msgs:");
    lr.Require(lr.FindSection("[info]"), "[info] section");
    int count = 0;
    while (lr.NextEntry()) {
        std::string record = lr.value;
        z.platform.store.AppendText(record, TextSection::InfoMessages);
        ++count;
    }
    lr.LogCount(count);
}

void ReadGameMessages(Zulan& z, LanguageReader& lr) {
    lr.Rewind();
    lr.Log(std::string(Indent) + "Game msgs:");
    lr.Require(lr.FindSection("[msg0]"), "[msg0] section");
    int count = 0;
    // Four groups, each ended by a line that begins with "[".
    for (int g = 0; g < 4; ++g) {
        while (lr.NextEntry()) {
            std::string record = lr.value;
            z.platform.store.AppendText(record, TextSection::GameMessages);
            ++count;
        }
        z.shared.MessageGroupEnd[g] = static_cast<int16_t>(count - 1);
    }
    lr.LogCount(count);
}

void ReadMenuLines(Zulan& z, LanguageReader& lr) {
    lr.Log(std::string(Indent) + "Menu text:");
    lr.Rewind();
    lr.Require(lr.FindSection("[menu]"), "[menu] section");
    int count = 0;
    int line = 1;
    z.shared.MenuLineEnd[0] = 0;
    ItemList items;
    while (lr.NextEntry()) {
        int16_t last = -1;
        lr.Split(items, last, "[menu]");
        for (int i = 0; i <= last; ++i) z.platform.store.AppendText(items[i], TextSection::MenuItems);
        count += last + 1;
        if (line > MaxMenuLines) {
            lr.Problem("more than " + std::to_string(MaxMenuLines) + " [menu] lines");
            throw GameError{ErrorCode::IndexOutOfRange};
        }
        z.shared.MenuLineEnd[line] = static_cast<int16_t>(count);
        ++line;
    }
    lr.LogCount(count);
}

void ReadKeyNames(Zulan& z, LanguageReader& lr) {
    lr.Rewind();
    lr.Require(lr.FindSection("[keys]"), "[keys] section");
    ItemList items;
    while (lr.NextEntry()) {
        int16_t last = -1;
        lr.Split(items, last, "[keys]");
        for (int i = 0; i <= last; ++i) z.platform.store.AppendText(items[i], TextSection::KeyNames);
    }
}

void ReadMiscTexts(Zulan& z, LanguageReader& lr) {
    lr.Rewind();
    lr.Require(lr.FindSection("[misc]"), "[misc] section");
    for (auto& text : z.shared.MiscText) {
        lr.NextEntry();
        text = lr.value;
    }
}

}  // namespace

std::string LanguageFileName(int16_t n) { return "zulnlng." + PadNumber(n, 2) + ArchiveSuffix; }

void ResetTextCounts(Zulan& z) {
    for (int s = 0; s <= 14; ++s) z.platform.store.sectionCount[s] = 0;
}

void LoadLanguage(Zulan& z) {
    LanguageReader lr(z, z.machine.VideoMode() == TextMode);
    lr.LogEnd("Init language file:");

    EnumerateLanguages(z, lr);
    int16_t& language = z.game.settings.language;
    if (z.shared.LanguageCount > 0 && (language < 0 || language >= z.shared.LanguageCount)) {
        // A configuration from a set with more languages: fall back rather than refuse to start.
        lr.LogEnd(std::string(Indent) + "Language" + JoinedNumber(language) + " not found, using language 0.");
        language = 0;
    }
    std::string name;
    if (language >= 0 && language < z.shared.LanguageCount)
        name = z.platform.store.GetText(language, TextSection::LanguageNames);
    lr.LogEnd(std::string(Indent) + "Using language: " + name);

    if (!lr.Open(language)) {
        lr.Problem("cannot be read");
        FailStartUp(z);
    }
    lr.start = lr.reader.position;

    lr.Require(lr.FindKey("font"), "font= line");
    std::string font = lr.value;
    int16_t result = LoadFont(z.places, z.machine, z.gfx.font, z.shell.fontData, font + ArchiveSuffix);
    if (result < 0) {
        lr.Close();
        lr.Problem(result == FontNoHeight ? std::string("a font whose glyphs are 0 rows high")
                                          : "a font of fewer than " + std::to_string(FontGlyphBytes) + " bytes",
                   font + ArchiveSuffix);
        FailStartUp(z);
    }
    lr.LogEnd(std::string(Indent) + "Using font: " + font);

    ReadInfoMessages(z, lr);
    ReadGameMessages(z, lr);
    ReadMenuLines(z, lr);
    ReadKeyNames(z, lr);
    ReadMiscTexts(z, lr);
    lr.Close();
}

}  // namespace zulan
