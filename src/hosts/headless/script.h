#pragma once
// The input script of a headless run: one event a line, times in milliseconds since the program
// started. Taps, typed text and clicks are spelled out here into their downs and ups.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zulan {

struct ScriptEvent {
    enum class Kind { Key, Mouse, Button, Shot, Close };

    uint64_t ms = 0;
    Kind kind = Kind::Close;
    int line = 0;        // where it was written, for messages
    int scancode = -1;   // Key: an SDL scancode, translated like a real key ...
    int setOneCode = -1; // ... or a set-1 code given as #n
    bool down = false;   // Key and Button
    int x = 0, y = 0;    // Mouse: pixel of the 320 x 200 screen
    int button = 0;      // Button: 0 left, 1 right
    std::string file;    // Shot
};

// Limits no real script comes near: a script file of at most 16 MB, lines of at most 4,096
// characters.
constexpr size_t LargestScript = size_t{16} << 20;
constexpr size_t LongestScriptLine = 4096;

// Parses a whole script. On the first bad line returns false and says which line and why in
// `error` ("line 3: unknown key \"Retrun\""); the events come out in the order they happen.
// A line longer than LongestScriptLine, a NUL byte and a time beyond MaxVirtualMs
// (platform/command_line.h), a tap's or typed key's release included, are bad lines too.
bool ParseScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error);

// Reads and parses a script file; a file that cannot be read, a directory and a file larger than
// LargestScript are errors too.
bool LoadScript(const std::string& path, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace zulan
