#include "hosts/sdl/sdl_machine.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "platform/key_translation.h"
#include "hosts/sdl/gamepads.h"
#include "hosts/sdl/renderer_choice.h"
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
constexpr const char* SurfaceName = "window surface";
constexpr uint64_t ToggleFocusNanos = 500 * Millisecond;

[[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + SDL_GetError()); }

// The DAC's six bits spread over eight, so 63 is full white.
constexpr uint8_t Expand(uint8_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

void Upload(SDL_Texture* texture, const uint8_t* indices, int width, int height, const uint32_t* colours) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        const uint8_t* source = indices + y * width;
        for (int x = 0; x < width; ++x) row[x] = colours[source[x]];
    }
    SDL_UnlockTexture(texture);
}

// Only a window system can have a graphics card behind it; the dummy and off-screen drivers
// never do.
bool VideoDriverMayAccelerate() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!asked || !*asked) return true;
    return SDL_strcasecmp(asked, "x11") == 0 || SDL_strcasecmp(asked, "wayland") == 0;
}

bool SameRect(const OutputRect& a, const OutputRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

}  // namespace

SdlMachine::SdlMachine(const SdlOptions& options)
    : MachineBase(options.commandLine, options.textEcho, options.mouse),
      options_(options),
      fit_(options.exactScale ? Fit::WholeMultiple : Fit::FourByThree),
      start_(std::chrono::steady_clock::now()),
      textPixels_(TextPixelBytes),
      shownTextPixels_(TextPixelBytes) {
    if (const char* stats = std::getenv("ZULAN_WINDOW_STATS")) {
        statsPath_ = stats;
        statsTemporary_ = statsPath_ + ".new";
    }
    // The game draws the window's pixels itself when there is no graphics card: through the
    // window's own framebuffer (shared memory under X11), never through a software OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");

    // A renderer named in SDL_RENDER_DRIVER is used as it is ("software" means the game's own
    // drawing); otherwise a graphics card's OpenGL if there is one, asked in a child process
    // while this one starts SDL and opens its window.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool wantRenderer = named && *named && SDL_strcasecmp(named, "software") != 0;
    OpenGlProbe probe;
    bool probing = !(named && *named) && VideoDriverMayAccelerate() && MachineHasGraphicsDevice();
    if (probing) probe.Start();

    if (SDL_Init(SDL_INIT_VIDEO) != 0) Fail("cannot start SDL");
    // Pads are a comfort: a machine whose joystick layer will not start plays on the keyboard.
    if (options.gamepads) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    try {
        // Without a display SDL falls back to windows nobody can see or close; the game would
        // run on unseen. Those drivers only when asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (driver && (!asked || !*asked) &&
            (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
            throw std::runtime_error("no display to open the window on (--headless runs without one)");
        int scale = std::clamp(options.scale, 1, 16);
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Zulan", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale,
                                   flags);
        if (!window_) Fail("cannot open the window");
        SDL_SetWindowMinimumSize(window_, 320, 240);
        if (probing) {
            std::string gl = probe.Result(5000);
            wantRenderer = !gl.empty() && !IsSoftwareOpenGl(gl);
        }
        if (wantRenderer || !UseWindowSurface()) CreateRenderer(wantRenderer ? named : "software");
    } catch (...) {
        DestroyRenderer();
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
        throw;
    }
    if (options.gamepads && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        pads_ = std::make_unique<Gamepads>(options.firstPadPlayer, options.playerKey,
                                           [this](uint8_t byte) { DeliverScanByte(byte); });
    }
    SDL_ShowWindow(window_);
    // The game draws its own pointer; keys come as scan bytes, never as typed text.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    UpdateLayout();
    MaybePresent();
    // Lets SDL learn the lock keys' state before the keyboard handler asks for it.
    SDL_PumpEvents();
}

void SdlMachine::TellPlayer(const std::string& message) {
    if (options_.tellPlayer) return options_.tellPlayer(window_, message);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Zulan", message.c_str(), window_);
}

SdlMachine::~SdlMachine() {
    pads_.reset();
    DestroyRenderer();
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool SdlMachine::UseWindowSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // The game's drawing writes whole 32-bit pixels; other depths go through SDL's renderer.
    if (!surface || surface->format->BytesPerPixel != 4) return false;
    surface_ = surface;
    rendererName_ = SurfaceName;
    return true;
}

void SdlMachine::DestroyRenderer() {
    if (textureFormat_) SDL_FreeFormat(textureFormat_);
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    if (graphicsTexture_) SDL_DestroyTexture(graphicsTexture_);
    if (textTexture_) SDL_DestroyTexture(textTexture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    textureFormat_ = nullptr;
    enlarged_ = graphicsTexture_ = textTexture_ = nullptr;
    renderer_ = nullptr;
}

void SdlMachine::CreateRenderer(const char* named) {
    surface_ = nullptr;
    bool software = named && SDL_strcasecmp(named, "software") == 0;
    if (software) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    renderer_ = SDL_CreateRenderer(window_, -1, software ? SDL_RENDERER_SOFTWARE : 0);
    if (!renderer_ && !software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) Fail("cannot draw into the window");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    rendererName_ = info.name ? info.name : "";
    targetsWork_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;

    // Textures in the window's own format when the renderer takes it, so copying them to the
    // window converts nothing.
    Uint32 windowFormat = SDL_GetWindowPixelFormat(window_);
    Uint32 pixelFormat = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_BYTESPERPIXEL(windowFormat) == 4 && !SDL_ISPIXELFORMAT_FOURCC(windowFormat)) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == windowFormat) pixelFormat = windowFormat;
    }
    textureFormat_ = SDL_AllocFormat(pixelFormat);
    if (!textureFormat_) Fail("no pixel format");
    graphicsTexture_ = SDL_CreateTexture(renderer_, pixelFormat, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    textTexture_ =
        SDL_CreateTexture(renderer_, pixelFormat, SDL_TEXTUREACCESS_STREAMING, TextPixelWidth, TextPixelHeight);
    if (!graphicsTexture_ || !textTexture_) Fail("cannot make the picture's texture");
    for (SDL_Texture* t : {graphicsTexture_, textTexture_}) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    }
}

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
    if (options_.frameShown) options_.frameShown();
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
    if (!statsPath_.empty() && now >= nextStatsNanos_) WriteStats(now);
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
                    layoutChanged_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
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
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    // Window coordinates may be in points while the output counts pixels (high-density screens).
    int px = width > 0 ? static_cast<int>(static_cast<long long>(windowX) * outputW_ / width) : windowX;
    int py = height > 0 ? static_cast<int>(static_cast<long long>(windowY) * outputH_ / height) : windowY;
    int sx = 0, sy = 0;
    OutputToScreen(picture_, px, py, sx, sy);
    MouseMovedTo(sx * 2, sy);
}

void SdlMachine::ToggleFullscreen() {
    lastToggleNanos_ = Now();
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    UpdateLayout();
}

void SdlMachine::UpdateLayout() {
    int width = 0, height = 0;
    if (!renderer_) {
        // A new size brings a new window surface.
        surface_ = SDL_GetWindowSurface(window_);
        if (!surface_ || surface_->format->BytesPerPixel != 4) {
            CreateRenderer("software");
            UpdateLayout();
            return;
        }
        width = surface_->w;
        height = surface_->h;
    } else if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
        SDL_GetWindowSize(window_, &width, &height);
    }
    outputW_ = width;
    outputH_ = height;
    picture_ = FitPicture(fit_, width, height, 320, 200);
    layoutChanged_ = true;
}

void SdlMachine::UpdateColourTable(const SDL_PixelFormat* format) {
    if (coloursVersion_ == DacVersion() && coloursFormat_ == format->format) return;
    const auto& dac = Dac();
    for (int i = 0; i < 256; ++i)
        colours_[i] = SDL_MapRGB(format, Expand(dac[3 * i]), Expand(dac[3 * i + 1]), Expand(dac[3 * i + 2]));
    coloursVersion_ = DacVersion();
    coloursFormat_ = format->format;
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
    OutputRect picture = FitPicture(fit_, outputW_, outputH_, width, height);
    // Drawing the window's pixels, only the rows that changed since the last picture need drawing
    // again: between two steps of the star field few do, and a blinking cursor is one line of text.
    const uint8_t* changed = nullptr;
    if (!renderer_ && !layoutChanged_ && shown_.SamePalettedMode(*this) && SameRect(picture, shownPicture_)) {
        for (int row = 0; row < height; ++row)
            changedRows_[row] = std::memcmp(pixels + width * row, shown + width * row, width) != 0;
        changed = changedRows_.data();
    }
    std::memcpy(shown, pixels, static_cast<size_t>(width) * height);
    pixels = shown;
    if (!renderer_ && !PresentOnSurface(pixels, width, height, picture, changed)) return;
    if (renderer_) PresentWithRenderer(pixels, width, height, picture);
    shown_.Shown(*this, tick);
    shownPicture_ = picture;
    ++presents_;
    layoutChanged_ = false;
}

bool SdlMachine::PresentOnSurface(const uint8_t* pixels, int width, int height, const OutputRect& picture,
                                  const uint8_t* changedRows) {
    if (!surface_ || picture.w <= 0 || picture.h <= 0) return false;
    UpdateColourTable(surface_->format);
    PictureScaler& scaler = width == 320 ? graphicsScaler_ : textScaler_;
    bool exact = fit_ == Fit::WholeMultiple;
    if (!scaler.ConfiguredFor(width, height, picture.w, picture.h, exact))
        scaler.Configure(width, height, picture.w, picture.h, exact);
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return false;
    // The bars round the picture need black only when the picture has moved.
    bool whole = layoutChanged_ || !SameRect(picture, shownPicture_);
    if (whole) std::memset(surface_->pixels, 0, static_cast<size_t>(surface_->pitch) * surface_->h);
    auto* at = static_cast<uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(picture.y) * surface_->pitch +
               static_cast<std::ptrdiff_t>(picture.x) * 4;
    constexpr int MaxRuns = 8;
    PictureScaler::RowRun runs[MaxRuns];
    int count = 1;
    runs[0] = PictureScaler::RowRun{0, picture.h};
    if (changedRows && !whole) {
        count = scaler.ScaleChanged(pixels, colours_.data(), at, surface_->pitch, changedRows, runs, MaxRuns);
    } else {
        scaler.Scale(pixels, colours_.data(), at, surface_->pitch);
    }
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    SDL_Rect rects[MaxRuns];
    for (int i = 0; i < count; ++i) rects[i] = SDL_Rect{picture.x, picture.y + runs[i].first, picture.w, runs[i].count};
    int failed = 0;
    if (whole) failed = SDL_UpdateWindowSurface(window_);
    else if (count > 0) failed = SDL_UpdateWindowSurfaceRects(window_, rects, count);
    if (failed) {
        // The surface went with a change of size not yet seen; the next retrace draws again.
        surface_ = nullptr;
        UpdateLayout();
        return false;
    }
    return true;
}

void SdlMachine::PresentWithRenderer(const uint8_t* pixels, int width, int height, const OutputRect& picture) {
    UpdateColourTable(textureFormat_);
    SDL_Texture* texture = width == 320 ? graphicsTexture_ : textTexture_;
    Upload(texture, pixels, width, height, colours_.data());
    SDL_Texture* shown = texture;
    if (fit_ == Fit::FourByThree && targetsWork_) {
        // Sharp by a whole factor on the card, then filtered to the picture's size.
        int kx = std::max(1, (picture.w + width - 1) / width), ky = std::max(1, (picture.h + height - 1) / height);
        if (!enlarged_ || enlargedW_ != width * kx || enlargedH_ != height * ky) {
            if (enlarged_) SDL_DestroyTexture(enlarged_);
            enlarged_ = SDL_CreateTexture(renderer_, textureFormat_->format, SDL_TEXTUREACCESS_TARGET, width * kx,
                                          height * ky);
            enlargedW_ = width * kx;
            enlargedH_ = height * ky;
            if (enlarged_) {
                SDL_SetTextureBlendMode(enlarged_, SDL_BLENDMODE_NONE);
                SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
            }
        }
        if (enlarged_ && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
            SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            shown = enlarged_;
        }
    }
    // Only the bars beside or above and below the picture need black; the picture covers the rest.
    const OutputRect& p = picture;
    SDL_Rect bars[4];
    int count = 0;
    if (p.x > 0) {
        bars[count++] = SDL_Rect{0, 0, p.x, outputH_};
        bars[count++] = SDL_Rect{p.x + p.w, 0, outputW_ - p.x - p.w, outputH_};
    }
    if (p.y > 0) {
        bars[count++] = SDL_Rect{0, 0, outputW_, p.y};
        bars[count++] = SDL_Rect{0, p.y + p.h, outputW_, outputH_ - p.y - p.h};
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (count) SDL_RenderFillRects(renderer_, bars, count);
    SDL_Rect target{p.x, p.y, p.w, p.h};
    SDL_RenderCopy(renderer_, shown, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void SdlMachine::WriteStats(uint64_t now) {
    nextStatsNanos_ = now + 100 * Millisecond;
    if (std::FILE* f = std::fopen(statsTemporary_.c_str(), "w")) {
        std::fprintf(f, "ms=%llu frames=%llu presents=%llu renderer=%s\n",
                     static_cast<unsigned long long>(now / Millisecond), static_cast<unsigned long long>(framesBuilt_),
                     static_cast<unsigned long long>(presents_), rendererName_.c_str());
        std::fclose(f);
        std::rename(statsTemporary_.c_str(), statsPath_.c_str());
    }
}

std::vector<int> SdlMachine::GamepadPlayers() const { return pads_ ? pads_->Players() : std::vector<int>{}; }

SdlMachine::Geometry SdlMachine::GetGeometry() {
    Geometry g;
    SDL_GetWindowPosition(window_, &g.windowX, &g.windowY);
    SDL_GetWindowSize(window_, &g.windowW, &g.windowH);
    g.outputW = outputW_;
    g.outputH = outputH_;
    g.picture = picture_;
    return g;
}

}  // namespace zulan
