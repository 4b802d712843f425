#pragma once
// Characters of the Nordic keyboard layout by key code, in three layers: plain, shifted and Alt.
// Bytes are code page 850 (0x86 is a ring-a, 0x94 an o with dots); 0 means the key types nothing.
#include <array>
#include <cstdint>

namespace zulan {

using KeyCharLayers = std::array<std::array<uint8_t, 90>, 3>;

namespace detail {

constexpr void SetKeyChars(KeyCharLayers& t, int code, uint8_t plain, uint8_t shifted, uint8_t alt) {
    t[0][code] = plain;
    t[1][code] = shifted;
    t[2][code] = alt;
}

constexpr void SetLetterRow(KeyCharLayers& t, int first, const char* letters) {
    for (int i = 0; letters[i]; ++i) {
        auto c = static_cast<uint8_t>(letters[i]);
        SetKeyChars(t, first + i, c, static_cast<uint8_t>(c - 'a' + 'A'), 0);
    }
}

constexpr KeyCharLayers BuildKeyCharTable() {
    KeyCharLayers t{};
    SetKeyChars(t, 2, '1', '!', 0);
    SetKeyChars(t, 3, '2', 0x22, 0x40);
    SetKeyChars(t, 4, '3', '#', 0x9C);
    SetKeyChars(t, 5, '4', 0xCF, '$');
    SetKeyChars(t, 6, '5', '%', 0);
    SetKeyChars(t, 7, '6', '&', 0);
    SetKeyChars(t, 8, '7', '/', '{');
    SetKeyChars(t, 9, '8', '(', '[');
    SetKeyChars(t, 10, '9', ')', ']');
    SetKeyChars(t, 11, '0', '=', '}');
    SetKeyChars(t, 12, '+', '?', 0x5C);
    SetKeyChars(t, 13, 0xEF, 0x60, 0);
    SetLetterRow(t, 16, "qwertyuiop");
    SetKeyChars(t, 26, 0x86, 0x8F, 0);
    SetKeyChars(t, 27, '^', 0, 0);
    SetLetterRow(t, 30, "asdfghjkl");
    SetKeyChars(t, 39, 0x94, 0x99, 0);
    SetKeyChars(t, 40, 0x84, 0x8E, 0);
    SetKeyChars(t, 41, 0x1B, 0xF5, 0);
    SetKeyChars(t, 43, 0x27, '*', 0);
    SetLetterRow(t, 44, "zxcvbnm");
    SetKeyChars(t, 51, ',', ';', 0);
    SetKeyChars(t, 52, '.', ':', 0);
    SetKeyChars(t, 53, '-', '_', 0);
    SetKeyChars(t, 55, '*', 0, 0);
    SetKeyChars(t, 57, ' ', ' ', 0);
    SetKeyChars(t, 78, '+', 0, 0);
    SetKeyChars(t, 86, '<', '>', 0x7C);
    return t;
}

}  // namespace detail

inline constexpr KeyCharLayers KeyCharTable = detail::BuildKeyCharTable();

}  // namespace zulan
