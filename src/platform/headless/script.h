#pragma once
// The input script of a headless run: one event a line, times in milliseconds since the program
// started. Taps, typed text and clicks are spelled out here into their downs and ups.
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

// Parses a whole script. On the first bad line returns false and says which line and why in
// `error` ("line 3: unknown key \"Retrun\""); the events come out in the order they happen.
bool ParseScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error);

// Reads and parses a script file; a file that cannot be read is an error too.
bool LoadScript(const std::string& path, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace zulan
