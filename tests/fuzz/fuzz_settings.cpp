// "zulan.settings" on any bytes, from memory. Whatever the bytes, every known key reads a value it
// can have, a save writes back every line as it stood, and the saved file reads back to the same
// values with the values set since.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "shell/kept_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zulan;
    fuzz::SetFile(SettingsFileName, data, size);
    SettingsFile file(KeptSettingKeys());
    fuzz::Check(file.Load(fuzz::InMemory(), SettingsFileName) == SettingsFile::Loaded::Read, "the memory file did not read");
    WindowSettings read = WindowSettingsOf(file);
    fuzz::Check(read.scale >= 1 && read.scale <= 16 && (read.padPlayer == 1 || read.padPlayer == 2),
                "a value out of its range");

    // Lines as they stood: the text up to its last line end, and a last line without one.
    const std::string input = std::string(fuzz::Bytes(data, size));
    const std::string text = file.Text(KeptSettingsHeading());
    if (!input.empty()) {
        const std::string whole = input.back() == '\n' ? input : input + "\n";
        fuzz::Check(text.compare(0, whole.size(), whole) == 0, "a save changed a line it did not set");
    }

    read.fullscreen = !read.fullscreen;
    read.scale = read.scale % 16 + 1;
    KeepWindowSettings(file, read);
    fuzz::Check(file.Save(fuzz::InMemory(), SettingsFileName, KeptSettingsHeading()), "the save failed");
    SettingsFile back(KeptSettingKeys());
    back.Load(fuzz::InMemory(), SettingsFileName);
    const WindowSettings again = WindowSettingsOf(back);
    fuzz::Check(again.fullscreen == read.fullscreen && again.scale == read.scale &&
                    again.integerScale == read.integerScale && again.focusPause == read.focusPause &&
                    again.padPlayer == read.padPlayer && again.renderer == read.renderer,
                "the saved file reads back otherwise");
    return 0;
}
