// The game in a browser tab: the page has put zulan.dat into /data and the player's own files
// (the configuration, the high scores, the last screenshot) into /zulan, which the page keeps
// between visits; the program runs there as it runs in a directory of its own.
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "game/movement.h"
#include "gfx/resource.h"
#include "platform/command_line.h"
#include "hosts/web/web_machine.h"
#include "services/high_scores.h"
#include "shell/configuration.h"
#include "shell/main_flow.h"
#include "shell/zulan.h"
#include "version.h"

namespace {

constexpr const char* SaveDirectory = "/zulan";
constexpr const char* DataDirectory = "/data";

// The game whose keys the on-screen pads and the game pads press, once it is made.
zulan::Zulan* PadGame = nullptr;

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
    if (::chdir(SaveDirectory) != 0) std::fprintf(stderr, "zulan: no directory %s; files stay in memory\n", SaveDirectory);
    zulan::SetArchiveFallbackDirectory(DataDirectory);

    zulan::WebOptions web;
    web.mouse = !options.noMouse;
    web.pauseOnFocusLoss = !options.noFocusPause;
    web.commandLine = options.gameWords;
    web.keptFiles = {zulan::ConfigFileName, zulan::HighScoreFileName};
    web.offeredFile = "Zulancap.bmp";
    web.playerKey = [](int player, int direction) -> int {
        return PadGame ? PadGame->game.settings.keys[zulan::ControlKeysPerWorm * player + direction] : 0;
    };
    zulan::WebMachine machine(web);

    auto z = zulan::MakeZulan(machine);
    PadGame = z.get();
    if (options.seed) z->platform.random.Seed(*options.seed);
    // A hidden or closing tab is this machine's closed window: the configuration is saved as the
    // normal shutdown saves it, while the page still runs.
    machine.SetLeaveHandler([&z] {
        if (z->shell.configurationLoaded) zulan::SaveConfiguration(*z);
    });
    int status = zulan::ExitNormal;
    try {
        zulan::Main(*z);
    } catch (const zulan::ProgramExit& exit) {
        status = exit.status;
    } catch (const zulan::QuitRequest&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zulan: %s\n", e.what());
        status = zulan::ExitFailure;
    }
    machine.SetLeaveHandler(nullptr);
    machine.Finish();
    PadGame = nullptr;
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
