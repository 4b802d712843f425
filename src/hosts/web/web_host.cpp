#include "hosts/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "platform/text_glyphs.h"
#include "hosts/web/key_codes.h"

namespace zulan {

namespace {

constexpr uint64_t Millisecond = 1000000;
// The figures under the canvas are brought up to date twice a second.
constexpr uint64_t ReportEveryNanos = 500 * Millisecond;


Pacing::Rhythm TabRhythm() {
    Pacing::Rhythm r;
    // A loop that shows frames without waiting is held to about a thousand frames a second.
    r.framesPerRetrace = 14;
    // A loop that only polls naps for a millisecond at a time, and the game never keeps the tab
    // to itself longer than 8 ms: a loop that neither waits nor shows frames (a key poll) gives
    // the browser a moment after that long.
    r.busyNapNanos = Millisecond;
    r.longestRunNanos = 8 * Millisecond;
    return r;
}

}  // namespace

}  // namespace zulan

// Gives the tab back to the browser for `ms` milliseconds (0: just long enough for its pending
// events). Timers shorter than 4 ms are stretched by the browser, so short waits go through a
// message to the page itself, which comes back at once.
EM_JS(void, zulan_web_yield, (double ms), {
    Asyncify.handleSleep(function(wakeUp) {
        if (ms >= 4) {
            setTimeout(wakeUp, ms);
            return;
        }
        var y = Module.zulanYield;
        if (!y) {
            y = Module.zulanYield = {channel : new MessageChannel(), wake : null};
            y.channel.port1.onmessage = function() {
                var w = y.wake;
                y.wake = null;
                if (w) w();
            };
        }
        y.wake = wakeUp;
        y.channel.port2.postMessage(0);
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

// The kept files: their last stamps, and bringing the storage up to date (one sync at a time;
// a file written during a sync is sent by the next).
EM_JS(int, zulan_web_check_files, (const char* keptList, const char* offered, int force), {
    var s = Module.zulanStorage;
    if (!s) {
        s = Module.zulanStorage = {stamps : {}, busy : false, again : false, started : 0, synced : 0, failed : 0};
        s.sync = function() {
            if (s.busy) {
                s.again = true;
                return;
            }
            s.busy = true;
            s.started++;
            FS.syncfs(false, function(error) {
                s.busy = false;
                if (error) {
                    s.failed++;
                    console.warn("zulan: the browser's storage did not take the saved files: " + error);
                } else {
                    s.synced++;
                }
                if (s.again) {
                    s.again = false;
                    s.sync();
                }
            });
        };
    }
    function stamp(name) {
        try {
            var st = FS.stat(name);
            return st.mtime.getTime() + ":" + st.size;
        } catch (e) {
            return "";
        }
    }
    var changed = false;
    var names = UTF8ToString(keptList).split("\n");
    for (var i = 0; i < names.length; i++) {
        if (!names[i]) continue;
        var now = stamp(names[i]);
        if (s.stamps[names[i]] !== undefined && s.stamps[names[i]] != now) changed = true;
        s.stamps[names[i]] = now;
    }
    var offer = UTF8ToString(offered);
    if (offer) {
        var now = stamp(offer);
        var before = s.stamps["offer:" + offer];
        s.stamps["offer:" + offer] = now;
        if (before !== undefined && before != now && now && Module.onZulanFileOffered) {
            try {
                Module.onZulanFileOffered(offer, FS.readFile(offer));
            } catch (e) {
                console.warn("zulan: cannot offer " + offer + ": " + e);
            }
        }
    }
    if (changed || force) {
        s.sync();
        return 1;
    }
    return 0;
});

EM_JS(void, zulan_web_report,
      (double frames, double presents, double busyMs, double presentMs, double syncs, int heldKeys), {
    Module.zulanFigures = {
        frames : frames,
        presents : presents,
        busyMs : busyMs,
        presentMs : presentMs,
        syncs : syncs,
        heldKeys : heldKeys
    };
    if (Module.onZulanFigures) Module.onZulanFigures(Module.zulanFigures);
});

namespace zulan {

namespace {

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    int position = KeyPositionFromCode(e->code);
    if (position < 0 || !KeyTranslates(position)) return EM_FALSE;  // the browser may have it
    WebHost::Event event{};
    event.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? WebHost::Event::KeyDown : WebHost::Event::KeyUp;
    event.position = static_cast<int16_t>(position);
    static_cast<WebHost*>(user)->Queue(event);
    // A key of the PC keyboard belongs to the game: no scrolling, no browser short-cut.
    return EM_TRUE;
}

struct PointerPlace {
    const char* canvas;
    WebHost* machine;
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
    place->machine->Queue(event);
    return EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
    WebHost::Event event{};
    event.kind = WebHost::Event::FocusLost;
    static_cast<WebHost*>(user)->Queue(event);
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    if (!e->hidden) return EM_FALSE;
    WebHost::Event event{};
    event.kind = WebHost::Event::Hidden;
    static_cast<WebHost*>(user)->Queue(event);
    return EM_FALSE;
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
      startMs_(emscripten_get_now()),
      pacing_(*this, TabRhythm()),
      textPixels_(TextPixelBytes),
      rgba_(TextPixelBytes) {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(window, this, EM_TRUE, OnKey);
    emscripten_set_blur_callback(window, this, EM_TRUE, OnBlur);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
    if (options_.mouse) {
        pointerPlace = PointerPlace{options_.canvas.c_str(), this};
        const char* canvas = options_.canvas.c_str();
        emscripten_set_mousemove_callback(canvas, &pointerPlace, EM_TRUE, OnMouse);
        emscripten_set_mousedown_callback(canvas, &pointerPlace, EM_TRUE, OnMouse);
        emscripten_set_mouseup_callback(canvas, &pointerPlace, EM_TRUE, OnMouse);
    }
    // The first look at the kept files only learns their stamps.
    CheckKeptFiles(false);
    runningSince_ = Now();
}

void WebHost::Show(const Screen& screen) {
    screen_ = &screen;
    MaybePresent();
}

WebHost::~WebHost() {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(window, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(window, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    if (options_.mouse) {
        const char* canvas = options_.canvas.c_str();
        emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, nullptr);
        emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, nullptr);
        emscripten_set_mouseup_callback(canvas, nullptr, EM_TRUE, nullptr);
    }
}

uint64_t WebHost::Now() {
    double ms = emscripten_get_now() - startMs_;
    return ms <= 0 ? 0 : static_cast<uint64_t>(ms * 1e6);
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

void WebHost::Nap(uint64_t nanos) {
    uint64_t before = Now();
    figures_.busyMs += static_cast<double>(before - runningSince_) / 1e6;
    zulan_web_yield(static_cast<double>(nanos) / 1e6);
    runningSince_ = Now();
}

void WebHost::Service() {
    HandleEvents();
    MaybePresent();
}

void WebHost::FrameShown() {
    ++figures_.frames;
    shown_.FrameHint();
    pacing_.FrameShown();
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

void WebHost::Finish() {
    HandleEvents();
    shown_.Forget();
    MaybePresent();
    CheckKeptFiles(false);
    Report();
}

void WebHost::HandleEvents() {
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
            case Event::MouseDown:
            case Event::MouseUp: {
                HostEvent e{HostEvent::Kind::PointerMove};
                e.x = event.x;
                e.y = event.y;
                Put(e);
                if (event.kind == Event::MouseMove || event.position < 0) break;
                HostEvent b{HostEvent::Kind::PointerButton};
                b.code = event.position;
                b.down = event.kind == Event::MouseDown;
                Put(b);
                break;
            }
            case Event::FocusLost:
                ReleaseHeldKeys();
                break;
            case Event::Hidden:
                ReleaseHeldKeys();
                // Saved here, on the program's own way through its waits, not in the browser's
                // event: the game is suspended there, and a save (which waits for the storage)
                // must not start a second wait beside it.
                if (leaveHandler_) leaveHandler_();
                CheckKeptFiles(false);
                break;
        }
    }
    uint64_t tick = pacing_.Timeline().TickAt(Now());
    if (tick != lastFilesTick_) {
        lastFilesTick_ = tick;
        CheckKeptFiles(false);
    }
    if (Now() - lastReportNanos_ >= ReportEveryNanos) Report();
}

bool WebHost::CheckKeptFiles(bool force) {
    if (zulan_web_check_files(keptList_.c_str(), options_.offeredFile.c_str(), force ? 1 : 0) == 0) return false;
    ++figures_.syncs;
    return true;
}

void WebHost::Report() {
    lastReportNanos_ = Now();
    zulan_web_report(static_cast<double>(figures_.frames), static_cast<double>(figures_.presents), figures_.busyMs,
                     figures_.presentMs, static_cast<double>(figures_.syncs), figures_.heldKeys);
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
    // Keys let go of while another window has the keyboard: the PC lets go of them on the focus loss.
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
    uint64_t tick = pacing_.Timeline().TickAt(Now());
    if (screen_ && shown_.Due(*screen_, tick)) Present(tick);
}

void WebHost::Present(uint64_t tick) {
    uint64_t start = Now();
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
    figures_.presentMs += static_cast<double>(Now() - start) / 1e6;
}

}  // namespace zulan
