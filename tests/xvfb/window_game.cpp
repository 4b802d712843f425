// The whole game on the real SDL machine (under the dummy video driver or Xvfb), driven from the
// frames it shows: each time a frame goes out, the driver looks at the game and takes the next
// step of its plan when the one before has happened. Every plan first takes the player's way into
// a game: a key ends the intro, Enter on "Play" in the main menu, the new-game screen.
//
//   window_game pads BUILD_DIR [SHOTS_DIR]   virtual game pads (SDL's virtual joysticks) take that
//       way with the arrows (the menu's selection, the new-game screen's field, no letter typed) and
//       start a game with A, steer the first worm with the D-pad and the stick, a second pad steers
//       the second worm, and a pad pulled out while a direction is held lets go of its key
//   window_game focus BUILD_DIR on|off|retrace   the window losing the keyboard on the setup
//       screen (nothing happens) and in a round (the game's own pause screen, or with the option
//       off, the round goes on); "retrace": a round that waits for the retrace pauses as well
//   window_game steps BUILD_DIR SECONDS      the worms' step times in a round: figures, no test
//
// Prints "ok"/"FAIL" lines; exits 1 when a step failed or did not happen in time.
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/movement.h"
#include "game/new_game.h"
#include "game/round.h"
#include "gfx/bmp.h"
#include "gfx/page.h"
#include "files/places.h"
#include "platform/keyboard.h"
#include "window_pc.h"
#include "shell/intro.h"
#include "shell/main_flow.h"
#include "shell/main_menu.h"
#include "services/high_scores.h"
#include "shell/zulan.h"
#include "window_driving.h"

namespace {

using namespace zulan;
using windowdriving::PushKey;
using windowdriving::PushWindowEvent;
using Clock = std::chrono::steady_clock;

int failures = 0;

void Report(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

// A plan of steps, each begun once and then waited for; the whole run ends (as if the window were
// closed) after the last step, or at the first that does not happen in time.
class Plan {
public:
    struct Step {
        std::string what;
        std::function<void()> begin;
        std::function<bool()> done;
        double seconds = 10;
    };
    void Add(std::string what, std::function<void()> begin, std::function<bool()> done, double seconds = 10) {
        steps_.push_back(Step{std::move(what), std::move(begin), std::move(done), seconds});
    }
    void OnFrame() {
        if (next_ >= steps_.size()) return Finish();
        Step& step = steps_[next_];
        if (!begun_) {
            begun_ = true;
            since_ = Clock::now();
            if (step.begin) step.begin();
        }
        if (step.done()) {
            Report(true, step.what);
            ++next_;
            begun_ = false;
        } else if (std::chrono::duration<double>(Clock::now() - since_).count() > step.seconds) {
            Report(false, step.what + " (did not happen in time)");
            next_ = steps_.size();
            stopped_ = true;
        }
    }
    bool Complete() const { return next_ >= steps_.size() && !stopped_; }

private:
    void Finish() {
        if (finished_) return;
        finished_ = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    std::vector<Step> steps_;
    size_t next_ = 0;
    bool begun_ = false;
    bool finished_ = false;
    bool stopped_ = false;
    Clock::time_point since_;
};

// A game pad as SDL's virtual joystick layer makes one: buttons and axes numbered as the game
// controller's, so SDL maps it as a controller of its own accord.
class VirtualPad {
public:
    explicit VirtualPad(const char* name) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.name = name;
        int index = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        instance_ = joystick_ ? SDL_JoystickInstanceID(joystick_) : -1;
        if (!joystick_) std::printf("cannot make a virtual pad: %s\n", SDL_GetError());
    }
    void Button(SDL_GameControllerButton button, bool down) {
        if (joystick_) SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }
    void Axis(SDL_GameControllerAxis axis, int16_t value) {
        if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, axis, value);
    }
    void Unplug() {
        if (!joystick_) return;
        for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) != instance_) continue;
            SDL_JoystickClose(joystick_);
            joystick_ = nullptr;
            SDL_JoystickDetachVirtual(i);
            return;
        }
    }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
};

constexpr SDL_GameControllerButton DpadButton[4] = {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                                   SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

// The direction a worm heads after its key k: 0 up, 1 left, 2 down, 3 right.
int16_t DirectionOfKey(int k) { return static_cast<int16_t>((2 * k + 4) % 8); }
// A key that turns a worm heading `direction` (not its own way, nor back).
int TurningKey(int16_t direction) {
    for (int k = 0; k < 4; ++k)
        if (DirectionOfKey(k) % 4 != direction % 4) return k;
    return 0;
}
const char* KeyName(int k) {
    static const char* names[] = {"up", "left", "down", "right"};
    return names[k & 3];
}

struct Cell {
    int16_t x, y;
    bool operator==(const Cell&) const = default;
};

// Follows a worm's head from frame to frame.
class Trail {
public:
    void Watch(const PlayerRecord& w) {
        Cell c{w.x, w.y};
        if (cells_.empty() || !(cells_.back() == c)) cells_.push_back(c);
    }
    void Clear() { cells_.clear(); }
    size_t Steps() const { return cells_.empty() ? 0 : cells_.size() - 1; }
    const std::vector<Cell>& Cells() const { return cells_; }

private:
    std::vector<Cell> cells_;
};

// Whether the centre pixel of every cell the head passed (last `count` of them) shows the worm's
// own colours: the first worm's ramp is 150..157, the second's 159..166.
bool TrailShows(const uint8_t* display, const Trail& trail, int player, size_t count) {
    const auto& cells = trail.Cells();
    if (cells.size() < count) return false;
    for (size_t i = cells.size() - count; i < cells.size(); ++i) {
        int px = CellPixels * cells[i].x + 2, py = ArenaTop + CellPixels * cells[i].y + 2;
        int c = display[320 * py + px];
        int low = player == 0 ? 150 : 159;
        if (c < low || c > low + 7) return false;
    }
    return true;
}

// The screens a player passes on the way into a game.
enum class Screen { StartUp, Intro, Menu, Setup };

struct Game {
    std::unique_ptr<SdlMachine> machine;
    std::unique_ptr<Zulan> z;
    Screen screen = Screen::StartUp;
    // The main menu's and the new-game screen's state while they are up.
    MenuState* menu = nullptr;
    NewGameSetup* setup = nullptr;
};

// The archive is the build directory's; the game's files go to the current directory.
Places WindowPlaces;

Game MakeGame(SdlOptions options, Plan& plan, Zulan*& zulan, bool pausesOnFocusLoss = true) {
    Game g;
    g.machine = std::make_unique<SdlMachine>(options, [&plan] { plan.OnFrame(); }, pausesOnFocusLoss);
    g.z = MakeZulan(*g.machine);
    g.z->places = WindowPlaces;
    g.z->platform.random.Seed(99);
    zulan = g.z.get();
    return g;
}

// The program's own way into a game (Main's, as tests/support/menu_path.h takes it in process),
// telling the plan which screen is up. A closed window ends the run wherever it is.
void Run(Game& g) {
    Zulan& z = *g.z;
    try {
        StartUp(z);
        g.screen = Screen::Intro;
        Intro(z);
        g.screen = Screen::Menu;
        // MainMenu's and NewGame's own steps, with their state in view of the plan.
        FillBytes(z.SheetPage.data(), 0, 0);
        MenuState menu;
        g.menu = &menu;
        while (MenuFrame(z, menu) == MenuChoice::Stay) {
        }
        g.menu = nullptr;
        g.screen = Screen::Setup;
        NewGameSetup setup;
        g.setup = &setup;
        EnterSetup(z, setup);
        SetupChoice choice;
        do {
            choice = SetupFrame(z, setup);
        } while (choice == SetupChoice::Stay);
        g.setup = nullptr;
        if (choice == SetupChoice::Menu) return;
        StartGame(z, LivesFromText(setup.livesText));
        PlayRounds(z, RunRound);
        ShowHighScores(z, HighScoreFlags::Save | HighScoreFlags::EnterResults, ResultsOf(z));
    } catch (const ProgramExit&) {
    } catch (const QuitRequest&) {
    }
}

// Presses and lets go of a key or button every 100 ms while polled: a screen that clears the
// keys when it opens sees the next press.
class Tapper {
public:
    explicit Tapper(std::function<void(bool)> press) : press_(std::move(press)) {}
    void Poll() {
        auto now = Clock::now();
        if (now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        down_ = !down_;
        press_(down_);
    }
    void Stop() {
        if (down_) press_(false);
        down_ = false;
    }

private:
    std::function<void(bool)> press_;
    bool down_ = false;
    Clock::time_point last_{};
};

bool RoundBegun(const Zulan& z) { return z.game.players[0].stepDelay != 0 && z.game.players[1].stepDelay != 0; }

// The way through the intro and the menu to the new-game screen, with `press` as the key: it ends
// the intro, then takes the menu's first item, "Play".
void AddWayToSetup(Plan& plan, const Game& g, Tapper& press, const std::string& how) {
    auto until = [&g, &press](Screen screen) {
        return [&g, &press, screen] {
            if (g.screen == screen) {
                press.Stop();
                return true;
            }
            press.Poll();
            return false;
        };
    };
    plan.Add(how + " ends the intro: the main menu", nullptr, until(Screen::Menu), 30);
    plan.Add(how + " on \"Play\": the new-game screen", nullptr, until(Screen::Setup), 20);
}

int Pads(const std::string& shots) {
    Plan plan;
    Zulan* zulan = nullptr;
    SdlOptions options;
    Game g = MakeGame(options, plan, zulan);
    Zulan& z = *g.z;
    SdlMachine& m = *g.machine;
    VirtualPad first("first virtual pad");
    std::unique_ptr<VirtualPad> second;
    Trail trail[2];
    int turnKey = 0;
    int16_t want = 0;
    auto shot = [&](const std::string& name) {
        if (shots.empty()) return;
        uint16_t offset = 0;
        SaveBmp(m, (std::filesystem::path(shots) / name).string(), nullptr, offset);
    };
    auto watch = [&] {
        trail[0].Watch(z.game.players[0]);
        trail[1].Watch(z.game.players[1]);
    };
    Tapper tapA([&](bool down) { first.Button(SDL_CONTROLLER_BUTTON_A, down); });

    plan.Add("the first pad is taken for player 1", nullptr, [&] { return m.GamepadPlayers() == std::vector<int>{0}; });
    // Outside a round the pad moves through the screens with the arrows: in the main menu (which
    // takes Left and Right) and on the new-game screen, where player 1's own keys, I J K L here,
    // would type into the names.
    constexpr int16_t Ijkl[4] = {0x17, 0x24, 0x25, 0x26};
    std::array<char, 8> name{};
    int16_t before = 0;
    Tapper untilMenu([&](bool down) { first.Button(SDL_CONTROLLER_BUTTON_A, down); });
    plan.Add("A on the first pad ends the intro: the main menu", nullptr, [&] {
        if (g.screen == Screen::Menu && g.menu) {
            untilMenu.Stop();
            return true;
        }
        untilMenu.Poll();
        return false;
    }, 30);
    auto dpad = [&](const std::string& what, SDL_GameControllerButton button, std::function<int16_t()> value,
                    int16_t step) {
        plan.Add(what, [&, button, value] {
            before = value();
            first.Button(button, true);
        }, [&, button, value, step] {
            if (value() != before + step) return false;
            first.Button(button, false);
            return true;
        });
    };
    dpad("the D-pad's right moves the menu's selection", SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
         [&] { return g.menu ? g.menu->Selection : int16_t{-1}; }, 1);
    dpad("  and its left moves it back", SDL_CONTROLLER_BUTTON_DPAD_LEFT,
         [&] { return g.menu ? g.menu->Selection : int16_t{-1}; }, -1);
    plan.Add("player 1 takes I J K L", [&] {
        for (int d = 0; d < 4; ++d) z.game.settings.keys[ControlKeysPerWorm * 0 + d] = Ijkl[d];
    }, [] { return true; });
    Tapper toSetup([&](bool down) { first.Button(SDL_CONTROLLER_BUTTON_A, down); });
    plan.Add("A on \"Play\": the new-game screen", nullptr, [&] {
        if (g.screen == Screen::Setup && g.setup) {
            toSetup.Stop();
            name = z.game.players[0].name;
            return true;
        }
        toSetup.Poll();
        return false;
    }, 20);
    auto focus = [&] { return g.setup ? g.setup->focus : int16_t{-1}; };
    dpad("the D-pad's down moves the new-game screen's field", SDL_CONTROLLER_BUTTON_DPAD_DOWN, focus, 1);
    dpad("  and its up moves it back", SDL_CONTROLLER_BUTTON_DPAD_UP, focus, -1);
    plan.Add("  and nothing was typed into player 1's name", nullptr,
             [&] { return z.game.players[0].name == name; }, 0);
    plan.Add("A on the new-game screen starts a game with player 1 on I J K L", nullptr, [&] {
        if (RoundBegun(z)) {
            tapA.Stop();
            return true;
        }
        tapA.Poll();
        return false;
    }, 20);
    plan.Add("the worms run once the ready phase is over", [&] { trail[0].Clear(); }, [&] {
        watch();
        return trail[0].Steps() >= 2;
    });
    // A turn with the D-pad, then one with the stick: each held until the worm has gone two cells
    // the new way; the shot of that frame shows the corner.
    bool cornerShown = false;
    auto turn = [&](int player, std::function<void(int, bool)> press, const std::string& how, const std::string& file) {
        plan.Add(how + " turns player " + std::to_string(player + 1) + "'s worm", [&, player, press] {
            turnKey = TurningKey(z.game.players[player].direction);
            want = DirectionOfKey(turnKey);
            press(turnKey, true);
        }, [&, player, press, file] {
            watch();
            if (z.game.players[player].direction != want) trail[player].Clear();
            if (z.game.players[player].direction != want || trail[player].Steps() < 2) return false;
            press(turnKey, false);
            shot(file);
            cornerShown = TrailShows(m.DisplayPage(), trail[player], player, 3);
            std::printf("     (%s pressed; the head is at %d,%d)\n", KeyName(turnKey), z.game.players[player].x,
                        z.game.players[player].y);
            return true;
        });
        plan.Add("  the frame (" + file + ") shows the worm gone round the corner", nullptr,
                 [&] { return cornerShown; }, 0);
    };
    turn(0, [&](int k, bool down) { first.Button(DpadButton[k], down); }, "the D-pad", "pad_dpad.bmp");
    turn(0, [&](int k, bool down) {
        int16_t full = 30000;
        SDL_GameControllerAxis axis = (k == 1 || k == 3) ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY;
        int16_t value = (k == 0 || k == 1) ? static_cast<int16_t>(-full) : full;
        first.Axis(axis, down ? value : 0);
    }, "the left stick", "pad_stick.bmp");
    plan.Add("a second pad plugged in during the round is taken for player 2",
             [&] { second = std::make_unique<VirtualPad>("second virtual pad"); },
             [&] { return m.GamepadPlayers() == std::vector<int>{0, 1}; });
    turn(1, [&](int k, bool down) { second->Button(DpadButton[k], down); }, "the second pad's D-pad", "pad_second.bmp");
    int held = 0;
    plan.Add("a direction held on the first pad holds player 1's key down", [&] {
        turnKey = TurningKey(z.game.players[0].direction);
        held = z.game.settings.keys[ControlKeysPerWorm * 0 + turnKey];
        first.Button(DpadButton[turnKey], true);
    }, [&] { return z.platform.keyboard.state.pressed[held & 127] == 1; });
    plan.Add("pulling the first pad out lets go of the key; the second pad stays", [&] { first.Unplug(); }, [&] {
        return z.platform.keyboard.state.pressed[held & 127] == 0 && m.GamepadPlayers() == std::vector<int>{1};
    });
    Run(g);
    Report(plan.Complete(), "the whole plan ran");
    return failures ? 1 : 0;
}

int Focus(bool pauses, bool retrace) {
    Plan plan;
    Zulan* zulan = nullptr;
    SdlOptions options;
    options.gamepads = false;
    Game g = MakeGame(options, plan, zulan, pauses);
    Zulan& z = *g.z;
    Trail trail;
    Tapper enter([](bool down) { PushKey(SDL_SCANCODE_RETURN, down); });
    int32_t heldSince = 0;
    uint64_t frames = 0;
    auto lost = std::make_shared<Clock::time_point>();

    AddWayToSetup(plan, g, enter, "Enter");
    plan.Add("the setup screen is up (frames paced)", [&] { frames = g.machine->FramesBuilt(); },
             [&] { return g.machine->FramesBuilt() > frames + 20; });
    plan.Add("losing the focus on the setup screen presses nothing", [&] {
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        *lost = Clock::now();
    }, [&] {
        if (Clock::now() - *lost < std::chrono::milliseconds(300)) return false;
        for (uint8_t p : z.platform.keyboard.state.pressed)
            if (p) return false;
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        return true;
    });
    // With the retrace option a round builds a frame a retrace, as the other screens do.
    plan.Add("Enter starts a round, which runs (no pause left over)", [&] {
        if (retrace) z.game.settings.options |= Options::WaitRetrace;
    }, [&] {
        if (RoundBegun(z)) {
            enter.Stop();
            trail.Watch(z.game.players[0]);
            return trail.Steps() >= 2;
        }
        enter.Poll();
        return false;
    }, 20);
    if (pauses) {
        plan.Add("losing the focus in the round opens the pause screen", [&] {
            heldSince = z.game.held.heldSince;
            trail.Clear();
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        }, [&] { return z.game.held.heldSince != heldSince; });
        plan.Add("  the worms stand still while it is up", [&] {
            *lost = Clock::now();
            trail.Clear();
        }, [&] {
            trail.Watch(z.game.players[0]);
            if (trail.Steps() > 0) return false;
            return Clock::now() - *lost > std::chrono::milliseconds(600);
        }, 2);
        plan.Add("a key ends the pause and the round goes on", [&] {
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            PushKey(SDL_SCANCODE_SPACE, true);
        }, [&] {
            trail.Watch(z.game.players[0]);
            if (trail.Steps() == 1) PushKey(SDL_SCANCODE_SPACE, false);
            return trail.Steps() >= 3;
        });
    } else {
        plan.Add("with the option off, losing the focus leaves the round running", [&] {
            heldSince = z.game.held.heldSince;
            trail.Clear();
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        }, [&] {
            trail.Watch(z.game.players[0]);
            return trail.Steps() >= 4 && z.game.held.heldSince == heldSince;
        });
    }
    Run(g);
    Report(plan.Complete(), "the whole plan ran");
    return failures ? 1 : 0;
}

// The times of the first worm's steps in a round (the game's own time stamps, 4661 a second), and
// how many steps each picture shown brought: figures for the window benchmark.
int Steps(double seconds) {
    Plan plan;
    Zulan* zulan = nullptr;
    SdlOptions options;
    options.gamepads = false;
    std::vector<int32_t> steps;
    std::vector<uint64_t> stepNanos;
    Game g = MakeGame(options, plan, zulan);
    Zulan& z = *g.z;
    Tapper enter([](bool down) { PushKey(SDL_SCANCODE_RETURN, down); });
    Clock::time_point from;
    uint64_t frames0 = 0, presents0 = 0;
    AddWayToSetup(plan, g, enter, "Enter");
    plan.Add("a round runs", nullptr, [&] {
        if (RoundBegun(z) && z.game.players[0].lastStep != 0) {
            enter.Stop();
            return true;
        }
        enter.Poll();
        return false;
    }, 30);
    plan.Add("the steps are timed", [&] {
        from = Clock::now();
        frames0 = g.machine->FramesBuilt();
        presents0 = g.machine->Presents();
    }, [&] {
        const PlayerRecord& w = z.game.players[0];
        if (steps.empty() || steps.back() != w.lastStep) {
            steps.push_back(w.lastStep);
            stepNanos.push_back(g.machine->MonotonicNanos());
        }
        return std::chrono::duration<double>(Clock::now() - from).count() >= seconds;
    }, seconds + 5);
    Run(g);
    double wall = std::chrono::duration<double>(Clock::now() - from).count();
    if (steps.size() < 3) {
        std::printf("too few steps timed\n");
        return 1;
    }
    std::vector<double> gaps;
    for (size_t i = 1; i < steps.size(); ++i) {
        int32_t d = steps[i] - steps[i - 1];
        if (d > 0 && d < 2000) gaps.push_back(d);  // a crash or a new round in between is left out
    }
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    auto percentile = [&](double p) { return sorted[static_cast<size_t>(p * static_cast<double>(sorted.size() - 1))]; };
    double mean = 0, sd = 0, low = 1e9, high = 0;
    for (double d : gaps) {
        mean += d;
        low = std::min(low, d);
        high = std::max(high, d);
    }
    mean /= static_cast<double>(gaps.size());
    for (double d : gaps) sd += (d - mean) * (d - mean);
    sd = std::sqrt(sd / static_cast<double>(gaps.size()));
    constexpr double UnitsPerMs = 4661.0 / 1000.0;
    std::printf("frames_built_per_second=%.0f presents_per_second=%.1f steps=%zu step_delay=%d units (%.2f ms)\n",
                static_cast<double>(g.machine->FramesBuilt() - frames0) / wall,
                static_cast<double>(g.machine->Presents() - presents0) / wall, gaps.size(),
                z.game.players[0].stepDelay, z.game.players[0].stepDelay / UnitsPerMs);
    std::printf("step_interval_ms mean=%.2f sd=%.3f min=%.2f median=%.2f p95=%.2f max=%.2f (late by %.2f ms on average)\n",
                mean / UnitsPerMs, sd / UnitsPerMs, low / UnitsPerMs, percentile(0.5) / UnitsPerMs,
                percentile(0.95) / UnitsPerMs, high / UnitsPerMs, (mean - z.game.players[0].stepDelay) / UnitsPerMs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_game pads BUILD_DIR [SHOTS] | focus BUILD_DIR on|off|retrace | steps BUILD_DIR S\n");
        return 2;
    }
    std::string mode = argv[1];
    WindowPlaces.archiveDirectory = std::filesystem::absolute(argv[2]).string();
    // The plan pushes the pads' buttons while the window may not have the keyboard.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    try {
        if (mode == "pads") return Pads(argc > 3 ? argv[3] : "");
        if (mode == "focus" && argc > 3)
            return Focus(std::strcmp(argv[3], "off") != 0, std::strcmp(argv[3], "retrace") == 0);
        if (mode == "steps" && argc > 3) return Steps(std::atof(argv[3]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_game: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "window_game: unknown mode %s\n", mode.c_str());
    return 2;
}
