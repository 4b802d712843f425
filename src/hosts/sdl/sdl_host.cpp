#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "hosts/sdl/gamepads.h"
#include "hosts/sdl/presenter.h"
#include "hosts/sdl/renderer_choice.h"
#include "hosts/sdl/window_icon.h"
#include "platform/screen.h"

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

SdlOptions WindowOptions(const CommandLineOptions& options, const WindowSettings& settings) {
    SdlOptions sdl;
    sdl.scale = settings.scale;
    sdl.fullscreen = settings.fullscreen;
    sdl.mouse = !options.noMouse;
    sdl.exactScale = settings.integerScale;
    sdl.gamepads = !options.noGamepad;
    sdl.firstPadPlayer = settings.padPlayer - 1;
    sdl.renderer = settings.renderer;
    // A kept renderer this machine has not (the settings came from another, a name mistyped) is
    // named and left out, as a bad line of the settings is; one named on the command line is the
    // player's word for this run, and there being no such renderer ends it.
    const std::vector<std::string> drivers = RenderDrivers();
    if (options.renderer.empty() && !NamesWindowSurface(sdl.renderer) && MatchRenderDriver(sdl.renderer, drivers) < 0) {
        std::fprintf(stderr, "zulan: the kept renderer \"%s\" is not here (there are: %s); the window's own pixels instead\n",
                     sdl.renderer.c_str(), RendererNames(drivers).c_str());
        sdl.renderer.clear();
    }
    return sdl;
}

SdlHost::SdlHost(const SdlOptions& options)
    : options_(options),
      pacing_(*this, WindowRhythm()),
      start_(std::chrono::steady_clock::now()),
      textPixels_(TextPixelBytes),
      shownTextPixels_(TextPixelBytes) {
    // The window's own pixels go out through the window system's framebuffer (shared memory
    // under X11), never through a renderer SDL would pick for itself.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    std::string renderer = options.renderer;
    if (renderer.empty()) {
        const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        renderer = named ? named : "";
    }

    // Pads are a comfort: a machine whose joystick layer will not start plays on the keyboard.
    if (options.gamepads) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Without a display SDL falls back to windows nobody can see or close; the game would run on
    // unseen. Those drivers only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        throw std::runtime_error("no display to open the window on (--headless runs without one)");
    int scale = std::clamp(options.scale, 1, 16);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_.reset(
        SDL_CreateWindow("Zulan", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, flags));
    if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_.get(), 320, 240);
    SetWindowIcon(window_.get());
    presenter_ = std::make_unique<Presenter>(window_.get(), renderer,
                                             options.exactScale ? Fit::WholeMultiple : Fit::FourByThree);
    if (options.gamepads && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        pads_ = std::make_unique<Gamepads>(options.firstPadPlayer, [this](int player, PadControl control, bool down) {
            HostEvent e{HostEvent::Kind::Pad};
            e.player = static_cast<uint8_t>(player);
            e.code = static_cast<int16_t>(control);
            e.down = down;
            Queue(e);
        });
    }
    SDL_ShowWindow(window_.get());
    // The game draws its own pointer; keys come by their places, never as typed text.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    UpdateLayout();
    // Lets SDL learn the lock keys' state before the keyboard handler asks for it.
    SDL_PumpEvents();
}

SdlHost::~SdlHost() = default;

void SdlHost::TellPlayer(const std::string& message) {
    // The lines on standard error said it already; a box that cannot be shown is said there too.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Zulan", message.c_str(), window_.get()) != 0)
        std::fprintf(stderr, "zulan: the message box could not be shown: %s\n", SDL_GetError());
}

const std::string& SdlHost::RendererName() const { return presenter_->Name(); }

uint64_t SdlHost::Now() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
}

void SdlHost::Nap(uint64_t nanos) {
    if (nanos > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(nanos));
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
    screen_ = &screen;
    MaybePresent();
}

void SdlHost::FrameShown() {
    shown_.FrameHint();
    pacing_.FrameShown();
}

void SdlHost::Service() {
    uint64_t now = Now();
    if (lastEventsNanos_ == 0 || now - lastEventsNanos_ >= Millisecond) {
        lastEventsNanos_ = now;
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) HandleEvent(event);
    }
    MaybePresent();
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
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    if (!closed_) Queue(HostEvent{HostEvent::Kind::Closed});
                    closed_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    FocusLost();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateLayout();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    presenter_->Redraw();
                    layoutChanged_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            presenter_->Redraw(event.type == SDL_RENDER_DEVICE_RESET);
            layoutChanged_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            KeyEvent(event.key.keysym.scancode, event.type == SDL_KEYDOWN, event.key.repeat != 0,
                     event.key.keysym.mod);
            break;
        case SDL_MOUSEMOTION:
            if (options_.mouse) PointerAt(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!options_.mouse) break;
            PointerAt(event.button.x, event.button.y);
            const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                               : event.button.button == SDL_BUTTON_RIGHT ? 1
                                                                         : -1;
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

void SdlHost::KeyEvent(int scancode, bool down, bool repeat, uint16_t modifiers) {
    if (scancode <= 0 || scancode >= static_cast<int>(swallowed_.size())) return;
    // Alt+Enter belongs to the window, not to the game: its Enter never reaches the keyboard handler.
    if (down && scancode == SDL_SCANCODE_RETURN && (modifiers & KMOD_ALT)) {
        if (!repeat) ToggleFullscreen();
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

void SdlHost::FocusLost() {
    // The PC lets go of every key it holds; a loss while the window itself goes to or from full
    // screen is no leaving of the game.
    swallowed_.fill(false);
    if (pads_) pads_->ReleaseAll();
    HostEvent e{HostEvent::Kind::FocusLost};
    e.down = !(lastToggleNanos_ != 0 && Now() - lastToggleNanos_ < ToggleFocusNanos);
    Queue(e);
}

void SdlHost::PointerAt(int windowX, int windowY) {
    int px = 0, py = 0, sx = 0, sy = 0;
    presenter_->PointToPixel(windowX, windowY, px, py);
    OutputToScreen(presenter_->ScreenRect(), px, py, sx, sy);
    HostEvent e{HostEvent::Kind::PointerMove};
    e.x = static_cast<int16_t>(sx);
    e.y = static_cast<int16_t>(sy);
    Queue(e);
}

void SdlHost::SetTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_.get(), title.c_str());
}

bool SdlHost::Fullscreen() const { return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlHost::ToggleFullscreen() {
    lastToggleNanos_ = Now();
    bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // With a window manager the new size comes later as an event; without one it never comes,
    // and the window keeps the size it had.
    UpdateLayout();
}

void SdlHost::UpdateLayout() {
    presenter_->Resized();
    layoutChanged_ = true;
}

void SdlHost::MaybePresent() {
    uint64_t tick = pacing_.Timeline().TickAt(Now());
    if (screen_ && shown_.Due(*screen_, tick, layoutChanged_)) Present(tick);
}

void SdlHost::Present(uint64_t tick) {
    const Screen& screen = *screen_;
    const bool text = screen.VideoMode() == TextMode;
    const int width = text ? TextPixelWidth : 320, height = text ? TextPixelHeight : 200;
    if (text) {
        RenderTextScreen(screen.Text(), textPixels_.data(), tick);
        shown_.TextDrawn(screen, tick);
    }
    const uint8_t* pixels = text ? textPixels_.data() : screen.DisplayMemory();
    uint8_t* shown = text ? shownTextPixels_.data() : shown_.Page();
    // Only the rows that changed since the last picture need drawing again: between two steps of
    // the star field few do, and a blinking cursor is one line of text.
    const uint8_t* changed = nullptr;
    if (!layoutChanged_ && shown_.SamePalettedMode(screen)) {
        for (int row = 0; row < height; ++row)
            changedRows_[row] = std::memcmp(pixels + width * row, shown + width * row, width) != 0;
        changed = changedRows_.data();
    }
    std::memcpy(shown, pixels, static_cast<size_t>(width) * height);
    presenter_->SetPalette(screen.Dac().data(), screen.DacVersion());
    if (!presenter_->Show(shown, width, height, changed)) return;
    shown_.Shown(screen, tick);
    ++presents_;
    layoutChanged_ = false;
}

std::vector<int> SdlHost::GamepadPlayers() const { return pads_ ? pads_->Players() : std::vector<int>{}; }

SdlHost::Geometry SdlHost::GetGeometry() {
    Geometry g;
    SDL_GetWindowPosition(window_.get(), &g.windowX, &g.windowY);
    SDL_GetWindowSize(window_.get(), &g.windowW, &g.windowH);
    g.outputW = presenter_->OutputWidth();
    g.outputH = presenter_->OutputHeight();
    g.picture = presenter_->ScreenRect();
    g.fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    return g;
}

}  // namespace zulan
