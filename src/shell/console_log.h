#pragma once
// Writing the start-up log and the exit lines on the text console, with numbers laid out the way
// the log always showed them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace zulan {

// Text that the next text continues on the same line.
inline void LogText(Machine& machine, std::string_view text) { machine.PrintText(text); }
// Text that ends its line.
inline void LogLine(Machine& machine, std::string_view text = {}) {
    machine.PrintText(text);
    machine.EndTextLine();
}

// A line that says what went wrong with one of the game's files: on the text screen with the log,
// and on standard error, where it stays readable after the window has gone.
inline void LogProblem(Machine& machine, std::string_view text) {
    LogLine(machine, text);
    std::fprintf(stderr, "zulan: %.*s\n", static_cast<int>(text.size()), text.data());
}

// A number standing by itself in a line: a blank (or the minus sign), the digits and a blank,
// so "Allocated", 768, "kb of XMS" reads "Allocated 768 kb of XMS".
inline std::string PrintedNumber(int64_t n) {
    return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n) + " ";
}
// A number joined to a text: the blank (or minus) and the digits, without the trailing blank.
inline std::string JoinedNumber(int64_t n) { return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n); }

}  // namespace zulan
