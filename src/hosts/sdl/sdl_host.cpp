#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <thread>

#include "hosts/sdl/gamepads.h"

namespace zulan {

namespace {

constexpr uint64_t Millisecond = 1000000;
// Some window managers take the focus away for a moment while the window goes to or from full
// screen: that is the player's own doing, not leaving the game.
constexpr uint64_t ToggleFocusNanos = 500 * Millisecond;

Pacing::Rhythm WindowRhythm() {
    Pacing::Rhythm r;
    r.framesPerRetrace = SdlHost::FramesPerRetrace;
    return r;
}

}  // namespace

SdlHost::SdlHost(const SdlOptions& options)
    : options_(options), window_(options), pacing_(*this, WindowRhythm()), start_(std::chrono::steady_clock::now()) {
    // Pads are a comfort: a machine whose joystick layer will not start plays on the keyboard.
    if (options.gamepads && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        pads_ = std::make_unique<Gamepads>(options.firstPadPlayer, [this](int player, PadControl control, bool down) {
            HostEvent e;
            e.kind = HostEvent::Kind::Pad;
            e.player = static_cast<uint8_t>(player);
            e.code = static_cast<int16_t>(control);
            e.down = down;
            Queue(e);
        });
    }
    // Lets SDL learn the lock keys' state before the keyboard handler asks for it.
    SDL_PumpEvents();
}

SdlHost::~SdlHost() { pads_.reset(); }

uint64_t SdlHost::Now() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
}

void SdlHost::Nap(uint64_t nanos) {
    // A nap of nothing is a moment for the window system's events.
    if (nanos == 0) SDL_PumpEvents();
    else std::this_thread::sleep_for(std::chrono::nanoseconds(nanos));
}

TimeOfDay SdlHost::GetTimeOfDay() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    TimeOfDay t;
    t.hours = static_cast<uint8_t>(local.tm_hour);
    t.minutes = static_cast<uint8_t>(local.tm_min);
    t.seconds = static_cast<uint8_t>(std::min(local.tm_sec, 59));
    t.hundredths = static_cast<uint8_t>(ms / 10);
    return t;
}

uint8_t SdlHost::LockLights() {
    SDL_Keymod mods = SDL_GetModState();
    uint8_t lights = 0;
    if (mods & KMOD_SCROLL) lights |= 1;
    if (mods & KMOD_NUM) lights |= 2;
    if (mods & KMOD_CAPS) lights |= 4;
    return lights;
}

void SdlHost::Show(const Screen& screen) {
    window_.Show(screen);
    window_.MaybePresent(pacing_.Timeline().TickAt(Now()));
}

void SdlHost::FrameShown() {
    window_.FrameHint();
    pacing_.FrameShown();
    if (options_.frameShown) options_.frameShown();
}

void SdlHost::Service() {
    uint64_t now = Now();
    if (lastEventsNanos_ == 0 || now - lastEventsNanos_ >= Millisecond) {
        lastEventsNanos_ = now;
        window_.WriteStats(now, pacing_.FramesBuilt());
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) HandleEvent(event);
    }
    window_.MaybePresent(pacing_.Timeline().TickAt(Now()));
}

bool SdlHost::NextEvent(HostEvent& event) {
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

void SdlHost::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            if (!closed_) Queue(HostEvent{HostEvent::Kind::Closed});
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                if (!closed_) Queue(HostEvent{HostEvent::Kind::Closed});
                closed_ = true;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // A focus lost while the window itself goes to or from full screen lets go of the
                // keys all the same, but is no leaving of the game.
                bool ownToggle = lastToggleNanos_ != 0 && Now() - lastToggleNanos_ < ToggleFocusNanos;
                std::fill(swallowed_.begin(), swallowed_.end(), false);
                if (pads_) pads_->ReleaseAll();
                HostEvent e{HostEvent::Kind::FocusLost};
                e.down = !ownToggle;
                Queue(e);
            } else {
                window_.Event(event);
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            window_.Event(event);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(event.key.keysym.scancode, event.type == SDL_KEYDOWN, event.key.repeat != 0, event.key.keysym.mod);
            break;
        case SDL_MOUSEMOTION:
            if (options_.mouse) Pointer(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!options_.mouse) break;
            Pointer(event.button.x, event.button.y);
            int button = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
            if (button < 0) break;
            HostEvent e{HostEvent::Kind::PointerButton};
            e.code = static_cast<int16_t>(button);
            e.down = event.type == SDL_MOUSEBUTTONDOWN;
            Queue(e);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            if (pads_) pads_->Event(event);
            break;
        default:
            break;
    }
}

void SdlHost::Key(int scancode, bool down, bool repeat, uint16_t modifiers) {
    if (scancode <= 0 || scancode >= static_cast<int>(swallowed_.size())) return;
    // Alt+Enter belongs to the window, not to the game: its Enter never reaches the keyboard handler.
    if (down && scancode == SDL_SCANCODE_RETURN && (modifiers & KMOD_ALT)) {
        if (!repeat) {
            lastToggleNanos_ = Now();
            window_.ToggleFullscreen();
        }
        swallowed_[scancode] = true;
        return;
    }
    if (swallowed_[scancode]) {
        if (!down) swallowed_[scancode] = false;
        return;
    }
    HostEvent e{down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp};
    e.code = static_cast<int16_t>(scancode);
    Queue(e);
}

void SdlHost::Pointer(int windowX, int windowY) {
    int sx = 0, sy = 0;
    window_.ScreenPoint(windowX, windowY, sx, sy);
    HostEvent e{HostEvent::Kind::PointerMove};
    e.x = static_cast<int16_t>(sx);
    e.y = static_cast<int16_t>(sy);
    Queue(e);
}

std::vector<int> SdlHost::GamepadPlayers() const { return pads_ ? pads_->Players() : std::vector<int>{}; }

}  // namespace zulan
