// Command line -> machine -> the game.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/resource.h"
#include "platform/command_line.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/script.h"
#include "shell/main_flow.h"
#include "shell/zulan.h"
#include "version.h"
#if ZULAN_HAVE_SDL
#include "platform/sdl/sdl_machine.h"
#endif

namespace {

// The archive is looked for beside the executable when it is not in the current directory.
std::string ExecutableDirectory(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) self = std::filesystem::absolute(argv0 ? argv0 : "", error);
    return self.parent_path().string();
}

std::unique_ptr<zulan::MachineBase> MakeMachine(const zulan::CommandLineOptions& options) {
    if (options.headless) {
        zulan::HeadlessOptions headless;
        if (!options.script.empty()) {
            std::string error;
            if (!zulan::LoadScript(options.script, headless.script, error)) {
                std::fprintf(stderr, "zulan: %s\n", error.c_str());
                throw zulan::ProgramExit{zulan::ExitBadCommandLine};
            }
        }
        headless.maxMs = options.maxMs;
        headless.mouse = options.mouse;
        headless.commandLine = options.gameWords;
        return std::make_unique<zulan::HeadlessMachine>(std::move(headless));
    }
#if ZULAN_HAVE_SDL
    zulan::SdlOptions sdl;
    sdl.scale = options.scale;
    sdl.fullscreen = options.fullscreen;
    sdl.mouse = !options.noMouse;
    sdl.commandLine = options.gameWords;
    return std::make_unique<zulan::SdlMachine>(sdl);
#else
    std::fprintf(stderr, "zulan: this build has no window; run it with --headless\n");
    throw zulan::ProgramExit{zulan::ExitBadCommandLine};
#endif
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    zulan::CommandLineOptions options;
    std::string error;
    if (!zulan::ParseCommandLine(words, options, error)) {
        std::fprintf(stderr, "zulan: %s\n%s", error.c_str(), zulan::UsageText().c_str());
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
    zulan::SetArchiveFallbackDirectory(ExecutableDirectory(argc > 0 ? argv[0] : nullptr));

    std::unique_ptr<zulan::MachineBase> machine;
    try {
        machine = MakeMachine(options);
    } catch (const zulan::ProgramExit& exit) {
        return exit.status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zulan: %s\n", e.what());
        return zulan::ExitFailure;
    }

    auto z = zulan::MakeZulan(*machine);
    if (options.seed) z->platform.random.Seed(*options.seed);
    try {
        zulan::Main(*z);
    } catch (const zulan::ProgramExit& exit) {
        return exit.status;
    } catch (const zulan::QuitRequest&) {
        // Main turns a closed window into the normal shutdown; one arriving here found nothing to save.
        return zulan::ExitNormal;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zulan: %s\n", e.what());
        return zulan::ExitFailure;
    }
    return zulan::ExitNormal;
}
