#pragma once
// The host in a browser tab: the display page (or the text screen) drawn into a canvas through
// the live palette, keys by their place on the keyboard, the mouse over the canvas, the page's
// touch pads and the browser's game pads as pads, and a clock from the page's own. The game's
// loops keep their shape: wherever it waits for the retrace, sleeps or polls, the host hands the
// tab back to the browser for as long as the game waits (the build is made with emscripten's
// asyncify, which suspends the game there and resumes it from a timer or the browser's next
// picture). A hidden page is a PC switched off: its clock stands still and nothing runs.
// Emscripten's types stay inside the .cpp.
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/key_translation.h"
#include "platform/retrace_timeline.h"
#include "platform/shown_picture.h"

namespace zulan {

struct WebOptions {
    std::string canvas = "#canvas";  // CSS selector of the canvas the picture goes to
    bool mouse = true;
    // Files the page keeps for the next visit: each one the game has written goes to the page at
    // once, alone.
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
    uint64_t wakeUps = 0;   // times the browser handed the tab back to the game
    double busyMs = 0;      // time running, not waiting
    double presentMs = 0;   // of which drawing into the canvas
    uint64_t syncs = 0;     // saves of the kept files handed to the page
    int heldKeys = 0;       // keys down now, as the game was told
};

class WebHost final : public Host {
public:
    explicit WebHost(const WebOptions& options);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    uint64_t MonotonicNanos() override;
    TimeOfDay GetTimeOfDay() override;
    void SleepUntil(uint64_t nanos) override;
    void WaitRetrace() override;
    void FrameShown() override;
    void Poll() override;
    bool NextEvent(HostEvent& event) override;
    uint8_t LockLights() override { return 0; }
    void Show(const Screen& screen) override;

    // Runs when the page has been hidden or is being left (another tab in front, a minimised
    // window, a reload, a closed tab), at once, before the page sleeps: the place to save what the
    // program saves when its window closes.
    void SetLeaveHandler(std::function<void()> handler) { leaveHandler_ = std::move(handler); }
    // The program has ended: the last picture goes to the canvas and the kept files to the page.
    void Finish();

    const WebFigures& Figures() const { return figures_; }

    // The browser's events, queued by their handlers and taken in order when the game polls.
    struct Event {
        enum Kind : uint8_t { KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, FocusLost, Hidden, Pad } kind;
        bool down = false;     // Pad
        int16_t position = 0;  // key position, mouse button, or the pad's PadControl
        int16_t x = 0, y = 0;  // pointer on the 320 x 200 screen
        uint8_t player = 0;    // Pad
    };
    void Queue(const Event& event);

private:
    // The game's clock, which stands still while the page is hidden.
    uint64_t Now() const;
    // The page's own, which does not: for how long the game has kept the tab.
    uint64_t RealNow() const;
    // Hands the tab to the browser: until the browser's next picture (`frame`) or for `nanos`.
    void Yield(uint64_t nanos, bool frame);
    void HandleEvents();
    void KeyEvent(int position, bool down);
    void ReleaseHeldKeys();
    void Leaving(bool hidden);
    void PointerTo(int x, int y);
    void DeliverWaitingButtons();
    void Put(const HostEvent& event);
    void MaybePresent();
    void Present(uint64_t tick);
    void UpdateColourTable();
    bool CheckKeptFiles();
    void Report();

    WebOptions options_;
    std::string keptList_;  // the kept files' names, one a line
    double startMs_ = 0;
    RetraceTimeline timeline_{0};
    const Screen* screen_ = nullptr;

    // What the canvas shows, to tell when it needs a new picture.
    ShownPicture shown_;
    std::vector<uint8_t> textPixels_;
    std::vector<uint32_t> rgba_;  // the picture in the canvas's byte order (R, G, B, A)
    std::array<uint32_t, 256> colours_{};
    uint32_t coloursVersion_ = ~0u;

    uint64_t lastYieldNanos_ = 0;  // these four on the page's own clock
    uint64_t runningSince_ = 0;
    uint64_t lastProgressNanos_ = 0;
    uint64_t lastReportNanos_ = 0;
    int pollsSinceProgress_ = 0;
    bool polling_ = false;
    // Frames that wait for nothing are built on a rhythm of FramesPerRetrace a retrace, all those
    // due since the last wake-up in one go, each seeing the clock at its own moment of the rhythm:
    // the worms step at even times and the tab wakes once a picture.
    static constexpr int FramesPerRetrace = 8;
    uint64_t lastFrameSlot_ = 0;
    uint64_t frameClock_ = 0;  // the clock the game sees in such a run of frames, 0 outside one
    uint64_t lastClock_ = 0;   // the clock never goes back

    // The browser's events between two polls; a burst beyond this many is dropped, as a full
    // keyboard buffer would drop it.
    std::array<Event, 256> events_{};
    size_t eventsHead_ = 0, eventsCount_ = 0;
    // What the game is handed, in order.
    std::array<HostEvent, 512> ready_{};
    size_t readyHead_ = 0, readyCount_ = 0;

    std::array<bool, KeyPositionCount> held_{};
    // A click is held until the game has shown a whole frame with the button down, and a press
    // waits until the game has shown a whole frame with the pointer where it is: a tap brings the
    // pointer and the press at once, a touchpad's click lasts a few milliseconds.
    std::array<bool, 2> releaseWaits_{}, pressWaits_{};
    std::array<uint64_t, 2> pressFrame_{};
    uint64_t pointerFrame_ = 0;
    int16_t pointerX_ = -1, pointerY_ = -1;
    std::function<void()> leaveHandler_;
    WebFigures figures_;
};

}  // namespace zulan
