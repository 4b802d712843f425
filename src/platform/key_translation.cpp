#include "platform/key_translation.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zulan {

namespace {

struct SetOneKey {
    uint8_t code = 0;  // 0: the PC keyboard has no such key
    bool extended = false;
};

struct Mapping {
    int position;     // the key's USB usage number, the position every host keyboard layer reports
    uint8_t code;     // its set-1 make code
    bool extended;    // sent after 0xE0
    std::string_view name;  // the name scripts use for it ("" when it has none)
};

constexpr int PausePosition = 72;

// The keys by their place on the PC keyboard. Grey keys of the extended block share the code of
// their twin on the keypad or the main block and are told apart only by the 0xE0 before them.
// clang-format off
constexpr Mapping Mappings[] = {
    {41, 0x01, false, "Escape"},
    {30, 0x02, false, "1"}, {31, 0x03, false, "2"}, {32, 0x04, false, "3"}, {33, 0x05, false, "4"},
    {34, 0x06, false, "5"}, {35, 0x07, false, "6"}, {36, 0x08, false, "7"}, {37, 0x09, false, "8"},
    {38, 0x0A, false, "9"}, {39, 0x0B, false, "0"}, {45, 0x0C, false, "-"}, {46, 0x0D, false, "="},
    {42, 0x0E, false, "Backspace"}, {43, 0x0F, false, "Tab"},
    {20, 0x10, false, "Q"}, {26, 0x11, false, "W"}, { 8, 0x12, false, "E"}, {21, 0x13, false, "R"},
    {23, 0x14, false, "T"}, {28, 0x15, false, "Y"}, {24, 0x16, false, "U"}, {12, 0x17, false, "I"},
    {18, 0x18, false, "O"}, {19, 0x19, false, "P"}, {47, 0x1A, false, "["}, {48, 0x1B, false, "]"},
    {40, 0x1C, false, "Return"}, {224, 0x1D, false, "Left Ctrl"},
    { 4, 0x1E, false, "A"}, {22, 0x1F, false, "S"}, { 7, 0x20, false, "D"}, { 9, 0x21, false, "F"},
    {10, 0x22, false, "G"}, {11, 0x23, false, "H"}, {13, 0x24, false, "J"}, {14, 0x25, false, "K"},
    {15, 0x26, false, "L"}, {51, 0x27, false, ";"}, {52, 0x28, false, "'"}, {53, 0x29, false, "`"},
    {225, 0x2A, false, "Left Shift"}, {49, 0x2B, false, "\\"}, {50, 0x2B, false, "#"},
    {29, 0x2C, false, "Z"}, {27, 0x2D, false, "X"}, { 6, 0x2E, false, "C"}, {25, 0x2F, false, "V"},
    { 5, 0x30, false, "B"}, {17, 0x31, false, "N"}, {16, 0x32, false, "M"}, {54, 0x33, false, ","},
    {55, 0x34, false, "."}, {56, 0x35, false, "/"}, {229, 0x36, false, "Right Shift"},
    {85, 0x37, false, "Keypad *"}, {226, 0x38, false, "Left Alt"}, {44, 0x39, false, "Space"},
    {57, 0x3A, false, "CapsLock"},
    {58, 0x3B, false, "F1"}, {59, 0x3C, false, "F2"}, {60, 0x3D, false, "F3"}, {61, 0x3E, false, "F4"},
    {62, 0x3F, false, "F5"}, {63, 0x40, false, "F6"}, {64, 0x41, false, "F7"}, {65, 0x42, false, "F8"},
    {66, 0x43, false, "F9"}, {67, 0x44, false, "F10"}, {83, 0x45, false, "Numlock"},
    {71, 0x46, false, "ScrollLock"},
    {95, 0x47, false, "Keypad 7"}, {96, 0x48, false, "Keypad 8"}, {97, 0x49, false, "Keypad 9"},
    {86, 0x4A, false, "Keypad -"},
    {92, 0x4B, false, "Keypad 4"}, {93, 0x4C, false, "Keypad 5"}, {94, 0x4D, false, "Keypad 6"},
    {87, 0x4E, false, "Keypad +"},
    {89, 0x4F, false, "Keypad 1"}, {90, 0x50, false, "Keypad 2"}, {91, 0x51, false, "Keypad 3"},
    {98, 0x52, false, "Keypad 0"}, {99, 0x53, false, "Keypad ."},
    {100, 0x56, false, ""},  // the "< >" key left of Z
    {68, 0x57, false, "F11"}, {69, 0x58, false, "F12"},
    {136, 0x70, false, ""}, {135, 0x73, false, ""}, {138, 0x79, false, ""}, {139, 0x7B, false, ""},
    {137, 0x7D, false, ""},
    // The extended block.
    {88, 0x1C, true, "Keypad Enter"}, {228, 0x1D, true, "Right Ctrl"},
    {84, 0x35, true, "Keypad /"}, {70, 0x37, true, "PrintScreen"},
    {230, 0x38, true, "Right Alt"},
    {74, 0x47, true, "Home"}, {82, 0x48, true, "Up"}, {75, 0x49, true, "PageUp"},
    {80, 0x4B, true, "Left"}, {79, 0x4D, true, "Right"},
    {77, 0x4F, true, "End"}, {81, 0x50, true, "Down"}, {78, 0x51, true, "PageDown"},
    {73, 0x52, true, "Insert"}, {76, 0x53, true, "Delete"},
    {227, 0x5B, true, "Left GUI"}, {231, 0x5C, true, "Right GUI"}, {101, 0x5D, true, "Application"},
};
// clang-format on

constexpr std::array<SetOneKey, KeyPositionCount> BuildTable() {
    std::array<SetOneKey, KeyPositionCount> table{};
    for (const Mapping& m : Mappings) table[static_cast<size_t>(m.position)] = SetOneKey{m.code, m.extended};
    return table;
}

constexpr std::array<SetOneKey, KeyPositionCount> SetOneTable = BuildTable();

// Pause has no break: the keyboard sends make and break of its two halves at once.
constexpr uint8_t PauseSequence[6] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};

// Names match in any letter case; only A..Z have a lower case, whatever the host's locale.
char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view name) {
    std::string lowered(name);
    for (char& c : lowered) c = LowerLetter(c);
    return lowered;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerLetter(a[i]) != LowerLetter(b[i])) return false;
    return true;
}

}  // namespace

bool KeyTranslates(int position) {
    if (position == PausePosition) return true;
    return position >= 0 && position < KeyPositionCount && SetOneTable[static_cast<size_t>(position)].code != 0;
}

ScanBytes TranslateKey(int position, KeyAction action) {
    ScanBytes out;
    if (position == PausePosition) {
        if (action == KeyAction::Make) {
            for (uint8_t b : PauseSequence) out.bytes[out.count++] = b;
        }
        return out;
    }
    if (!KeyTranslates(position)) return out;
    const SetOneKey key = SetOneTable[static_cast<size_t>(position)];
    if (key.extended) out.bytes[out.count++] = 0xE0;
    out.bytes[out.count++] = action == KeyAction::Break ? static_cast<uint8_t>(key.code | 0x80) : key.code;
    return out;
}

int KeyPositionForCode(int code) {
    if (code <= 0 || code >= 0x80) return -1;
    for (int position = 0; position < KeyPositionCount; ++position)
        if (SetOneTable[static_cast<size_t>(position)].code == code) return position;
    return -1;
}

int KeyPositionFromName(std::string_view name) {
    if (name.empty()) return -1;
    if (SameName(name, "Pause")) return PausePosition;
    // The named keys by their lowered names, so a script's key is found in a few steps; of two
    // keys of one name the first in the table above wins.
    struct Named {
        std::string lowered;
        int position;
    };
    static const std::vector<Named> byName = [] {
        std::vector<Named> named;
        for (const Mapping& m : Mappings)
            if (!m.name.empty()) named.push_back({Lowered(m.name), m.position});
        std::stable_sort(named.begin(), named.end(),
                         [](const Named& a, const Named& b) { return a.lowered < b.lowered; });
        return named;
    }();
    // No key's name comes near this length.
    char buffer[64];
    if (name.size() > sizeof buffer) return -1;
    for (size_t i = 0; i < name.size(); ++i) buffer[i] = LowerLetter(name[i]);
    const std::string_view lowered(buffer, name.size());
    auto it = std::lower_bound(byName.begin(), byName.end(), lowered,
                               [](const Named& n, std::string_view key) { return n.lowered < key; });
    return it != byName.end() && it->lowered == lowered ? it->position : -1;
}

}  // namespace zulan
