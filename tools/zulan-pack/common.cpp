/*
 * Gives the rest of the program its basic tools: raising errors, reading and writing whole files,
 * little-endian numbers, splitting text into lines and words, and converting between UTF-8 and
 * code page 850. Errors found here are thrown as PackError through Fail, while creating folders
 * and renaming can also throw the file system's own exception. Text parsers take lines from
 * SplitLines, whose numbers they hand to FailAt. The functions share no changeable state, so they
 * can be called in any order.
 */
#include "common.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zpack {

void Fail(const std::string& message) { throw PackError(message); }

// Gives messages the form "members.txt:12: text".
void FailAt(const fs::path& file, int line, const std::string& message) {
    Fail(file.string() + ":" + std::to_string(line) + ": " + message);
}

Bytes ReadFileBytes(const fs::path& path) {
    // Binary mode keeps CR LF pairs and control bytes as they are in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const fs::path& path) {
    Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Writes to a neighbouring file and renames it at the end, so a failure before the rename leaves
// an existing file as it was.
void WriteFileBytes(const fs::path& path, const Bytes& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    fs::path temporary = path;
    // `+=` extends the file name itself, "zulan.dat" to "zulan.dat.part", where `/=` would add a
    // path level.
    temporary += ".part";
    {
        // The inner block closes the stream before the rename. Buffered bytes are written out by
        // then, and Windows does not normally let an open file be renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) Fail("cannot write " + path.string());
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) Fail("cannot write " + path.string());
    }
    fs::rename(temporary, path);
}

// Low byte first: 0x1234 is stored as 34 12.
void PutWord(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low word first, so 0x00012345 is stored as 45 23 01 00.
void PutLong(Bytes& out, uint32_t value) {
    PutWord(out, static_cast<uint16_t>(value & 0xFFFF));
    PutWord(out, static_cast<uint16_t>(value >> 16));
}

// The caller must make sure that two bytes can be read at `p`, and four for GetLong.
uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The upper word is widened before the shift; as an int, a word from 0x8000 up would be shifted
// into the sign bit.
uint32_t GetLong(const uint8_t* p) { return GetWord(p) | (static_cast<uint32_t>(GetWord(p + 2)) << 16); }

// Blank lines are kept and counted from 1, so the numbers match those in an editor.
std::vector<SourceLine> SplitLines(const std::string& text) {
    std::vector<SourceLine> lines;
    std::string current;
    int number = 1;
    for (char c : text) {
        if (c == '\n') {
            // Drops the CR of a CR LF pair, so both line endings give the same text.
            if (!current.empty() && current.back() == '\r') current.pop_back();
            lines.push_back({number++, current});
            current.clear();
        } else {
            current += c;
        }
    }
    // Adds a last line that has no line feed. Text that ends in a line feed gets no extra empty
    // line.
    if (!current.empty()) lines.push_back({number, current});
    return lines;
}

std::string Trim(std::string_view text) {
    size_t first = text.find_first_not_of(" \t\r");
    // Text of blanks alone has no first character to count from, so it is answered before the
    // subtraction below.
    if (first == std::string_view::npos) return "";
    size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// A word that starts with a quote runs to the next quote and may hold blanks or be empty: `a "b c"
// d` gives three words. A quote later in a word is an ordinary character.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        std::string word;
        if (text[i] == '"') {
            size_t close = text.find('"', i + 1);
            // Without a closing quote the word takes the rest of the text; `i` then lies past the
            // end and the loop stops.
            if (close == std::string_view::npos) close = text.size();
            word = std::string(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') word += text[i++];
        }
        words.push_back(word);
    }
    return words;
}

bool IsCommentOrBlank(const std::string& line) {
    std::string t = Trim(line);
    return t.empty() || t[0] == ';';
}

// Base 0 lets the prefix choose the base: "0x1F" is 31 and "010" is octal 8. `used` must cover the
// whole word, so "12abc" is refused. That case and stoi's exceptions all end at the FailAt below,
// which throws.
int ParseNumber(const std::string& word, const fs::path& file, int line) {
    try {
        size_t used = 0;
        int value = std::stoi(word, &used, 0);
        if (used == word.size()) return value;
    } catch (const std::exception&) {
    }
    FailAt(file, line, "not a number: \"" + word + "\"");
}

// Changes only a to z, whatever the locale, so code page 850 letters and UTF-8 bytes stay as they
// are and the length does not change.
std::string ToUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string ToLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

namespace {

// The upper half of code page 850 as Unicode code points.
constexpr std::array<uint16_t, 128> Cp850Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

// ASCII maps to itself; other characters are searched in the table, whose index plus 0x80 is the
// byte. U+00FC stands at index 1 and gives 0x81, while U+20AC is not in the table and gives -1.
int CodePointToCp850(uint32_t codePoint) {
    if (codePoint < 0x80) return static_cast<int>(codePoint);
    for (size_t i = 0; i < Cp850Upper.size(); ++i)
        if (Cp850Upper[i] == codePoint) return static_cast<int>(0x80 + i);
    return -1;
}

std::string Utf8ToCp850(const std::string& text, const fs::path& file, int line) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<uint8_t>(text[i]);
        uint32_t codePoint = c;
        int extra = 0;
        // The lead byte tells how many bytes follow and supplies the top bits. For C3 BC one byte
        // follows: C3 gives 3, and 3 * 64 + 0x3C is 0xFC, which becomes byte 0x81.
        if (c >= 0xF0) {
            codePoint = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            codePoint = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            codePoint = c & 0x1F;
            extra = 1;
        } else if (c >= 0x80) {
            // Bytes 0x80 to 0xBF can only continue a character, so one in the lead position means
            // another encoding.
            FailAt(file, line, "the text is not UTF-8");
        }
        for (int k = 1; k <= extra; ++k) {
            // Catches a character cut off by the end of the text before its missing bytes are
            // read.
            if (i + k >= text.size()) FailAt(file, line, "the text is not UTF-8");
            codePoint = (codePoint << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        }
        i += 1 + extra;
        int byte = CodePointToCp850(codePoint);
        if (byte < 0) {
            std::ostringstream message;
            message << "character U+" << std::hex << std::uppercase << codePoint << " has no code page 850 byte";
            FailAt(file, line, message.str());
        }
        out += static_cast<char>(byte);
    }
    return out;
}

// Each byte has a code point, so this direction cannot fail. The table's highest entry is 0x25A0,
// so three UTF-8 bytes are enough: 0xB0 is U+2591 and becomes E2 96 91.
std::string Cp850ToUtf8(const std::string& text) {
    std::string out;
    for (char ch : text) {
        auto c = static_cast<uint8_t>(ch);
        uint32_t codePoint = c < 0x80 ? c : Cp850Upper[c - 0x80];
        if (codePoint < 0x80) {
            out += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            out += static_cast<char>(0xC0 | (codePoint >> 6));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (codePoint >> 12));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
    return out;
}

}  // namespace zpack
