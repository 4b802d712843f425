#pragma once
// Files the player names on the command line (a replay, a script) and the start-up files a
// recording keeps: opened without waiting (a FIFO never blocks the program), taken only when they
// are regular files, read whole up to a limit.
#include <cstddef>
#include <string>
#include <string_view>

namespace zulan {

// The whole file in `bytes`, or false with the reason in `error` ("cannot be read: ...", "not a
// regular file", "too large to be ...").
bool ReadInputFile(const std::string& path, size_t limit, std::string& bytes, std::string& error);

// Text from a file as it may be shown on a terminal or in a message: every byte that is not a
// printable ASCII character, and the backslash, written as \xNN, so a newline cannot split the
// message and no escape sequence reaches the terminal.
std::string PrintableText(std::string_view text);

}  // namespace zulan
