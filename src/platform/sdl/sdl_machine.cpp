#include "platform/sdl/sdl_machine.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "platform/key_translation.h"
#include "platform/text_glyphs.h"

namespace zulan {

namespace {

constexpr uint64_t Millisecond = 1000000;
// A loop that shows frames without waiting is held to about a thousand frames a second.
constexpr uint64_t MinFrameNanos = Millisecond;
// A loop that only polls keys or the clock, with no wait and no frame for this long and this
// many polls, naps a little between polls instead of spinning a core.
constexpr int BusyPolls = 256;
constexpr uint64_t BusyAfterNanos = 4 * Millisecond;
constexpr auto BusyNap = std::chrono::microseconds(250);

[[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + SDL_GetError()); }

// Whether OpenGL here draws on a graphics card. A software OpenGL (llvmpipe under Xvfb, a
// virtual machine) costs far more CPU than SDL's own software renderer for this small picture.
bool HardwareOpenGl() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return false;
    bool hardware = false;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned GlRenderer = 0x1F01;
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString ? getString(GlRenderer) : nullptr;
        if (name) {
            std::string renderer(reinterpret_cast<const char*>(name));
            std::transform(renderer.begin(), renderer.end(), renderer.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            hardware = true;
            for (const char* soft : {"llvmpipe", "softpipe", "software", "swrast", "swr"})
                if (renderer.find(soft) != std::string::npos) hardware = false;
        }
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return hardware;
}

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

}  // namespace

SdlMachine::SdlMachine(const SdlOptions& options)
    : MachineBase(options.commandLine, options.textEcho, options.mouse),
      options_(options),
      start_(std::chrono::steady_clock::now()),
      textPixels_(TextPixelBytes) {
    // The software renderer presents through the window's own framebuffer (shared memory under
    // X11), not through a software OpenGL texture, which would cost several times the CPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) Fail("cannot start SDL");
    try {
        // Without a display SDL falls back to windows nobody can see or close; the game would
        // run on unseen. Those drivers only when asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (driver && (!asked || !*asked) &&
            (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
            throw std::runtime_error("no display to open the window on (--headless runs without one)");
        int scale = std::clamp(options.scale, 1, 16);
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Zulan", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale,
                                   flags);
        if (!window_) Fail("cannot open the window");
        SDL_SetWindowMinimumSize(window_, 320, 240);
        CreateRenderer();
    } catch (...) {
        if (format_) SDL_FreeFormat(format_);
        if (graphicsTexture_) SDL_DestroyTexture(graphicsTexture_);
        if (textTexture_) SDL_DestroyTexture(textTexture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
        throw;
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

SdlMachine::~SdlMachine() {
    SDL_FreeFormat(format_);
    SDL_DestroyTexture(graphicsTexture_);
    SDL_DestroyTexture(textTexture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlMachine::CreateRenderer() {
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (chosen && *chosen) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    else if (HardwareOpenGl()) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) Fail("cannot draw into the window");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    rendererName_ = info.name ? info.name : "";

    // Textures in the window's own format when the renderer takes it, so copying them to the
    // window converts nothing.
    Uint32 windowFormat = SDL_GetWindowPixelFormat(window_);
    pixelFormat_ = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_BYTESPERPIXEL(windowFormat) == 4 && !SDL_ISPIXELFORMAT_FOURCC(windowFormat)) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == windowFormat) pixelFormat_ = windowFormat;
    }
    format_ = SDL_AllocFormat(pixelFormat_);
    if (!format_) Fail("no pixel format");
    graphicsTexture_ = SDL_CreateTexture(renderer_, pixelFormat_, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    textTexture_ = SDL_CreateTexture(renderer_, pixelFormat_, SDL_TEXTUREACCESS_STREAMING, TextPixelWidth,
                                     TextPixelHeight);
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

void SdlMachine::FrameShown() {
    if (Now() < lastFrameNanos_ + MinFrameNanos) SleepUntil(lastFrameNanos_ + MinFrameNanos);
    lastFrameNanos_ = Now();
    frameHint_ = true;
    HandleEvents();
    MaybePresent();
    lastProgressNanos_ = lastFrameNanos_;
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
                    ReleaseHeldKeys();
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
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    UpdateLayout();
}

void SdlMachine::UpdateLayout() {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) SDL_GetWindowSize(window_, &width, &height);
    outputW_ = width;
    outputH_ = height;
    picture_ = FitFourByThree(width, height);
    layoutChanged_ = true;
}

void SdlMachine::UpdateColourTable() {
    if (coloursVersion_ == DacVersion()) return;
    const auto& dac = Dac();
    for (int i = 0; i < 256; ++i)
        colours_[i] = SDL_MapRGB(format_, Expand(dac[3 * i]), Expand(dac[3 * i + 1]), Expand(dac[3 * i + 2]));
    coloursVersion_ = DacVersion();
}

void SdlMachine::MaybePresent() {
    uint64_t tick = timeline_.TickAt(Now());
    // At most one picture per retrace.
    if (tick == lastPresentTick_) return;
    bool text = VideoMode() == TextMode;
    bool dirty = layoutChanged_ || DacVersion() != shownDac_ || VideoMode() != shownMode_;
    if (!dirty && text) {
        dirty = Text().Version() != shownText_ || CursorBlinkOn(tick) != shownCursor_ ||
                CharacterBlinkOn(tick) != shownBlink_;
    } else if (!dirty && (frameHint_ || tick != lastCheckTick_)) {
        // The game may also write the display page directly; once a retrace is enough to look.
        lastCheckTick_ = tick;
        dirty = std::memcmp(DisplayPage(), shownPage_.data(), DisplayBytes) != 0;
    }
    frameHint_ = false;
    if (dirty) Present(tick);
}

void SdlMachine::Present(uint64_t tick) {
    UpdateColourTable();
    SDL_Texture* texture = graphicsTexture_;
    if (VideoMode() == TextMode) {
        RenderTextScreen(Text(), textPixels_.data(), tick);
        Upload(textTexture_, textPixels_.data(), TextPixelWidth, TextPixelHeight, colours_.data());
        texture = textTexture_;
        shownText_ = Text().Version();
        shownCursor_ = CursorBlinkOn(tick);
        shownBlink_ = CharacterBlinkOn(tick);
    } else {
        std::memcpy(shownPage_.data(), DisplayPage(), DisplayBytes);
        Upload(graphicsTexture_, shownPage_.data(), 320, 200, colours_.data());
    }
    shownDac_ = DacVersion();
    shownMode_ = VideoMode();

    // Only the bars beside or above and below the picture need black; the picture covers the rest.
    const OutputRect& p = picture_;
    SDL_Rect bars[2];
    int count = 0;
    if (p.x > 0) {
        bars[count++] = SDL_Rect{0, 0, p.x, outputH_};
        bars[count++] = SDL_Rect{p.x + p.w, 0, outputW_ - p.x - p.w, outputH_};
    } else if (p.y > 0) {
        bars[count++] = SDL_Rect{0, 0, outputW_, p.y};
        bars[count++] = SDL_Rect{0, p.y + p.h, outputW_, outputH_ - p.y - p.h};
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (count) SDL_RenderFillRects(renderer_, bars, count);
    SDL_Rect target{p.x, p.y, p.w, p.h};
    SDL_RenderCopy(renderer_, texture, nullptr, &target);
    SDL_RenderPresent(renderer_);
    ++presents_;
    lastPresentTick_ = tick;
    layoutChanged_ = false;
}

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
