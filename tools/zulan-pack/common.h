#pragma once
// Small shared pieces of the packer: byte buffers, files, text lines and error reports.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zpack {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Every failure of the packer is one of these; main prints it and ends with status 1.
struct PackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& message);
// "file:line: message", for complaints about a source file.
[[noreturn]] void FailAt(const fs::path& file, int line, const std::string& message);

Bytes ReadFileBytes(const fs::path& path);
std::string ReadFileText(const fs::path& path);
// Writes through a temporary file and a rename, so a failed run never leaves half a file.
void WriteFileBytes(const fs::path& path, const Bytes& bytes);

void PutWord(Bytes& out, uint16_t value);
void PutLong(Bytes& out, uint32_t value);
uint16_t GetWord(const uint8_t* p);
uint32_t GetLong(const uint8_t* p);

// A source line with its number, for error reports.
struct SourceLine {
    int number;
    std::string text;
};
// Splits a text into lines (LF or CRLF), keeping every line, numbered from 1.
std::vector<SourceLine> SplitLines(const std::string& text);
std::string Trim(std::string_view text);
// Blank-separated words; a word in double quotes may hold blanks.
std::vector<std::string> Words(std::string_view text);
bool IsCommentOrBlank(const std::string& line);
int ParseNumber(const std::string& word, const fs::path& file, int line);
std::string ToUpper(std::string text);
std::string ToLower(std::string text);

// Source texts are UTF-8; the game's texts are code page 850 bytes.
std::string Utf8ToCp850(const std::string& text, const fs::path& file, int line);
std::string Cp850ToUtf8(const std::string& text);
// One code point, from UTF-8 text; returns the CP850 byte or -1 when it has none.
int CodePointToCp850(uint32_t codePoint);

}  // namespace zpack
