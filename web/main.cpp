// The game in a browser tab: the page has put zulan.dat into /data and the player's own files
// (the configuration, the high scores, the last screenshot) into /zulan, which the page keeps
// between visits; the game keeps its files there as in a directory of its own.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "files/places.h"
#include "platform/command_line.h"
#include "hosts/web/web_host.h"
#include "services/high_scores.h"
#include "shell/configuration.h"
#include "shell/kept_settings.h"
#include "shell/main_flow.h"
#include "shell/zulan.h"
#include "version.h"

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
    if (options.help) {
        std::fputs(zulan::UsageText().c_str(), stdout);
        return zulan::ExitNormal;
    }
    if (options.version) {
        std::printf("Zulan v%s %s\n", zulan::VersionText, zulan::CreditLine);
        return zulan::ExitNormal;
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
    web.keptFiles = {places.PathOf(zulan::ConfigFileName), places.PathOf(zulan::HighScoreFileName),
                     places.PathOf(zulan::SettingsFileName)};
    web.offeredFile = places.PathOf("Zulancap.bmp");
    zulan::WebHost host(web);
    zulan::MachineOptions pc;
    pc.commandLine = options.gameWords;
    pc.mouse = !options.noMouse;
    // A tab that loses the keyboard or is hidden in a round pauses it, as the window does.
    pc.pauseOnFocusLoss = !options.noFocusPause;
    zulan::Machine machine(host, pc);

    auto z = zulan::MakeZulan(machine);
    z->places = places;
    if (options.seed) z->platform.random.Seed(*options.seed);
    // Who plays each worm: the new-game screen's row as an earlier visit left it (zulan.settings,
    // as beside a window), with the address's --computer for this visit on top.
    zulan::SettingsFile settings{zulan::KeptSettingKeys()};
    const bool keepsSettings =
        settings.Load(places, zulan::SettingsFileName) != zulan::SettingsFile::Loaded::Unreadable;
    zulan::PlayerChoices players(settings, options.players);
    z->computers.SetKinds(players.AtStart());
    auto keepPlayers = [&] {
        if (keepsSettings && players.Keep(settings, z->computers.Kinds()))
            settings.Save(places, zulan::SettingsFileName, zulan::KeptSettingsHeading());
    };
    // A hidden or closing tab is this machine's closed window: the configuration and the players
    // are saved as the normal shutdown saves them, while the page still runs.
    host.SetLeaveHandler([&z, &keepPlayers] {
        if (z->shell.configurationLoaded) zulan::SaveConfiguration(*z);
        keepPlayers();
    });
    int status = zulan::RunGame(*z);
    host.SetLeaveHandler(nullptr);
    keepPlayers();
    host.Finish();
    return status;
}

}  // namespace

// The page learns how the program ended: it says so, and offers to play again.
EM_JS(void, zulan_page_ended, (int status), {
    if (Module.onZulanEnded) Module.onZulanEnded(status);
});

extern "C" {

// Two copies of zulan.hi, this tab's (`ours`, replaced by the merge) and the one the page's
// storage holds, written by another tab: 1 when `ours` took rows over.
EMSCRIPTEN_KEEPALIVE int zulan_web_merge_scores(uint8_t* ours, int oursSize, const uint8_t* theirs, int theirsSize) {
    if (oursSize != zulan::HighScoreFileBytes || theirsSize <= 0) return 0;
    zulan::HighScoreTable mine, other;
    if (!zulan::ParseHighScores(mine, ours, static_cast<size_t>(oursSize)) ||
        !zulan::ParseHighScores(other, theirs, static_cast<size_t>(theirsSize)))
        return 0;
    if (!zulan::MergeHighScores(mine, other)) return 0;
    const auto bytes = zulan::HighScoreFileImage(mine);
    std::memcpy(ours, bytes.data(), bytes.size());
    return 1;
}

}  // extern "C"

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = Run(words);
    std::fflush(stdout);
    std::fflush(stderr);
    zulan_page_ended(status);
    return status;
}
