#pragma once
// The PC over the SDL host in one object, as the window checks and the window benchmarks drive
// it: the host's window and figures beside the PC's screen, keyboard and mouse, and when asked a
// look at each frame the game shows (the window itself knows nothing of it).
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "platform/forwarding_host.h"
#include "platform/machine.h"

namespace zulan {

// A host around another that calls `onFrame` after each frame the game shows.
class WatchedHost final : public ForwardingHost {
public:
    WatchedHost(Host& inner, std::function<void()> onFrame) : ForwardingHost(inner), onFrame_(std::move(onFrame)) {}

    void FrameShown() override {
        inner_.FrameShown();
        if (onFrame_) onFrame_();
    }

private:
    std::function<void()> onFrame_;
};

struct SdlHostHolder {
    SdlHostHolder(const SdlOptions& options, std::function<void()> onFrame)
        : sdl(options), watched(sdl, std::move(onFrame)) {}
    SdlHost sdl;
    WatchedHost watched;
};

class SdlMachine : public SdlHostHolder, public Machine {
public:
    explicit SdlMachine(const SdlOptions& options, std::function<void()> onFrame = {}, bool pauseOnFocusLoss = true,
                        std::string commandLine = {})
        : SdlHostHolder(options, std::move(onFrame)),
          Machine(watched, MachineOptions{std::move(commandLine), nullptr, options.mouse, pauseOnFocusLoss}) {}

    using Geometry = SdlHost::Geometry;
    Geometry GetGeometry() { return sdl.GetGeometry(); }
    uint64_t Presents() const { return sdl.Presents(); }
    uint64_t FramesBuilt() const { return sdl.FramesBuilt(); }
    const std::string& RendererName() const { return sdl.RendererName(); }
    std::vector<int> GamepadPlayers() const { return sdl.GamepadPlayers(); }
    static constexpr int FramesPerRetrace = SdlHost::FramesPerRetrace;
};

}  // namespace zulan
