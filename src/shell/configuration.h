#pragma once
// "zulan.cfg": the players' names and colours, the twelve control keys, the language and the
// option switches, kept between runs.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zulan {

struct Zulan;

constexpr const char* ConfigFileName = "zulan.cfg";
constexpr const char* ConfigHeader = "zulncfg";
constexpr int ConfigHeaderBytes = 7;
constexpr int SettingsBlockBytes = 42;
constexpr int ConfigFileBytes = 69;

// Reads "zulan.cfg". When there is no file, or one that is not a whole configuration, sets the
// defaults, writes them out at once and returns false. A file that exists but cannot be read is
// named on standard error and ends the run through the error trap.
bool LoadConfiguration(Zulan& z);
// Writes the configuration in memory; false when it could not be written (standard error says
// why).
bool SaveConfiguration(Zulan& z);

// The defaults of a first run; `language` keeps its value.
void SetDefaultConfiguration(Zulan& z);
// The 69 bytes of the file for the configuration in memory, and back.
std::array<uint8_t, ConfigFileBytes> ConfigurationBytes(const Zulan& z);
void ApplyConfigurationBytes(Zulan& z, const std::array<uint8_t, ConfigFileBytes>& bytes);
// The start of a file as read: a whole configuration (the header and at least 69 bytes; any
// more are not looked at) is taken into memory and gives true; anything else changes nothing.
bool ParseConfiguration(Zulan& z, const uint8_t* data, size_t size);

}  // namespace zulan
