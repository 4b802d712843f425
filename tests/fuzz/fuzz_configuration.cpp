// "zulan.cfg" on any bytes, from memory. A whole configuration (the header and 69 bytes) loads and
// gives back its bytes when saved; anything else leaves the defaults, written over the file at
// once: the memory file then holds exactly the defaults.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "shell/configuration.h"
#include "shell/zulan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zulan;
    // One game for the whole run: loading or the defaults set every field the file holds, and
    // the language, which the defaults keep, is set here.
    static fuzz::FuzzMachine machine;
    static std::unique_ptr<Zulan> z = MakeZulan(machine);
    z->places = fuzz::InMemory();
    z->game.settings.language = 3;

    const bool whole = size >= ConfigFileBytes && std::memcmp(data, ConfigHeader, ConfigHeaderBytes) == 0;

    // The bytes as read: taken whole or not at all.
    const auto before = ConfigurationBytes(*z);
    const bool parsed = ParseConfiguration(*z, data, size);
    fuzz::Check(parsed == whole, "a configuration taken that is not whole, or refused that is");
    const auto after = ConfigurationBytes(*z);
    if (parsed)
        fuzz::Check(std::memcmp(after.data(), data, ConfigFileBytes) == 0, "a loaded configuration saves changed");
    else
        fuzz::Check(after == before, "a refused configuration changed the settings");

    // The file routine on the same bytes.
    fuzz::SetFile(ConfigFileName, data, size);
    z->game.settings.language = 3;
    fuzz::Check(LoadConfiguration(*z) == whole, "the load does not say whether the file was taken");
    const auto* file = fuzz::Files().Find(ConfigFileName);
    const auto now = ConfigurationBytes(*z);
    if (whole) {
        fuzz::Check(std::memcmp(now.data(), data, ConfigFileBytes) == 0, "the file's configuration was not taken");
        fuzz::Check(file->size() == size, "a good file was written over");
    } else {
        fuzz::Check(file->size() == ConfigFileBytes && std::memcmp(file->data(), now.data(), ConfigFileBytes) == 0,
                    "the defaults were not written out");
        SetDefaultConfiguration(*z);
        fuzz::Check(ConfigurationBytes(*z) == now, "what was written is not the defaults");
        fuzz::Check(now[7 + 16] == 3, "the defaults lost the language");
    }
    return 0;
}
