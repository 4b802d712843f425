#pragma once
// The real SDL window with a look at each frame the game shows, for the programs that drive the
// game from its frames; the window itself knows nothing of them.
#include <functional>
#include <utility>

#include "hosts/sdl/sdl_machine.h"

namespace zulan::windowdriving {

class WatchedWindow final : public SdlMachine {
public:
    WatchedWindow(const SdlOptions& options, std::function<void()> onFrame)
        : SdlMachine(options), onFrame_(std::move(onFrame)) {}

    void FrameShown() override {
        SdlMachine::FrameShown();
        onFrame_();
    }

private:
    std::function<void()> onFrame_;
};

}  // namespace zulan::windowdriving
