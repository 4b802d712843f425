#pragma once
// The computer at the keyboard: a worm it steers is driven by pressing and releasing that worm's
// own control keys, exactly where a player's fingers would, so everything else in the game (hot
// keys, pause, items, effects, replays) treats it as a player. It looks only at what is on the
// screen: the arena, both worms and the items. It never draws from the game's random generator:
// it has one of its own, seeded from the game's, so a game it plays replays exactly.
#include <array>
#include <cstdint>

#include "game/state.h"

namespace zulan {

struct Game;

// Who steers a worm. The order is the order of the setup screen's "Player:" row; Baseline is a
// plain opponent for measuring the others and is not offered there.
enum class PlayerKind : uint8_t { Human = 0, Easy = 1, Normal = 2, Hard = 3, Baseline = 4 };
constexpr int ChoosablePlayerKinds = 4;

// How the setup screen names a kind.
const char* PlayerKindText(PlayerKind kind);

// The computer's own small generator (splitmix64).
struct ComputerRandom {
    uint64_t state = 0;
    uint32_t Next();
    // 0..n-1
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

// What one computer worm keeps between frames.
struct ComputerMind {
    ComputerRandom random;
    // What it last saw: both heads. When anything moves it looks again, after its reaction time.
    int16_t seenX = -1, seenY = -1, seenOtherX = -1, seenOtherY = -1;
    bool stale = true;
    int16_t wait = 0;          // frames before it acts on what it saw
    int16_t pressedCode = -1;  // the key it holds down during this frame's steering, if any
};

// The room one decision needs, kept with the game so that no frame allocates.
struct ComputerScratch {
    // The first of the computer's steps at which a cell is surely free (0: free now).
    std::array<int16_t, ArenaLayerCells> freeFrom{};
    std::array<int16_t, ArenaLayerCells> mine{};    // steps from the candidate cell, -1 unreached
    std::array<int16_t, ArenaLayerCells> theirs{};  // the other worm's steps, -1 unreached
    std::array<int16_t, ArenaLayerCells> queue{};
};

// Told when a computer worm starts and ends a decision, so that a benchmark can time its
// thinking; the game itself reads no clock for it.
class DecisionObserver {
public:
    virtual void Deciding(int worm) = 0;
    virtual void Decided(int worm) = 0;

protected:
    ~DecisionObserver() = default;
};

struct Computers {
    std::array<PlayerKind, 2> kind{PlayerKind::Human, PlayerKind::Human};
    std::array<ComputerMind, 2> mind{};
    ComputerScratch scratch;
    DecisionObserver* observer = nullptr;

    bool Any() const { return kind[0] != PlayerKind::Human || kind[1] != PlayerKind::Human; }
    // Who plays each worm as the numbers of PlayerKind that files and command lines keep.
    std::array<int8_t, 2> Kinds() const { return {static_cast<int8_t>(kind[0]), static_cast<int8_t>(kind[1])}; }
    // -1 leaves a worm as it is.
    void SetKinds(const std::array<int8_t, 2>& kinds) {
        for (size_t p = 0; p < kind.size(); ++p)
            if (kinds[p] >= 0) kind[p] = static_cast<PlayerKind>(kinds[p]);
    }
};

// A new round: each computer worm's generator is seeded from the game's (without drawing from it)
// and it looks at the arena afresh.
void BeginComputerRound(Game& z);
// Before the worms are steered: each computer worm presses the key of the turn it wants; worm 2's
// stands aside while a player on another machine steers worm 2 (Machine::RemotePlayerJoined).
void ComputerKeysDown(Game& z);
// After the steering: the keys go up again, so no other screen ever finds them held.
void ComputerKeysUp(Game& z);

// The direction worm p of the game wants to move in next, as a `kind` player would choose it from
// what the arena shows. The same state and generator give the same choice.
int16_t ChooseDirection(const GameState& g, int p, PlayerKind kind, ComputerScratch& scratch, ComputerRandom& random);

}  // namespace zulan
