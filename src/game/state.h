#pragma once
// The records a game consists of: the two worms, the arena with one layer per worm, the items,
// the effects, the lens and a few counters, with the constant direction and corner tables.
#include <array>
#include <cstdint>

#include "gfx/wave_table.h"
#include "platform/keyboard.h"

namespace zulan {

constexpr int ArenaColumns = 64;
constexpr int ArenaRows = 37;
constexpr int ArenaLayerCells = ArenaColumns * ArenaRows;  // 2368
constexpr int CellPixels = 5;
constexpr int ArenaTop = 15;  // rows 0..14 of the screen are the status bar

struct Step {
    int16_t column, row;
};

// Direction 0 down, 2 right, 4 up, 6 left (odd values are the unused diagonals).
inline constexpr std::array<Step, 8> DirectionStep = {
    Step{0, 1}, Step{1, 1}, Step{1, 0}, Step{1, -1}, Step{0, -1}, Step{-1, -1}, Step{-1, 0}, Step{-1, 1}};

// Corner code by [previous direction / 2][new direction / 2]; 5 means no corner.
inline constexpr std::array<std::array<int16_t, 4>, 4> CornerTable = {
    std::array<int16_t, 4>{5, 3, 5, 0}, {1, 5, 0, 5}, {5, 2, 5, 1}, {2, 5, 3, 5}};

namespace WormFlags {
constexpr int16_t Stepped = 1;
constexpr int16_t Turned = 2;
}  // namespace WormFlags

struct PlayerRecord {
    int16_t x = 0;
    int16_t y = 0;
    int16_t direction = 0;
    int16_t lastDirection = 0;
    int16_t tailX = 0;
    int16_t tailY = 0;
    int16_t length = 0;
    int16_t targetLength = 0;
    int16_t lives = 0;
    int16_t score = 0;
    int16_t kills = 0;
    int16_t deaths = 0;
    int32_t lastStep = 0;
    int16_t stepDelay = 0;
    int16_t flags = 0;
    std::array<char, 8> name{};  // blank-padded, no terminator
    int16_t colour = 0;
    int32_t clockStart = 0;
};

// Cell (x, y) of layer p is element x + 64y + 2368p.
struct ArenaGrid {
    std::array<uint16_t, ArenaLayerCells * 2> cells{};
    uint16_t& At(int x, int y, int layer) { return cells[x + ArenaColumns * y + ArenaLayerCells * layer]; }
    uint16_t At(int x, int y, int layer) const { return cells[x + ArenaColumns * y + ArenaLayerCells * layer]; }
};

struct ItemSlot {
    int16_t kind = 0;  // -2 before the slot's first item of a game, -1 empty, 0..8 the item
    int16_t x = 0;
    int16_t y = 0;
    int32_t due = 0;
};

namespace EffectKind {
constexpr int16_t Free = 0, Wave = 1, Spin = 2, Puzzle = 3, Snow = 4;
}  // namespace EffectKind

struct EffectSlot {
    int16_t kind = 0;  // an EffectKind
    int32_t until = 0;
    int32_t param = 0;
    int16_t mode = 0;
};

struct LensState {
    int16_t lensX = 0;
    int16_t lensY = 0;
    int16_t lensStepX = 0;
    int16_t lensStepY = 0;
    int32_t lensUntil = 0;
};

struct SpinState {
    int16_t angleCount = 0;
    int16_t zoom = 0;
    int16_t zoomChange = 0;
    bool started = false;
};

namespace Options {
constexpr uint16_t WaitRetrace = 1;
constexpr uint16_t MenuRipple = 2;
constexpr uint16_t PlayIntro = 4;
constexpr uint16_t LeaveArenaEnds = 8;
}  // namespace Options

// The control keys of a new configuration: player 1 on the arrows with Right Shift and Ctrl,
// player 2 on W A S D with Tab and Alt (up, left, down, right, then the two extra keys).
constexpr std::array<int16_t, 12> DefaultKeys = {Key::Up, Key::Left, Key::Down, Key::Right, Key::RightShift, Key::Ctrl,
                                                 Key::W,  Key::A,    Key::S,    Key::D,     Key::Tab,        Key::Alt};

struct GameSettings {
    std::array<int16_t, 7> reserved{};
    uint16_t options = 0;
    int16_t language = 0;
    std::array<int16_t, 12> keys{};
};

// Time during which the game is held (the ready phase, the pause screen) is taken out of every
// game timer afterwards; this is where the held period began, and where the pause screen's
// circling star centre stands (it goes on where the last pause left it).
struct HeldTime {
    int32_t heldSince = 0;
    float angle = 0;
    // The pause screen is up (a player at another machine may end it with their Pause).
    bool pauseShown = false;
};

// The effects pass's own 200-unit tick.
struct EffectsTick {
    int32_t nextTick = 0;
};

// The crash remarks draw from a generator of their own that is never seeded, so every run
// makes the same remarks in the same order.
struct RemarkGenerator {
    uint32_t x = 0x50000;
};

struct GameState {
    std::array<PlayerRecord, 2> players{};
    ArenaGrid arena;
    std::array<ItemSlot, 10> items{};
    std::array<EffectSlot, 4> effects{};
    int16_t freeEffectSlot = 0;
    LensState lens;
    int16_t AnimationPhase = 0;
    int16_t GridLinesOn = 0;
    int16_t FrameRateShown = 0;
    std::array<int16_t, 2> MinuteAwarded{};
    std::array<std::array<int16_t, 11>, 17> TileOrder{};
    SpinState spin;
    std::array<int16_t, WaveTableSize> WaveTable{};
    std::array<int16_t, 10> ItemCellWidth{};
    GameSettings settings;
    HeldTime held;
    EffectsTick effectsTick;
    RemarkGenerator remarks;
};

}  // namespace zulan
