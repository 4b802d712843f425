// The game in its window with the window benchmark's counters (bench/window_figures.sh): the same
// command line and the same run as the program's own, and ten times a second a line in the file
// named by ZULAN_WINDOW_STATS with the frames the game built and the pictures that reached the
// window, written whole (a new file renamed over the old) so a reader never sees half a line.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "platform/forwarding_host.h"
#include "platform/machine.h"
#include "platform/command_line.h"
#include "shell/kept_settings.h"
#include "shell/main_flow.h"
#include "shell/zulan.h"

namespace {

using namespace zulan;

constexpr uint64_t StatsEveryNanos = 100000000;

// The window's host with the counters written beside it.
struct SdlHostHolder {
    explicit SdlHostHolder(const SdlOptions& options) : sdl_(options) {}
    SdlHost sdl_;
};

class CountedWindow final : private SdlHostHolder, public ForwardingHost {
public:
    CountedWindow(const SdlOptions& options, std::string path)
        : SdlHostHolder(options), ForwardingHost(sdl_), path_(std::move(path)), temporary_(path_ + ".new") {}

    void WaitRetrace() override {
        sdl_.WaitRetrace();
        MaybeWrite();
    }
    void FrameShown() override {
        sdl_.FrameShown();
        MaybeWrite();
    }
    void Poll() override {
        MaybeWrite();
        sdl_.Poll();
    }

private:
    void MaybeWrite() {
        uint64_t now = sdl_.MonotonicNanos();
        if (now < next_) return;
        next_ = now + StatsEveryNanos;
        if (std::FILE* f = std::fopen(temporary_.c_str(), "w")) {
            std::fprintf(f, "ms=%llu frames=%llu presents=%llu renderer=%s\n",
                         static_cast<unsigned long long>(now / 1000000),
                         static_cast<unsigned long long>(sdl_.FramesBuilt()),
                         static_cast<unsigned long long>(sdl_.Presents()), sdl_.RendererName().c_str());
            std::fclose(f);
            std::rename(temporary_.c_str(), path_.c_str());
        }
    }

    std::string path_, temporary_;
    uint64_t next_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLineOptions options;
    std::string error;
    const char* stats = std::getenv("ZULAN_WINDOW_STATS");
    if (!ParseCommandLine(words, options, error) || !stats || !*stats) {
        std::fprintf(stderr, "zulan_window_stats: %s\nusage: ZULAN_WINDOW_STATS=FILE zulan_window_stats [zulan's options]\n",
                     error.empty() ? "ZULAN_WINDOW_STATS names no file" : error.c_str());
        return ExitBadCommandLine;
    }
    try {
        // The window as the command line gives it; the player's kept settings play no part here.
        const WindowSettings settings = WindowSettingsForRun({}, options);
        CountedWindow window(WindowOptions(options, settings), stats);
        MachineOptions pc;
        pc.commandLine = options.gameWords;
        pc.mouse = !options.noMouse;
        pc.pauseOnFocusLoss = settings.focusPause;
        Machine machine(window, pc);
        auto z = MakeZulan(machine);
        // zulan.dat beside this program, as the game finds it beside itself in the build directory.
        std::error_code ignored;
        z->places.archiveDirectory = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().string();
        return RunGame(*z);
    } catch (const std::exception& e) {
        // The window could not be opened.
        std::fprintf(stderr, "zulan_window_stats: %s\n", e.what());
        return ExitFailure;
    }
}
