#pragma once
// The host of the desktop game: SDL's clock and events (the keyboard by its keys' places, the
// pointer, game pads, the window closed or left) and the waits, with the picture in an SDL
// window (sdl_window.h). SDL's own types stay inside the .cpp files, so including this header
// brings no SDL header along.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "hosts/sdl/sdl_window.h"
#include "platform/host.h"
#include "platform/pacing.h"

union SDL_Event;

namespace zulan {

class Gamepads;

struct SdlOptions : SdlWindowOptions {
    bool mouse = true;
    bool gamepads = true;
    int firstPadPlayer = 0;  // the player (0 or 1) the first pad steers; the second pad the other
    // Tests and benchmarks: called each time the game has shown a frame.
    std::function<void()> frameShown;
};

class SdlHost final : public Host, private Pacing::Hooks {
public:
    // Opens the window; throws std::runtime_error when SDL cannot.
    explicit SdlHost(const SdlOptions& options);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    uint64_t MonotonicNanos() override { return Now(); }
    TimeOfDay GetTimeOfDay() override;
    void SleepUntil(uint64_t nanos) override { pacing_.SleepUntil(nanos); }
    void WaitRetrace() override { pacing_.WaitRetrace(); }
    void FrameShown() override;
    void Poll() override { pacing_.Poll(); }
    bool NextEvent(HostEvent& event) override;
    uint8_t LockLights() override;
    void Show(const Screen& screen) override;

    SdlWindow& Window() { return window_; }
    uint64_t FramesBuilt() const { return pacing_.FramesBuilt(); }
    // The player each open game pad steers, in the order the pads came.
    std::vector<int> GamepadPlayers() const;

    static constexpr int FramesPerRetrace = 8;

private:
    // Pacing::Hooks
    uint64_t Now() override;
    void Nap(uint64_t nanos) override;
    void Service() override;

    void HandleEvent(const SDL_Event& event);
    void Key(int scancode, bool down, bool repeat, uint16_t modifiers);
    void Pointer(int windowX, int windowY);
    void Queue(const HostEvent& event) { events_.push_back(event); }

    SdlOptions options_;
    SdlWindow window_;
    Pacing pacing_;
    std::chrono::steady_clock::time_point start_;
    uint64_t lastEventsNanos_ = 0;
    uint64_t lastToggleNanos_ = 0;
    bool closed_ = false;
    // Keys that belong to the window (Alt+Enter's Enter), kept from the game until they go up.
    std::array<bool, 512> swallowed_{};
    std::deque<HostEvent> events_;
    std::unique_ptr<Gamepads> pads_;
};

}  // namespace zulan
