// The whole start-up on any archive, with a mouse and a good configuration, all in memory. It
// either comes through (the game's mode, every slot filled, the greeting posted), or ends with
// status 1 on a line that names what is wrong, or reaches the error trap with an index failure
// after such a line. Nothing else may happen, and nothing may be read or written outside its
// buffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "shell/configuration.h"
#include "platform/game_error.h"
#include "shell/main_flow.h"
#include "shell/start_up.h"
#include "shell/zulan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zulan;
    static const std::string configuration = [] {
        fuzz::FuzzMachine machine;
        auto z = MakeZulan(machine);
        z->places = fuzz::InMemory();
        SetDefaultConfiguration(*z);
        auto bytes = ConfigurationBytes(*z);
        return std::string(bytes.begin(), bytes.end());
    }();
    fuzz::SetFile(ConfigFileName, configuration);
    fuzz::SetFile("zulan.dat", data, size);

    fuzz::FuzzMachine machine(true);
    machine.holdKey = true;  // the log's wait ends at once
    auto z = MakeZulan(machine);
    z->places = fuzz::InMemory();
    try {
        StartUp(*z);
    } catch (const ProgramExit& e) {
        fuzz::Check(e.status == ExitFailure, "start-up ended with another status");
        fuzz::Check(fuzz::EndsOnAFault(machine.lastLine),
                    "start-up ended without the line that names the fault");
        fuzz::Check(machine.VideoMode() == TextMode, "start-up ended outside the text mode");
        fuzz::Check(fuzz::Files().Find(ConfigFileName)->size() == ConfigFileBytes, "the configuration was spoilt");
        return 0;
    } catch (const GameError& e) {
        fuzz::Check(e.code == ErrorCode::IndexOutOfRange, "start-up failed with another error");
        fuzz::Check(machine.lastLine.rfind("zulan.dat: ZULNLNG.", 0) == 0, "an index failure without its line");
        return 0;
    }
    fuzz::Check(machine.VideoMode() == GraphicsMode, "start-up came through outside the game's mode");
    fuzz::Check(z->shell.configurationLoaded, "start-up came through without the configuration");
    fuzz::Check(!z->services.messages.slots[z->services.messages.lastSlot].text.empty(), "no greeting");
    fuzz::Check(z->gfx.font.height > 0, "no font");
    return 0;
}
