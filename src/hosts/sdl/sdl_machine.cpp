#include "hosts/sdl/sdl_machine.h"

#include <cstdio>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "platform/key_translation.h"
#include "hosts/sdl/gamepads.h"
#include "hosts/sdl/presenter.h"
#include "hosts/sdl/window_icon.h"
#include "platform/wide_unsigned.h"
#include "platform/text_glyphs.h"

namespace zulan {

namespace {

constexpr uint64_t Millisecond = 1000000;
// A loop that only polls keys or the clock, with no wait and no frame for this long and this
// many polls, naps a little between polls instead of spinning a core.
constexpr int BusyPolls = 256;
constexpr uint64_t BusyAfterNanos = 4 * Millisecond;
constexpr auto BusyNap = std::chrono::microseconds(250);
constexpr uint64_t ToggleFocusNanos = 500 * Millisecond;

}  // namespace

SdlOptions WindowOptions(const CommandLineOptions& options) {
    SdlOptions sdl;
    sdl.scale = options.scale;
    sdl.fullscreen = options.fullscreen;
    sdl.mouse = !options.noMouse;
    sdl.exactScale = options.integerScale;
    sdl.gamepads = !options.noGamepad;
    sdl.firstPadPlayer = options.padPlayer - 1;
    sdl.pauseOnFocusLoss = !options.noFocusPause;
    sdl.renderer = options.renderer;
    return sdl;
}

SdlMachine::SdlMachine(const SdlOptions& options)
    : MachineBase(options.commandLine, options.textEcho, options.mouse),
      options_(options),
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
        pads_ = std::make_unique<Gamepads>(options.firstPadPlayer, options.playerKey,
                                           [this](uint8_t byte) { DeliverScanByte(byte); });
    }
    SDL_ShowWindow(window_.get());
    // The game draws its own pointer; keys come as scan bytes, never as typed text.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    UpdateLayout();
    MaybePresent();
    // Lets SDL learn the lock keys' state before the keyboard handler asks for it.
    SDL_PumpEvents();
}

void SdlMachine::TellPlayer(const std::string& message) {
    if (options_.tellPlayer) return options_.tellPlayer(window_.get(), message);
    // The lines on standard error said it already; a box that cannot be shown is said there too.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Zulan", message.c_str(), window_.get()) != 0)
        std::fprintf(stderr, "zulan: the message box could not be shown: %s\n", SDL_GetError());
}

SdlMachine::~SdlMachine() = default;

const std::string& SdlMachine::RendererName() const { return presenter_->Name(); }

uint64_t SdlMachine::Now() const {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
}

uint64_t SdlMachine::MonotonicNanos() { return Now(); }

TimeOfDay SdlMachine::GetTimeOfDay() {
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

uint8_t SdlMachine::LockLights() {
    SDL_Keymod mods = SDL_GetModState();
    uint8_t lights = 0;
    if (mods & KMOD_SCROLL) lights |= 1;
    if (mods & KMOD_NUM) lights |= 2;
    if (mods & KMOD_CAPS) lights |= 4;
    return lights;
}

void SdlMachine::SleepUntil(uint64_t target) {
    for (;;) {
        HandleEvents();
        MaybePresent();
        uint64_t now = Now();
        if (now >= target) return;
        // Wake at each retrace on the way, so a palette change during a long delay shows.
        uint64_t wake = std::min(target, timeline_.NextTickAfter(now));
        std::this_thread::sleep_for(std::chrono::nanoseconds(wake - now));
    }
}

void SdlMachine::WaitRetrace() {
    SleepUntil(timeline_.NextTickAfter(Now()));
    lastProgressNanos_ = Now();
    pollsSinceProgress_ = 0;
}

void SdlMachine::SleepNanos(uint64_t nanos) {
    SleepUntil(Now() + nanos);
    lastProgressNanos_ = Now();
    pollsSinceProgress_ = 0;
}

// The rhythm of unpaced frames: FramesPerRetrace slots to a retrace, the first of them at the
// retrace itself, each slot's time computed from its number.
uint64_t SdlMachine::SlotAt(uint64_t nanos) const {
    return static_cast<uint64_t>((static_cast<WideUnsigned>(nanos) * RetraceTimeline::MilliHertz *
                                  FramesPerRetrace) / 1000000000000ull);
}

uint64_t SdlMachine::SlotTime(uint64_t slot) const {
    constexpr uint64_t perSecond = RetraceTimeline::MilliHertz * FramesPerRetrace;
    return static_cast<uint64_t>((static_cast<WideUnsigned>(slot) * 1000000000000ull + perSecond - 1) / perSecond);
}

void SdlMachine::FrameShown() {
    ++framesBuilt_;
    shown_.FrameHint();
    HandleEvents();
    MaybePresent();
    // The next frame starts no earlier than the next slot of the rhythm: a loop that waits for
    // nothing builds its frames at even times, a few for each one shown.
    uint64_t slot = SlotAt(Now());
    if (slot <= lastFrameSlot_) {
        slot = lastFrameSlot_ + 1;
        SleepUntil(SlotTime(slot));
    }
    lastFrameSlot_ = slot;
    lastProgressNanos_ = Now();
    pollsSinceProgress_ = 0;
}

void SdlMachine::Pump() {
    if (++pollsSinceProgress_ > BusyPolls && Now() - lastProgressNanos_ > BusyAfterNanos)
        std::this_thread::sleep_for(BusyNap);
    HandleEvents();
    MaybePresent();
    if (quitPending_ && !quitSent_) {
        quitSent_ = true;
        throw QuitRequest{};
    }
}

void SdlMachine::HandleEvents() {
    uint64_t now = Now();
    if (lastEventsNanos_ != 0 && now - lastEventsNanos_ < Millisecond) return;
    lastEventsNanos_ = now;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) HandleEvent(event);
}

void SdlMachine::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quitPending_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quitPending_ = true;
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
        case SDL_MOUSEBUTTONUP:
            if (!options_.mouse) break;
            PointerAt(event.button.x, event.button.y);
            if (event.button.button == SDL_BUTTON_LEFT) MouseButton(0, event.type == SDL_MOUSEBUTTONDOWN);
            if (event.button.button == SDL_BUTTON_RIGHT) MouseButton(1, event.type == SDL_MOUSEBUTTONDOWN);
            break;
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

void SdlMachine::KeyEvent(int scancode, bool down, bool repeat, uint16_t modifiers) {
    if (scancode <= 0 || scancode >= static_cast<int>(held_.size())) return;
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
    KeyAction action = !down ? KeyAction::Break : (repeat ? KeyAction::Repeat : KeyAction::Make);
    held_[scancode] = down;
    ScanBytes bytes = TranslateKey(scancode, action);
    for (int i = 0; i < bytes.count; ++i) DeliverScanByte(bytes.bytes[i]);
}

void SdlMachine::ReleaseHeldKeys() {
    // Keys let go of while another window has the keyboard would otherwise stay down for ever.
    for (size_t scancode = 0; scancode < held_.size(); ++scancode) {
        swallowed_[scancode] = false;
        if (!held_[scancode]) continue;
        held_[scancode] = false;
        ScanBytes bytes = TranslateKey(static_cast<int>(scancode), KeyAction::Break);
        for (int i = 0; i < bytes.count; ++i) DeliverScanByte(bytes.bytes[i]);
    }
    if (pads_) pads_->ReleaseAll();
}

void SdlMachine::FocusLost() {
    // Some window managers take the focus away for a moment while the window goes to or from
    // full screen: that is the player's own doing, not leaving the game.
    bool ownToggle = lastToggleNanos_ != 0 && Now() - lastToggleNanos_ < ToggleFocusNanos;
    bool pause = options_.pauseOnFocusLoss && roundInPlay_ && !ownToggle;
    ReleaseHeldKeys();
    // As if the player had pressed Pause: the game's own pause screen, which a key ends.
    if (pause) {
        ScanBytes bytes = TranslateKey(SDL_SCANCODE_PAUSE, KeyAction::Make);
        for (int i = 0; i < bytes.count; ++i) DeliverScanByte(bytes.bytes[i]);
    }
}

void SdlMachine::PointerAt(int windowX, int windowY) {
    int px = 0, py = 0, sx = 0, sy = 0;
    presenter_->PointToPixel(windowX, windowY, px, py);
    OutputToScreen(presenter_->ScreenRect(), px, py, sx, sy);
    MouseMovedTo(sx * 2, sy);
}

void SdlMachine::ToggleFullscreen() {
    lastToggleNanos_ = Now();
    bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // With a window manager the new size comes later as an event; without one it never comes,
    // and the window keeps the size it had.
    UpdateLayout();
}

void SdlMachine::UpdateLayout() {
    presenter_->Resized();
    layoutChanged_ = true;
}

void SdlMachine::MaybePresent() {
    uint64_t tick = timeline_.TickAt(Now());
    if (shown_.Due(*this, tick, layoutChanged_)) Present(tick);
}

void SdlMachine::Present(uint64_t tick) {
    const bool text = VideoMode() == TextMode;
    const int width = text ? TextPixelWidth : 320, height = text ? TextPixelHeight : 200;
    if (text) {
        RenderTextScreen(Text(), textPixels_.data(), tick);
        shown_.TextDrawn(*this, tick);
    }
    const uint8_t* pixels = text ? textPixels_.data() : DisplayPage();
    uint8_t* shown = text ? shownTextPixels_.data() : shown_.Page();
    // Only the rows that changed since the last picture need drawing again: between two steps of
    // the star field few do, and a blinking cursor is one line of text.
    const uint8_t* changed = nullptr;
    if (!layoutChanged_ && shown_.SamePalettedMode(*this)) {
        for (int row = 0; row < height; ++row)
            changedRows_[row] = std::memcmp(pixels + width * row, shown + width * row, width) != 0;
        changed = changedRows_.data();
    }
    std::memcpy(shown, pixels, static_cast<size_t>(width) * height);
    presenter_->SetPalette(Dac().data(), DacVersion());
    if (!presenter_->Show(shown, width, height, changed)) return;
    shown_.Shown(*this, tick);
    ++presents_;
    layoutChanged_ = false;
}

std::vector<int> SdlMachine::GamepadPlayers() const { return pads_ ? pads_->Players() : std::vector<int>{}; }

SdlMachine::Geometry SdlMachine::GetGeometry() {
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
