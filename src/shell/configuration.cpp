#include "shell/configuration.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gfx/page.h"
#include "files/archive.h"
#include "platform/game_error.h"
#include "files/safe_file.h"
#include "shell/zulan.h"

namespace zulan {

namespace {

constexpr std::array<int16_t, 7> DefaultReserved = {7, 2, 8, 7, 3, 64, 50};
constexpr uint16_t DefaultOptions = 6;  // the menu ripple and the intro
constexpr std::array<const char*, 2> DefaultNames = {"Player 1", "Player 2"};
constexpr std::array<int16_t, 2> DefaultColours = {4, 11};  // blue and pink

// Offsets in the file.
constexpr int SettingsAt = ConfigHeaderBytes;
constexpr int PlayerAt = SettingsAt + SettingsBlockBytes;
constexpr int PlayerBytes = 10;  // 8 bytes of name, a colour word

void PutWord(uint8_t* p, int16_t v) { WriteWord(p, static_cast<uint16_t>(v)); }
int16_t GetWord(const uint8_t* p) { return static_cast<int16_t>(ReadWord(p)); }

// Reads the start of the file; false when it is not a whole configuration. A file that exists but
// cannot be read is a failure of the run, which the error trap ends; the file is named here, as
// the trap knows only its number.
bool ReadConfigurationFile(Zulan& z) {
    ResourceFile file;
    int error = 0;
    std::array<uint8_t, ConfigFileBytes> bytes{};
    size_t got = 0;
    if (file.Open(z.places, ConfigFileName, &error)) {
        got = file.ReadAt(1, bytes.data(), bytes.size());
        if (file.ReadFailed()) error = EIO;
    }
    if (error != 0) {
        std::fprintf(stderr, "zulan: cannot read %s: %s\n", ConfigFileName, FileErrorText(error).c_str());
        throw GameError{ErrorCode::FileError};
    }
    return ParseConfiguration(z, bytes.data(), got);
}

bool SaveConfigurationFile(const Zulan& z) {
    auto bytes = ConfigurationBytes(z);
    return SaveFile(z.places, ConfigFileName, bytes.data(), bytes.size());
}

}  // namespace

void SetDefaultConfiguration(Zulan& z) {
    GameSettings& s = z.game.settings;
    s.reserved = DefaultReserved;
    s.options = DefaultOptions;
    s.keys = DefaultKeys;
    for (int q = 0; q < 2; ++q) {
        std::memcpy(z.game.players[q].name.data(), DefaultNames[q], 8);
        z.game.players[q].colour = DefaultColours[q];
    }
}

std::array<uint8_t, ConfigFileBytes> ConfigurationBytes(const Zulan& z) {
    std::array<uint8_t, ConfigFileBytes> bytes{};
    std::memcpy(bytes.data(), ConfigHeader, ConfigHeaderBytes);
    const GameSettings& s = z.game.settings;
    uint8_t* p = bytes.data() + SettingsAt;
    for (int i = 0; i < 7; ++i) PutWord(p + 2 * i, s.reserved[i]);
    PutWord(p + 14, static_cast<int16_t>(s.options));
    PutWord(p + 16, s.language);
    for (int i = 0; i < 12; ++i) PutWord(p + 18 + 2 * i, s.keys[i]);
    for (int q = 0; q < 2; ++q) {
        uint8_t* player = bytes.data() + PlayerAt + PlayerBytes * q;
        std::memcpy(player, z.game.players[q].name.data(), 8);
        PutWord(player + 8, z.game.players[q].colour);
    }
    return bytes;
}

void ApplyConfigurationBytes(Zulan& z, const std::array<uint8_t, ConfigFileBytes>& bytes) {
    GameSettings& s = z.game.settings;
    const uint8_t* p = bytes.data() + SettingsAt;
    for (int i = 0; i < 7; ++i) s.reserved[i] = GetWord(p + 2 * i);
    s.options = ReadWord(p + 14);
    s.language = GetWord(p + 16);
    for (int i = 0; i < 12; ++i) s.keys[i] = GetWord(p + 18 + 2 * i);
    for (int q = 0; q < 2; ++q) {
        const uint8_t* player = bytes.data() + PlayerAt + PlayerBytes * q;
        std::memcpy(z.game.players[q].name.data(), player, 8);
        z.game.players[q].colour = GetWord(player + 8);
    }
}

bool ParseConfiguration(Zulan& z, const uint8_t* data, size_t size) {
    if (size < ConfigFileBytes || std::memcmp(data, ConfigHeader, ConfigHeaderBytes) != 0) return false;
    std::array<uint8_t, ConfigFileBytes> bytes;
    std::memcpy(bytes.data(), data, bytes.size());
    ApplyConfigurationBytes(z, bytes);
    return true;
}

bool LoadConfiguration(Zulan& z) {
    if (FileExists(z.places, ConfigFileName) && ReadConfigurationFile(z)) return true;
    // No file, or one that is not ours: the defaults, written out at once (the save replaces a
    // bad file whole). Where they cannot be written the game still goes on; the save has said why.
    SetDefaultConfiguration(z);
    SaveConfigurationFile(z);
    return false;
}

// A save always writes what is in memory, even when the file vanished meanwhile, so the players'
// changes of this run are never swapped for the defaults.
bool SaveConfiguration(Zulan& z) { return SaveConfigurationFile(z); }

}  // namespace zulan
