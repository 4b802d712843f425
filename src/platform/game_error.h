#pragma once
// Failures that are not handled where they happen. Any code may throw a GameError; Main catches it
// and hands its code to the error trap, which prints "Abort! We have an error" and the number and
// ends the program without saving the configuration.
#include <cstdint>

namespace zulan {

// The numbers the error trap prints (the old BASIC run-time numbering, which players of the DOS
// game will have seen).
namespace ErrorCode {
constexpr int16_t BadValue = 5;          // a number out of the range a routine accepts
constexpr int16_t Overflow = 6;          // a result too large for its variable
constexpr int16_t OutOfMemory = 7;
constexpr int16_t IndexOutOfRange = 9;   // a table index beyond the table
constexpr int16_t BadData = 13;          // a file whose contents make no sense
constexpr int16_t FileNotFound = 53;
constexpr int16_t FileError = 57;        // a read or write the system refused
constexpr int16_t DiskFull = 61;
constexpr int16_t ReadPastEnd = 62;      // a file shorter than its contents claim
constexpr int16_t Internal = 51;         // anything else that went wrong inside the program
}  // namespace ErrorCode

struct GameError {
    int16_t code;
};

}  // namespace zulan
