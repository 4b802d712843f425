#pragma once
// The host in a browser tab: the display page (or the text screen) drawn into a canvas through
// the live palette, keys by their place on the keyboard, the mouse over the canvas, and a clock
// from the page's own. The game's loops keep their shape: wherever it waits for the retrace,
// sleeps or polls, the host hands the tab back to the browser for a moment
// (the build is made with emscripten's asyncify, which suspends the game there and resumes it).
// Emscripten's types stay inside the .cpp.
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/key_translation.h"
#include "platform/pacing.h"
#include "platform/shown_picture.h"

namespace zulan {

struct WebOptions {
    std::string canvas = "#canvas";  // CSS selector of the canvas the picture goes to
    bool mouse = true;
    // Files in the current directory kept in the browser's storage: whenever one of them has
    // been written, the storage is brought up to date.
    std::vector<std::string> keptFiles;
    // A file the player may want to take away (the screenshot): the page offers it for download
    // whenever it has been written.
    std::string offeredFile;
};

// What the page shows under the canvas and the browser test reads: counts since the start, and
// the time the game spent working (everything but its waits) and drawing into the canvas.
struct WebFigures {
    uint64_t frames = 0;    // frames the game has shown
    uint64_t presents = 0;  // pictures drawn into the canvas
    double busyMs = 0;      // time running, not waiting
    double presentMs = 0;   // of which drawing into the canvas
    uint64_t syncs = 0;     // times the kept files were sent to storage
    int heldKeys = 0;       // keys down now, as the game was told
};

class WebHost final : public Host, private Pacing::Hooks {
public:
    explicit WebHost(const WebOptions& options);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    uint64_t MonotonicNanos() override { return Now(); }
    TimeOfDay GetTimeOfDay() override;
    void SleepUntil(uint64_t nanos) override { pacing_.SleepUntil(nanos); }
    void WaitRetrace() override { pacing_.WaitRetrace(); }
    void FrameShown() override;
    void Poll() override { pacing_.Poll(); }
    bool NextEvent(HostEvent& event) override;
    uint8_t LockLights() override { return 0; }
    void Show(const Screen& screen) override;

    // Runs when the page has been hidden (another tab in front, a minimised window, and the
    // first step of closing the tab), at the program's next wait or poll: the place to save what
    // the program saves when its window closes. A tab that is closed outright may be gone before.
    void SetLeaveHandler(std::function<void()> handler) { leaveHandler_ = std::move(handler); }
    // The program has ended: the last picture goes to the canvas and the kept files to storage.
    void Finish();

    const WebFigures& Figures() const { return figures_; }

    // The browser's events, queued by their handlers and taken in order when the game pumps.
    struct Event {
        enum Kind : uint8_t { KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, FocusLost, Hidden } kind;
        int16_t position = 0;  // key position, or mouse button
        int16_t x = 0, y = 0;  // pointer on the 320 x 200 screen
    };
    void Queue(const Event& event);

private:
    // Pacing::Hooks: the browser's clock; a nap hands the tab back to the browser for that long;
    // on waking the queued events are taken and the canvas brought up to date.
    uint64_t Now() override;
    void Nap(uint64_t nanos) override;
    void Service() override;

    void HandleEvents();
    void KeyEvent(int position, bool down);
    void ReleaseHeldKeys();
    void Put(const HostEvent& event);
    void MaybePresent();
    void Present(uint64_t tick);
    void UpdateColourTable();
    bool CheckKeptFiles(bool force);
    void Report();

    WebOptions options_;
    std::string keptList_;  // the kept files' names, one a line
    double startMs_ = 0;
    Pacing pacing_;
    const Screen* screen_ = nullptr;

    // What the canvas shows, to tell when it needs a new picture.
    ShownPicture shown_;
    std::vector<uint8_t> textPixels_;
    std::vector<uint32_t> rgba_;  // the picture in the canvas's byte order (R, G, B, A)
    std::array<uint32_t, 256> colours_{};
    uint32_t coloursVersion_ = ~0u;
    uint64_t lastFilesTick_ = ~0ull;

    uint64_t runningSince_ = 0;
    uint64_t lastReportNanos_ = 0;

    // The browser's events between two pumps; a burst beyond this many is dropped, as a full
    // keyboard buffer would drop it.
    std::array<Event, 256> events_{};
    size_t eventsHead_ = 0, eventsCount_ = 0;
    // What the game is handed, in order.
    std::array<HostEvent, 512> ready_{};
    size_t readyHead_ = 0, readyCount_ = 0;

    std::array<bool, KeyPositionCount> held_{};
    std::function<void()> leaveHandler_;
    WebFigures figures_;
};

}  // namespace zulan
