// The game in a browser tab: the page has put zulan.dat into /data and the player's own files
// (the configuration, the high scores, the last screenshot) into /zulan, which the browser keeps
// between visits; the game keeps its files there as in a directory of its own.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "files/places.h"
#include "platform/command_line.h"
#include "hosts/web/web_host.h"
#include "services/high_scores.h"
#include "shell/configuration.h"
#include "shell/main_flow.h"
#include "shell/zulan.h"

namespace {

constexpr const char* SaveDirectory = "/zulan";
constexpr const char* DataDirectory = "/data";

int Run(const std::vector<std::string>& words) {
    zulan::CommandLineOptions options;
    std::string error;
    if (!zulan::ParseCommandLine(words, options, error)) {
        std::fprintf(stderr, "zulan: %s\n", error.c_str());
        return zulan::ExitBadCommandLine;
    }
    zulan::Places places;
    places.archiveDirectory = DataDirectory;
    std::error_code missing;
    if (std::filesystem::is_directory(SaveDirectory, missing))
        places.playerDirectory = SaveDirectory;
    else
        std::fprintf(stderr, "zulan: no directory %s; files stay in memory\n", SaveDirectory);

    zulan::WebOptions web;
    web.mouse = !options.noMouse;
    web.keptFiles = {places.PathOf(zulan::ConfigFileName), places.PathOf(zulan::HighScoreFileName)};
    web.offeredFile = places.PathOf("Zulancap.bmp");
    zulan::WebHost host(web);
    zulan::MachineOptions pc;
    pc.commandLine = options.gameWords;
    pc.mouse = !options.noMouse;
    // A tab that loses the keyboard lets go of the keys; the round goes on.
    pc.pauseOnFocusLoss = false;
    zulan::Machine machine(host, pc);

    auto z = zulan::MakeZulan(machine);
    z->places = places;
    if (options.seed) z->platform.random.Seed(*options.seed);
    // A hidden tab may be a tab about to close, this machine's closed window: the configuration
    // is saved as the normal shutdown saves it, while the page still runs.
    host.SetLeaveHandler([&z] {
        if (z->shell.configurationLoaded) zulan::SaveConfiguration(*z);
    });
    int status = zulan::RunGame(*z);
    host.SetLeaveHandler(nullptr);
    host.Finish();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = Run(words);
    std::printf("zulan: the program ended with status %d\n", status);
    return status;
}
