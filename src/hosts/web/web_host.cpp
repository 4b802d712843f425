#include "hosts/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "hosts/web/key_codes.h"
#include "platform/pad_input.h"
#include "platform/screen.h"
#include "platform/text_glyphs.h"

namespace zulan {

namespace {

constexpr uint64_t Millisecond = 1000000;
// The game never keeps the tab to itself longer than this: a loop that neither waits nor shows
// frames (a key poll) gives the browser its turn after this long.
constexpr uint64_t LongestRunNanos = 8 * Millisecond;
// A loop that only polls, with no wait and no frame for this long and this many polls, sleeps
// until the browser's next picture instead of spinning a core, and from then on at every poll.
constexpr int BusyPolls = 256;
constexpr uint64_t BusyAfterNanos = 4 * Millisecond;
// After a long stall (a slow machine, a debugger) the frames that waited for nothing are not made
// up one by one beyond this many retraces' worth.
constexpr uint64_t CatchUpRetraces = 7;
// A long sleep in the text mode still wakes this often, for the cursor's blink.
constexpr uint64_t TextWakeNanos = 50 * Millisecond;
// A timer that fires this close to its moment has reached it.
constexpr uint64_t TimerSlackNanos = Millisecond;
// The figures under the canvas are brought up to date twice a second.
constexpr uint64_t ReportEveryNanos = 500 * Millisecond;
// The page's buttons press these keys (USB HID usages): Enter, Esc, Pause.
constexpr int EnterPosition = 40, EscapePosition = 41, PausePosition = 72;

WebHost* current = nullptr;

}  // namespace

}  // namespace zulan

// The page's side of the host: its clock, which stands still while the page is hidden, and
// the game's sleeps, each ended by a timer, by the browser's next picture, or at once by a change
// of the page (hidden, shown, the keyboard lost, the page left). A hidden page schedules nothing:
// the page being shown again wakes the game.
EM_JS(void, zulan_web_start, (), {
    var p = Module.zulanPage = {
        hiddenMs : 0,
        hiddenSince : document.hidden ? performance.now() : -1,
        wake : null,
        timer : 0,
        frame : 0,
        scheduled : 0,
        wakeUps : 0
    };
    p.now = function() {
        var t = p.hiddenSince >= 0 ? p.hiddenSince : performance.now();
        return t - p.hiddenMs;
    };
    p.wakeNow = function() {
        var w = p.wake;
        if (!w) return;
        p.wake = null;
        if (p.timer) clearTimeout(p.timer);
        if (p.frame) cancelAnimationFrame(p.frame);
        p.timer = p.frame = 0;
        p.wakeUps++;
        if (Module.zulanBeforeWake) Module.zulanBeforeWake();
        w();
    };
    // A finger came down: a wait on a timer goes on by the browser's pictures (see the yield).
    p.byFrames = function() {
        if (!p.wake || !p.timer) return;
        clearTimeout(p.timer);
        p.timer = 0;
        p.frame = requestAnimationFrame(p.wakeNow);
    };
    // 1: the keyboard went elsewhere; 2: the page is hidden; 3: the page is being left.
    var changed = function(kind) {
        Module._zulan_web_page_event(kind);
        p.wakeNow();
    };
    document.addEventListener("visibilitychange", function() {
        if (document.hidden) {
            if (p.hiddenSince < 0) p.hiddenSince = performance.now();
            changed(2);
        } else {
            if (p.hiddenSince >= 0) p.hiddenMs += performance.now() - p.hiddenSince;
            p.hiddenSince = -1;
            p.wakeNow();
        }
    });
    window.addEventListener("blur", function() { changed(1); });
    window.addEventListener("pagehide", function() { changed(3); });
});

EM_JS(double, zulan_web_now, (), { return Module.zulanPage.now(); });
// The page's own clock, which runs on while the page is hidden: how long the game has had the tab.
EM_JS(double, zulan_web_real_now, (), { return performance.now(); });

EM_JS(void, zulan_web_yield, (double ms, int frame), {
    Asyncify.handleSleep(function(wakeUp) {
        var p = Module.zulanPage;
        p.wake = wakeUp;
        if (document.hidden) return;
        p.scheduled++;
        // While a finger is on the screen the browser holds timers back (it keeps the page free
        // for the touch): the browser's pictures go on, and wake the game instead.
        if (frame || Module.zulanTouches > 0)
            p.frame = requestAnimationFrame(p.wakeNow);
        else
            p.timer = setTimeout(p.wakeNow, Math.ceil(ms));
    });
});

// Puts w x h pixels (R, G, B, A bytes at `pixels`) into the canvas, which takes that size.
EM_JS(void, zulan_web_draw, (const char* selector, const void* pixels, int w, int h), {
    var c = Module.zulanCanvas;
    if (!c) {
        var element = document.querySelector(UTF8ToString(selector));
        if (!element) return;
        c = Module.zulanCanvas = {element : element, context : element.getContext("2d", {alpha : false}), images : {}};
    }
    if (c.element.width != w || c.element.height != h) {
        c.element.width = w;
        c.element.height = h;
    }
    var key = w + "x" + h;
    var image = c.images[key] || (c.images[key] = c.context.createImageData(w, h));
    image.data.set(HEAPU8.subarray(pixels, pixels + w * h * 4));
    c.context.putImageData(image, 0, 0);
});

// The kept files: each one the game has written since the last look goes to the page, which
// keeps it (Module.onZulanFileSaved); the offered one is offered for download.
EM_JS(int, zulan_web_check_files, (const char* keptList, const char* offered), {
    var k = Module.zulanKept || (Module.zulanKept = {stamps : {}});
    k.stamp = function(name) {
        try {
            var st = FS.stat(name);
            return st.mtime.getTime() + ":" + st.size;
        } catch (e) {
            return "";
        }
    };
    var saved = 0;
    var names = UTF8ToString(keptList).split("\n");
    for (var i = 0; i < names.length; i++) {
        var name = names[i];
        if (!name) continue;
        var now = k.stamp(name);
        var before = k.stamps[name];
        k.stamps[name] = now;
        if (before === undefined || before == now || !now) continue;
        saved++;
        if (Module.onZulanFileSaved) Module.onZulanFileSaved(name, FS.readFile(name));
    }
    var offer = UTF8ToString(offered);
    if (offer) {
        var now = k.stamp(offer);
        var before = k.stamps["offer:" + offer];
        k.stamps["offer:" + offer] = now;
        if (before !== undefined && before != now && now && Module.onZulanFileOffered) {
            try {
                Module.onZulanFileOffered(offer, FS.readFile(offer));
            } catch (e) {
                console.warn("zulan: cannot offer " + offer + ": " + e);
            }
        }
    }
    return saved;
});

EM_JS(void, zulan_web_report,
      (double frames, double presents, double wakeUps, double busyMs, double presentMs, double syncs, int heldKeys), {
    Module.zulanFigures = {
        frames : frames,
        presents : presents,
        wakeUps : wakeUps,
        scheduled : Module.zulanPage.scheduled,
        busyMs : busyMs,
        presentMs : presentMs,
        syncs : syncs,
        heldKeys : heldKeys
    };
    if (Module.onZulanFigures) Module.onZulanFigures(Module.zulanFigures);
});

// Alt+Enter: the picture to or from full screen, as in the window.
EM_JS(void, zulan_web_toggle_full_screen, (), {
    var screen = document.getElementById("screen") || document.documentElement;
    if (document.fullscreenElement)
        document.exitFullscreen().catch(function() {});
    else if (screen.requestFullscreen)
        screen.requestFullscreen().catch(function() {});
});

// The page's controls and the browser's game pads reach the host here.
extern "C" {

EMSCRIPTEN_KEEPALIVE void zulan_web_page_event(int kind) {
    if (!zulan::current) return;
    zulan::WebHost::Event event{};
    event.kind = kind == 1 ? zulan::WebHost::Event::FocusLost : zulan::WebHost::Event::Hidden;
    zulan::current->Queue(event);
}

// A pad of the page's (player 0 or 1): one of its controls (a PadControl) pressed or let go.
EMSCRIPTEN_KEEPALIVE void zulan_web_pad(int player, int control, int down) {
    if (!zulan::current || player < 0 || player > 1 || control < 0 || control >= zulan::PadControls) return;
    zulan::WebHost::Event event{};
    event.kind = zulan::WebHost::Event::Pad;
    event.player = static_cast<uint8_t>(player);
    event.position = static_cast<int16_t>(control);
    event.down = down != 0;
    zulan::current->Queue(event);
}

// One of the page's buttons, 0 Enter, 1 Esc, 2 Pause: the key pressed or let go.
EMSCRIPTEN_KEEPALIVE void zulan_web_button(int button, int down) {
    constexpr int Positions[] = {zulan::EnterPosition, zulan::EscapePosition, zulan::PausePosition};
    if (!zulan::current || button < 0 || button > 2) return;
    zulan::WebHost::Event event{};
    event.kind = down ? zulan::WebHost::Event::KeyDown : zulan::WebHost::Event::KeyUp;
    event.position = static_cast<int16_t>(Positions[button]);
    zulan::current->Queue(event);
}

// A game pad of the browser's standard layout as read: bits 0..3 the D-pad (up, left, down,
// right), 4 A, 5 B, 6 Start, 7 Back; the left stick from -32768 to 32767. Pad 0 is the first
// player's, pad 1 the second's; the stick and buttons mean what they mean to the window.
EMSCRIPTEN_KEEPALIVE void zulan_web_gamepad(int pad, int bits, int stickX, int stickY) {
    static zulan::PadWants wants[2];
    if (pad < 0 || pad > 1) return;
    zulan::PadReading r;
    for (int d = 0; d < zulan::PadDirections; ++d) r.dpad[d] = (bits >> d) & 1;
    r.a = (bits >> 4) & 1;
    r.b = (bits >> 5) & 1;
    r.start = (bits >> 6) & 1;
    r.back = (bits >> 7) & 1;
    r.stickX = static_cast<int16_t>(std::clamp(stickX, -32768, 32767));
    r.stickY = static_cast<int16_t>(std::clamp(stickY, -32768, 32767));
    const zulan::PadWants now = zulan::InterpretPad(r, wants[pad]);
    const zulan::PadWants before = wants[pad];
    wants[pad] = now;
    for (int d = 0; d < zulan::PadDirections; ++d)
        if (now.direction[d] != before.direction[d]) zulan_web_pad(pad, d, now.direction[d]);
    if (now.enter != before.enter) zulan_web_pad(pad, static_cast<int>(zulan::PadControl::Confirm), now.enter);
    if (now.escape != before.escape) zulan_web_pad(pad, static_cast<int>(zulan::PadControl::Back), now.escape);
}

}  // extern "C"

namespace zulan {

namespace {

struct KeyState {
    bool enterSwallowed = false;
};
KeyState keyState;

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    int position = KeyPositionFromCode(e->code);
    if (position < 0 || !KeyTranslates(position)) return EM_FALSE;  // the browser may have it
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // Alt+Enter belongs to the page, not to the game: its Enter never reaches the keyboard handler.
    if (position == EnterPosition && (down ? e->altKey != 0 : keyState.enterSwallowed)) {
        if (down && !e->repeat) zulan_web_toggle_full_screen();
        keyState.enterSwallowed = down;
        return EM_TRUE;
    }
    WebHost::Event event{};
    event.kind = down ? WebHost::Event::KeyDown : WebHost::Event::KeyUp;
    event.position = static_cast<int16_t>(position);
    static_cast<WebHost*>(user)->Queue(event);
    // The game hears every key, but the browser keeps its own short-cuts (with Ctrl, Alt or the
    // Windows key: reload, the address bar, zoom, a new tab), full screen (F11) and moving the
    // keyboard along the page (Tab). The other keys of the PC keyboard, F-keys included, are the
    // game's: no scrolling, no reload on F5.
    const bool browsers = e->ctrlKey || e->altKey || e->metaKey || std::strcmp(e->code, "F11") == 0 ||
                          std::strcmp(e->code, "Tab") == 0;
    return browsers ? EM_FALSE : EM_TRUE;
}

struct PointerPlace {
    const char* canvas;
    WebHost* host;
};

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* place = static_cast<PointerPlace*>(user);
    double width = 0, height = 0;
    emscripten_get_element_css_size(place->canvas, &width, &height);
    WebHost::Event event{};
    auto cell = [](long p, double size, int cells) {
        if (size <= 0 || p < 0) return 0;
        int c = static_cast<int>(static_cast<double>(p) * cells / size);
        return std::min(c, cells - 1);
    };
    event.x = static_cast<int16_t>(cell(e->targetX, width, 320));
    event.y = static_cast<int16_t>(cell(e->targetY, height, 200));
    event.kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? WebHost::Event::MouseDown
                 : type == EMSCRIPTEN_EVENT_MOUSEUP ? WebHost::Event::MouseUp
                                                     : WebHost::Event::MouseMove;
    // The browser's left and right buttons are 0 and 2; the driver's are 0 and 1.
    event.position = static_cast<int16_t>(e->button == 2 ? 1 : e->button == 0 ? 0 : -1);
    place->host->Queue(event);
    return EM_TRUE;
}

PointerPlace pointerPlace;

}  // namespace

WebHost::WebHost(const WebOptions& options)
    : options_(options),
      keptList_([&] {
          std::string joined;
          for (const std::string& n : options.keptFiles) joined += n + "\n";
          return joined;
      }()),
      textPixels_(TextPixelBytes),
      rgba_(TextPixelBytes) {
    current = this;
    zulan_web_start();
    startMs_ = zulan_web_now();
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(window, this, EM_TRUE, OnKey);
    if (options_.mouse) {
        pointerPlace = PointerPlace{options_.canvas.c_str(), this};
        const char* canvas = options_.canvas.c_str();
        emscripten_set_mousemove_callback(canvas, &pointerPlace, EM_TRUE, OnMouse);
        emscripten_set_mousedown_callback(canvas, &pointerPlace, EM_TRUE, OnMouse);
        emscripten_set_mouseup_callback(canvas, &pointerPlace, EM_TRUE, OnMouse);
    }
    // The first look at the kept files only learns their stamps.
    CheckKeptFiles();
    runningSince_ = RealNow();
}

WebHost::~WebHost() {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(window, nullptr, EM_TRUE, nullptr);
    if (options_.mouse) {
        const char* canvas = options_.canvas.c_str();
        emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, nullptr);
        emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, nullptr);
        emscripten_set_mouseup_callback(canvas, nullptr, EM_TRUE, nullptr);
    }
    if (current == this) current = nullptr;
}

void WebHost::Show(const Screen& screen) {
    screen_ = &screen;
    MaybePresent();
}

uint64_t WebHost::Now() const {
    double ms = zulan_web_now() - startMs_;
    return ms <= 0 ? 0 : static_cast<uint64_t>(ms * 1e6);
}

uint64_t WebHost::RealNow() const { return static_cast<uint64_t>(zulan_web_real_now() * 1e6); }

uint64_t WebHost::MonotonicNanos() {
    lastClock_ = std::max(lastClock_, frameClock_ != 0 ? frameClock_ : Now());
    return lastClock_;
}

TimeOfDay WebHost::GetTimeOfDay() {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::time_t seconds = now.tv_sec;
    std::tm local{};
    localtime_r(&seconds, &local);
    TimeOfDay t;
    t.hours = static_cast<uint8_t>(local.tm_hour);
    t.minutes = static_cast<uint8_t>(local.tm_min);
    t.seconds = static_cast<uint8_t>(std::min(local.tm_sec, 59));
    t.hundredths = static_cast<uint8_t>(now.tv_usec / 10000);
    return t;
}

void WebHost::Queue(const Event& event) {
    if (eventsCount_ == events_.size()) return;
    events_[(eventsHead_ + eventsCount_) % events_.size()] = event;
    ++eventsCount_;
}

void WebHost::Put(const HostEvent& event) {
    if (readyCount_ == ready_.size()) return;
    ready_[(readyHead_ + readyCount_) % ready_.size()] = event;
    ++readyCount_;
}

bool WebHost::NextEvent(HostEvent& event) {
    if (readyCount_ == 0) return false;
    event = ready_[readyHead_];
    readyHead_ = (readyHead_ + 1) % ready_.size();
    --readyCount_;
    return true;
}

void WebHost::Yield(uint64_t nanos, bool frame) {
    // The browser shows the canvas once it has the tab back: the picture as it stands now.
    MaybePresent();
    CheckKeptFiles();
    uint64_t before = RealNow();
    if (before - lastReportNanos_ >= ReportEveryNanos) Report();
    figures_.busyMs += static_cast<double>(before - runningSince_) / 1e6;
    zulan_web_yield(static_cast<double>(nanos) / 1e6, frame ? 1 : 0);
    ++figures_.wakeUps;
    lastYieldNanos_ = runningSince_ = RealNow();
    HandleEvents();
}

void WebHost::SleepUntil(uint64_t target) {
    HandleEvents();
    for (bool slept = false;; slept = true) {
        uint64_t now = Now();
        if (now >= target || (slept && now + TimerSlackNanos >= target)) break;
        uint64_t wake = target;
        if (screen_ && screen_->VideoMode() == TextMode) wake = std::min(wake, now + TextWakeNanos);
        Yield(wake - now, false);
    }
    // A wait that was already over still lets the browser in now and then.
    if (RealNow() - lastYieldNanos_ > LongestRunNanos) Yield(0, true);
    frameClock_ = 0;
    lastProgressNanos_ = RealNow();
    pollsSinceProgress_ = 0;
    polling_ = false;
}

void WebHost::WaitRetrace() { SleepUntil(timeline_.NextTickAfter(Now())); }

void WebHost::FrameShown() {
    ++figures_.frames;
    shown_.FrameHint();
    HandleEvents();
    // The next slot of the rhythm, never before the moment the game has already seen.
    uint64_t slot = std::max(lastFrameSlot_ + 1, FrameSlotAt(lastClock_, FramesPerRetrace));
    uint64_t now = Now();
    if (slot > FrameSlotAt(now, FramesPerRetrace) || RealNow() - lastYieldNanos_ > LongestRunNanos) {
        // All frames due are built: the rest waits for the browser's next picture.
        Yield(0, true);
        now = Now();
        const uint64_t reached = FrameSlotAt(now, FramesPerRetrace);
        const uint64_t catchUp = CatchUpRetraces * FramesPerRetrace;
        if (reached > catchUp) slot = std::max(slot, reached - catchUp);
        slot = std::min(slot, reached);
    }
    lastFrameSlot_ = slot;
    frameClock_ = std::max<uint64_t>(1, std::min(FrameSlotTime(slot, FramesPerRetrace), now));
    lastProgressNanos_ = RealNow();
    pollsSinceProgress_ = 0;
    polling_ = false;
}

void WebHost::Poll() {
    // The page's own clock: the game's stands still while the page is hidden. A loop found
    // polling (waiting for a key or for the clock) polls once a picture from then on, until it
    // shows a frame or waits.
    uint64_t now = RealNow();
    if (polling_ || (++pollsSinceProgress_ > BusyPolls && now - lastProgressNanos_ > BusyAfterNanos) ||
        now - lastYieldNanos_ > LongestRunNanos) {
        polling_ = polling_ || pollsSinceProgress_ > BusyPolls;
        Yield(0, true);
        frameClock_ = 0;
        lastProgressNanos_ = RealNow();
        pollsSinceProgress_ = 0;
        return;
    }
    HandleEvents();
}

void WebHost::Finish() {
    HandleEvents();
    shown_.Forget();
    MaybePresent();
    CheckKeptFiles();
    Report();
}

void WebHost::PointerTo(int x, int y) {
    if (x == pointerX_ && y == pointerY_) return;
    pointerX_ = static_cast<int16_t>(x);
    pointerY_ = static_cast<int16_t>(y);
    pointerFrame_ = figures_.frames;
    HostEvent e{HostEvent::Kind::PointerMove};
    e.x = pointerX_;
    e.y = pointerY_;
    Put(e);
}

void WebHost::DeliverWaitingButtons() {
    for (int b = 0; b < 2; ++b) {
        HostEvent e{HostEvent::Kind::PointerButton};
        e.code = static_cast<int16_t>(b);
        e.x = pointerX_;
        e.y = pointerY_;
        if (pressWaits_[b] && figures_.frames >= pointerFrame_ + 2) {
            pressWaits_[b] = false;
            pressFrame_[b] = figures_.frames;
            e.down = true;
            Put(e);
        }
        if (releaseWaits_[b] && !pressWaits_[b] && figures_.frames >= pressFrame_[b] + 2) {
            releaseWaits_[b] = false;
            e.down = false;
            Put(e);
        }
    }
}

void WebHost::HandleEvents() {
    DeliverWaitingButtons();
    while (eventsCount_ > 0) {
        const Event event = events_[eventsHead_];
        eventsHead_ = (eventsHead_ + 1) % events_.size();
        --eventsCount_;
        switch (event.kind) {
            case Event::KeyDown:
            case Event::KeyUp:
                KeyEvent(event.position, event.kind == Event::KeyDown);
                break;
            case Event::MouseMove:
                PointerTo(event.x, event.y);
                break;
            case Event::MouseDown:
            case Event::MouseUp: {
                PointerTo(event.x, event.y);
                const int b = event.position;
                if (b < 0 || b > 1) break;
                if (event.kind == Event::MouseDown) {
                    // A click the game has not seen the end of yet ends first.
                    if (releaseWaits_[b] && !pressWaits_[b]) {
                        HostEvent up{HostEvent::Kind::PointerButton};
                        up.code = static_cast<int16_t>(b);
                        up.x = pointerX_;
                        up.y = pointerY_;
                        Put(up);
                    }
                    releaseWaits_[b] = false;
                    // A press where the game has not yet seen the pointer (a tap: the finger comes
                    // and presses at once) waits until it has, so it chooses what is under the finger.
                    pressWaits_[b] = true;
                } else {
                    // A click shorter than the game's look at the buttons is held until it has looked.
                    releaseWaits_[b] = true;
                }
                DeliverWaitingButtons();
                break;
            }
            case Event::Pad: {
                HostEvent e{HostEvent::Kind::Pad};
                e.player = event.player;
                e.code = event.position;
                e.down = event.down;
                Put(e);
                break;
            }
            case Event::FocusLost:
                Leaving(false);
                break;
            case Event::Hidden:
                Leaving(true);
                break;
        }
    }
}

void WebHost::Leaving(bool hidden) {
    // As in the window: the PC lets go of everything held, and a round in play pauses (the
    // game's own pause screen, which a key ends) for the player who has gone elsewhere.
    ReleaseHeldKeys();
    if (!hidden) return;
    // A hidden page may be a page about to close: the configuration is saved as at a closed
    // window, and the kept files go to the page before the page sleeps.
    if (leaveHandler_) leaveHandler_();
    CheckKeptFiles();
}

bool WebHost::CheckKeptFiles() {
    const int saved = zulan_web_check_files(keptList_.c_str(), options_.offeredFile.c_str());
    figures_.syncs += static_cast<uint64_t>(saved);
    return saved > 0;
}

void WebHost::Report() {
    lastReportNanos_ = RealNow();
    zulan_web_report(static_cast<double>(figures_.frames), static_cast<double>(figures_.presents),
                     static_cast<double>(figures_.wakeUps), figures_.busyMs, figures_.presentMs,
                     static_cast<double>(figures_.syncs), figures_.heldKeys);
}

void WebHost::KeyEvent(int position, bool down) {
    if (position <= 0 || position >= static_cast<int>(held_.size())) return;
    // A key let go of that the game never saw go down (it was down before the page had the
    // keyboard) sends nothing.
    if (!down && !held_[position]) return;
    if (held_[position] != down) {
        held_[position] = down;
        figures_.heldKeys += down ? 1 : -1;
        Report();
    }
    HostEvent e{down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp};
    e.code = static_cast<int16_t>(position);
    Put(e);
}

void WebHost::ReleaseHeldKeys() {
    held_.fill(false);
    figures_.heldKeys = 0;
    HostEvent e{HostEvent::Kind::FocusLost};
    e.down = true;
    Put(e);
    Report();
}

void WebHost::UpdateColourTable() {
    if (coloursVersion_ == screen_->DacVersion()) return;
    // The canvas's byte order: R, G, B, A.
    MapDac(screen_->Dac().data(), colours_.data(), [](uint8_t r, uint8_t g, uint8_t b) {
        return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | 0xFF000000u;
    });
    coloursVersion_ = screen_->DacVersion();
}

void WebHost::MaybePresent() {
    uint64_t tick = timeline_.TickAt(Now());
    if (screen_ && shown_.Due(*screen_, tick)) Present(tick);
}

void WebHost::Present(uint64_t tick) {
    uint64_t start = RealNow();
    UpdateColourTable();
    const uint8_t* indices = shown_.Page();
    int width = 320, height = 200;
    const Screen& screen = *screen_;
    if (screen.VideoMode() == TextMode) {
        RenderTextScreen(screen.Text(), textPixels_.data(), tick);
        indices = textPixels_.data();
        width = TextPixelWidth;
        height = TextPixelHeight;
        shown_.TextDrawn(screen, tick);
    } else {
        std::memcpy(shown_.Page(), screen.DisplayMemory(), DisplayBytes);
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) rgba_[i] = colours_[indices[i]];
    zulan_web_draw(options_.canvas.c_str(), rgba_.data(), width, height);
    shown_.Shown(screen, tick);
    ++figures_.presents;
    figures_.presentMs += static_cast<double>(RealNow() - start) / 1e6;
}

}  // namespace zulan
