#pragma once
// "zulan.cfg": the players' names and colours, the twelve control keys, the language and the
// option switches, kept between runs.
#include <array>
#include <cstdint>

namespace zulan {

struct Zulan;

constexpr const char* ConfigFileName = "zulan.cfg";
constexpr const char* ConfigHeader = "zulncfg";
constexpr int ConfigHeaderBytes = 7;
constexpr int SettingsBlockBytes = 42;
constexpr int ConfigFileBytes = 69;

// Reads "zulan.cfg". When there is no file, or one that is not a whole configuration, sets the
// defaults, writes them out at once and returns false.
bool LoadConfiguration(Zulan& z);
// Writes the configuration in memory.
void SaveConfiguration(Zulan& z);

// The defaults of a first run; `language` keeps its value.
void SetDefaultConfiguration(Zulan& z);
// The 69 bytes of the file for the configuration in memory, and back.
std::array<uint8_t, ConfigFileBytes> ConfigurationBytes(const Zulan& z);
void ApplyConfigurationBytes(Zulan& z, const std::array<uint8_t, ConfigFileBytes>& bytes);

}  // namespace zulan
