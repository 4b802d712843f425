#pragma once
// The PC over the SDL host in one object, as the window checks and the window benchmark drive
// it: the host's window and figures beside the PC's screen, keyboard and mouse.
#include <cstdio>

#include "hosts/sdl/sdl_host.h"
#include "platform/machine.h"

namespace zulan {

struct SdlHostHolder {
    explicit SdlHostHolder(const SdlOptions& options) : sdl(options) {}
    SdlHost sdl;
};

class SdlMachine : public SdlHostHolder, public Machine {
public:
    explicit SdlMachine(const SdlOptions& options, std::FILE* textEcho = nullptr, bool pauseOnFocusLoss = true)
        : SdlHostHolder(options), Machine(sdl, MachineOptions{"", textEcho, options.mouse, pauseOnFocusLoss}) {}

    using Geometry = SdlWindow::Geometry;
    Geometry GetGeometry() { return sdl.Window().GetGeometry(); }
    uint64_t Presents() const { return const_cast<SdlHost&>(sdl).Window().Presents(); }
    uint64_t FramesBuilt() const { return sdl.FramesBuilt(); }
    const std::string& RendererName() { return sdl.Window().RendererName(); }
    std::vector<int> GamepadPlayers() const { return sdl.GamepadPlayers(); }
    static constexpr int FramesPerRetrace = SdlHost::FramesPerRetrace;
};

}  // namespace zulan
