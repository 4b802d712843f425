/*
 * Turns script text into the list of events that a headless run plays back. LoadScript reads the
 * file and hands its text to ParseScript, which cuts it into lines, strips comments and blanks,
 * and takes the time and the verb off the front. A LineParser made for that line then appends one
 * or more events to the shared list. The first bad line empties the list and ends the parse with a
 * message that names the line. After the last line a stable sort puts the events in time order,
 * since one line can add events later than those of the lines below it.
 */
#include "hosts/headless/script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/command_line.h"
#include "files/input_file.h"
#include "platform/key_translation.h"

namespace zulan {

namespace {

constexpr uint64_t TapMs = 50;    // a tap or a click holds the key or button this long
// Longer than TapMs, so each typed key is up again before the next goes down.
constexpr uint64_t TypeMs = 120;  // typed keys follow each other this far apart

// The '\r' counts as blank so that lines ending in CR LF lose their CR when trimmed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A comment starts at a "#" at the start of the line or after a blank, unless a digit follows
// it: "#28" is the set-1 key code 28.
std::string_view StripComment(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '#') continue;
        bool wordStart = i == 0 || IsBlank(line[i - 1]);
        bool keyCode = i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9';
        // In "10 tap #28 # confirm" the first "#" stays because a digit follows it, and the second
        // cuts the line. A remark such as "#2 again" is therefore not taken as a comment.
        if (wordStart && !keyCode) return line.substr(0, i);
    }
    return line;
}

// Takes the first word off `rest` and leaves `rest` trimmed behind it. With nothing left it
// returns an empty word, which callers test for instead of a separate result.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    std::string_view word = rest.substr(0, end);
    rest = Trim(rest.substr(end));
    return word;
}

// The whole word must be the number: "12x", an empty word and a value too large for T all fail, as
// does a minus sign when T is unsigned. `value` may have been written even on failure, as with the
// 12 of "12x".
template <typename T>
bool ParseNumber(std::string_view word, T& value) {
    if (word.empty()) return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

// Words of the file are shown with their unprintable bytes written out.
std::string Quoted(std::string_view s) { return "\"" + PrintableText(s) + "\""; }

class LineParser {
public:
    LineParser(std::vector<ScriptEvent>& events, int line) : events_(events), line_(line) {}

    bool Parse(uint64_t ms, std::string_view verb, std::string_view rest, std::string& error) {
        ms_ = ms;
        if (verb == "down" || verb == "up" || verb == "tap") return Key(verb, rest, error);
        if (verb == "type") return Type(rest, error);
        if (verb == "mouse") return Mouse(rest, error);
        if (verb == "press" || verb == "release" || verb == "click") return Button(verb, rest, error);
        if (verb == "shot") return Shot(rest, error);
        if (verb == "close") {
            if (!rest.empty()) return Fail(error, "close takes nothing after it");
            Add(ms_).kind = ScriptEvent::Kind::Close;
            return true;
        }
        return Fail(error, "unknown event " + Quoted(verb));
    }

private:
    // The reference points into the vector and holds only until the next Add, which may move the
    // storage. Fill one event completely before adding another.
    ScriptEvent& Add(uint64_t ms) {
        ScriptEvent& e = events_.emplace_back();
        e.ms = ms;
        e.line = line_;
        return e;
    }

    // Returns false in every case, so a caller can set the message and leave in one statement.
    static bool Fail(std::string& error, std::string message) {
        error = std::move(message);
        return false;
    }

    // One of `scancode` and `setOneCode` is -1; the hosts take the set-1 code whenever it is not
    // negative.
    void AddKey(uint64_t ms, int scancode, int setOneCode, bool down) {
        ScriptEvent& e = Add(ms);
        e.kind = ScriptEvent::Kind::Key;
        e.scancode = scancode;
        e.setOneCode = setOneCode;
        e.down = down;
    }

    bool Key(std::string_view verb, std::string_view name, std::string& error) {
        if (name.empty()) return Fail(error, std::string(verb) + " needs a key");
        int scancode = -1, code = -1;
        if (name[0] == '#') {
            // The limit is 127 because the hosts set bit 7 (0x80) of the code to mark a release. A
            // lone "#" fails as an empty number.
            if (!ParseNumber(name.substr(1), code) || code < 0 || code > 127)
                return Fail(error, "a key code " + Quoted(name) + " must be #0 to #127");
        } else {
            scancode = KeyPositionFromName(name);
            if (scancode < 0) return Fail(error, "unknown key " + Quoted(name));
        }
        // A tap passes both tests: "100 tap" gives a down at 100 and an up at 150. "down" and "up"
        // each pass just one.
        if (verb != "up") AddKey(ms_, scancode, code, true);
        if (verb != "down") AddKey(verb == "tap" ? ms_ + TapMs : ms_, scancode, code, false);
        return true;
    }

    bool Type(std::string_view text, std::string& error) {
        if (text.empty()) return Fail(error, "type needs some text");
        // All characters are looked up before any event is added. Letter case is lost here: "Ab"
        // and "ab" give the same keys, with no Shift.
        std::vector<int> keys;
        for (char c : text) {
            char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            std::string name;
            if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9')) name = std::string(1, upper);
            else if (upper == ' ' || upper == '\t') name = "Space";
            else return Fail(error, "type knows letters, digits and blanks, not " + Quoted(std::string(1, c)));
            keys.push_back(KeyPositionFromName(name));
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            // "1000 type ab" gives a down at 1000 and up at 1050, then b down at 1120 and up at
            // 1170.
            AddKey(ms_ + i * TypeMs, keys[i], -1, true);
            AddKey(ms_ + i * TypeMs + TapMs, keys[i], -1, false);
        }
        return true;
    }

    bool Mouse(std::string_view rest, std::string& error) {
        int x = 0, y = 0;
        // Each call shortens `rest`, so x must be read before y. Anything still in `rest`
        // afterwards is a surplus word and makes the line bad.
        std::string_view xs = NextWord(rest), ys = NextWord(rest);
        if (!ParseNumber(xs, x) || !ParseNumber(ys, y) || !rest.empty())
            return Fail(error, "mouse needs a pixel: mouse X Y");
        if (x < 0 || x > 319 || y < 0 || y > 199) return Fail(error, "the pointer stays inside 0..319, 0..199");
        ScriptEvent& e = Add(ms_);
        e.kind = ScriptEvent::Kind::Mouse;
        e.x = x;
        e.y = y;
        return true;
    }

    bool Button(std::string_view verb, std::string_view which, std::string& error) {
        int button = which == "left" ? 0 : (which == "right" ? 1 : -1);
        if (button < 0) return Fail(error, std::string(verb) + " needs left or right");
        auto add = [&](uint64_t ms, bool down) {
            ScriptEvent& e = Add(ms);
            e.kind = ScriptEvent::Kind::Button;
            e.button = button;
            e.down = down;
        };
        // As with keys, a click passes both tests and is released TapMs after it goes down.
        if (verb != "release") add(ms_, true);
        if (verb != "press") add(verb == "click" ? ms_ + TapMs : ms_, false);
        return true;
    }

    bool Shot(std::string_view file, std::string& error) {
        if (file.empty()) return Fail(error, "shot needs a file name");
        ScriptEvent& e = Add(ms_);
        e.kind = ScriptEvent::Kind::Shot;
        // The name is the whole remainder of the line, so it may contain blanks.
        e.file = std::string(file);
        return true;
    }

    std::vector<ScriptEvent>& events_;
    int line_;
    uint64_t ms_ = 0;
};

}  // namespace

bool ParseScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error) {
    events.clear();
    uint64_t lastMs = 0;
    int number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so messages give the line's true
        // place in the file.
        ++number;
        // Marks where this line's events begin, for the time check further down.
        const size_t eventsBefore = events.size();
        std::string why;
        // Checked on the raw line, so comments, blanks and a trailing CR count towards the length.
        if (line.size() > LongestScriptLine) {
            why = "a line holds at most " + std::to_string(LongestScriptLine) + " characters, this one " +
                  std::to_string(line.size());
        } else if (line.find('\0') != std::string_view::npos) {
            why = "a NUL byte has no place in a script";
        }
        if (!why.empty()) {
            error = "line " + std::to_string(number) + ": " + why;
            events.clear();
            return false;
        }
        std::string_view rest = Trim(StripComment(line));
        if (rest.empty()) continue;
        std::string_view msWord = NextWord(rest);
        std::string_view verb = NextWord(rest);
        uint64_t ms = 0;
        if (!ParseNumber(msWord, ms)) {
            why = "a line starts with its time in milliseconds, not " + Quoted(msWord);
        } else if (ms < lastMs) {
            why = "time " + std::to_string(ms) + " comes before the " + std::to_string(lastMs) + " of an earlier line";
        } else if (verb.empty()) {
            why = "an event is missing after the time";
        } else {
            LineParser parser(events, number);
            if (parser.Parse(ms, verb, rest, why)) {
                // A tap's release and typed keys lie after the line's own time: all of them must
                // be times the clock can hold.
                uint64_t latest = ms;
                // Starting from `ms` itself means a release time that wrapped round past the
                // 64-bit range cannot hide a line time that is too large.
                for (size_t i = eventsBefore; i < events.size(); ++i) latest = std::max(latest, events[i].ms);
                if (latest <= MaxVirtualMs) {
                    // Only the line's own time is kept, not its releases: after "100 tap A" a line
                    // at 120 is accepted although A goes up at 150.
                    lastMs = ms;
                    continue;
                }
                why = "time " + std::to_string(latest) + " lies beyond the last moment the clock can count, " +
                      std::to_string(MaxVirtualMs) + " ms";
            }
        }
        error = "line " + std::to_string(number) + ": " + why;
        events.clear();
        return false;
    }
    // Taps and typed text reach past later lines; keep the written order among equal times.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.ms < b.ms; });
    // The hosts rely on this order: they stop at the first event not yet due and insert added
    // events by binary search.
    return true;
}

// A failed read leaves `events` as it was, while a failed parse leaves it empty.
bool LoadScript(const std::string& path, std::vector<ScriptEvent>& events, std::string& error) {
    // A device that never ends (/dev/zero), a FIFO or a file far larger than any script is
    // refused rather than waited on or read without end.
    std::string text;
    if (!ReadInputFile(path, LargestScript, text, error)) {
        error = "the script " + Quoted(path) + " " + error;
        return false;
    }
    if (!ParseScript(text, events, error)) {
        error = path + " " + error;
        return false;
    }
    return true;
}

}  // namespace zulan
