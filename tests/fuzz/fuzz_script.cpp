// The headless input script on any text. A script either parses into events in time order, each
// within the clock's reach and naming a line of the script, or is refused with the line at fault
// and no events. Blanks before a line and a comment after it change nothing. A script written
// from the input's events parses back into exactly those events.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/command_line.h"
#include "hosts/headless/script.h"
#include "platform/key_translation.h"

namespace {

using namespace zulan;

bool Same(const ScriptEvent& a, const ScriptEvent& b) {
    return a.ms == b.ms && a.kind == b.kind && a.line == b.line && a.scancode == b.scancode &&
           a.setOneCode == b.setOneCode && a.down == b.down && a.x == b.x && a.y == b.y && a.button == b.button &&
           a.file == b.file;
}

bool SameEvents(const std::vector<ScriptEvent>& a, const std::vector<ScriptEvent>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), Same);
}

int CountLines(std::string_view text) {
    int lines = 0;
    while (!text.empty()) {
        ++lines;
        size_t end = text.find('\n');
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

void CheckParse(std::string_view text, bool parsed, const std::vector<ScriptEvent>& events, const std::string& error) {
    const int lines = CountLines(text);
    if (!parsed) {
        fuzz::Check(events.empty(), "a refused script left events");
        int line = 0;
        fuzz::Check(std::sscanf(error.c_str(), "line %d: ", &line) == 1 && line >= 1 && line <= lines,
                    "a refusal does not name a line of the script");
        return;
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const ScriptEvent& e = events[i];
        fuzz::Check(e.ms <= MaxVirtualMs, "an event beyond the clock's reach");
        fuzz::Check(i == 0 || events[i - 1].ms <= e.ms, "events out of time order");
        fuzz::Check(e.line >= 1 && e.line <= lines, "an event names no line of the script");
        if (e.kind == ScriptEvent::Kind::Key)
            fuzz::Check((e.scancode >= 0) != (e.setOneCode >= 0) && e.setOneCode <= 127, "a key with no code");
        if (e.kind == ScriptEvent::Kind::Mouse)
            fuzz::Check(e.x >= 0 && e.x <= 319 && e.y >= 0 && e.y <= 199, "the pointer off the screen");
        if (e.kind == ScriptEvent::Kind::Shot) fuzz::Check(!e.file.empty(), "a shot without a file");
    }
}

// Events written as lines, and what the parser must make of them.
struct Writer {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

void RoundTrip(const uint8_t* data, size_t size) {
    static const char* const Keys[] = {"Return", "a", "Left Shift", "F12", "Escape", "Space", "Up", "Keypad 5"};
    static const auto Positions = [] {
        std::array<int, 8> positions{};
        for (int k = 0; k < 8; ++k) positions[k] = KeyPositionFromName(Keys[k]);
        return positions;
    }();
    Writer in{data, size};
    // Kept from run to run, so a run allocates little once they have grown.
    static std::string text;
    static std::vector<ScriptEvent> expected, events;
    text.clear();
    expected.clear();
    uint64_t ms = 0;
    for (int line = 1; in.at < in.size && line <= 12; ++line) {
        ms += in.Next() * 7;
        const uint8_t verb = in.Next() % 6;
        auto add = [&](ScriptEvent::Kind kind, uint64_t at) -> ScriptEvent& {
            ScriptEvent& e = expected.emplace_back();
            e.kind = kind;
            e.ms = at;
            e.line = line;
            return e;
        };
        std::string word = std::to_string(ms);
        if (verb <= 2) {
            const uint8_t k = in.Next();
            std::string key;
            int scancode = -1, code = -1;
            if (k & 0x80) {
                code = k & 0x7F;
                key = "#" + std::to_string(code);
            } else {
                key = Keys[k % 8];
                scancode = Positions[k % 8];
            }
            const char* names[] = {"down", "up", "tap"};
            text += word + " " + names[verb] + " " + key + "\n";
            for (int part = 0; part < 2; ++part) {
                const bool down = part == 0;
                if ((verb == 0 && !down) || (verb == 1 && down)) continue;
                ScriptEvent& e = add(ScriptEvent::Kind::Key, verb == 2 && !down ? ms + 50 : ms);
                e.scancode = scancode;
                e.setOneCode = code;
                e.down = down;
            }
        } else if (verb == 3) {
            const int x = in.Next() * 5 % 320, y = in.Next() % 200;
            text += word + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
            ScriptEvent& e = add(ScriptEvent::Kind::Mouse, ms);
            e.x = x;
            e.y = y;
        } else if (verb == 4) {
            const int button = in.Next() & 1;
            text += word + " click " + (button ? "right" : "left") + "\n";
            for (bool down : {true, false}) {
                ScriptEvent& e = add(ScriptEvent::Kind::Button, down ? ms : ms + 50);
                e.button = button;
                e.down = down;
            }
        } else {
            const std::string file = "shot" + std::to_string(in.Next()) + ".bmp";
            text += word + " shot " + file + "\n";
            add(ScriptEvent::Kind::Shot, ms).file = file;
        }
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.ms < b.ms; });
    std::string error;
    fuzz::Check(ParseScript(text, events, error), "a well-made script is refused");
    fuzz::Check(SameEvents(events, expected), "a well-made script parses into other events");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Bytes(data, size);
    static std::vector<ScriptEvent> events, again;
    static std::string padded;
    std::string error;
    const bool parsed = ParseScript(text, events, error);
    CheckParse(text, parsed, events, error);

    // Each line moved right by two blanks and followed by a comment: the same events or the same
    // refusal, as long as no line grows past the limit.
    padded.clear();
    bool roomy = true;
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        roomy = roomy && line.size() + 16 <= LongestScriptLine;
        // A comment starts only after a blank; a line ending in a carriage return keeps it last.
        bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.remove_suffix(1);
        padded += "  ";
        padded += line;
        padded += " # noted";
        if (cr) padded += '\r';
        if (end == text.size()) break;
        padded += '\n';
        start = end + 1;
    }
    if (roomy) {
        std::string error2;
        const bool parsedAgain = ParseScript(padded, again, error2);
        fuzz::Check(parsedAgain == parsed, "blanks before a line or a comment after it changed the verdict");
        if (parsed) fuzz::Check(SameEvents(again, events), "blanks before a line or a comment after it changed events");
    }
    RoundTrip(data, size);
    return 0;
}
