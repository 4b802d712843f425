#include "game/round.h"

#include <cmath>
#include <string>

#include "game/computer_player.h"
#include "game/crashes.h"
#include "game/drawing.h"
#include "game/effects.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/items.h"
#include "game/movement.h"
#include "game/pause.h"
#include "gfx/blits.h"
#include "gfx/bmp.h"
#include "gfx/stars.h"
#include "platform/keyboard.h"
#include "platform/time_stamps.h"
#include "services/message_line.h"
#include "version.h"

namespace zulan {

namespace {

// The worms stand still for this long at the start of a round while the ready bar grows.
constexpr int32_t ReadyUnits = 8000;
constexpr int16_t RemotePlayerColour = 220;

float SecondsOfDay(Machine& machine) {
    TimeOfDay t = machine.GetTimeOfDay();
    return static_cast<float>((t.hours * 60 + t.minutes) * 60 + t.seconds) + static_cast<float>(t.hundredths) / 100.0f;
}

void CountFrame(Game& z, FrameRate& rate) {
    float now = SecondsOfDay(z.machine);
    // (A count that began before midnight starts again instead of waiting for a second that
    // never comes.)
    if (now - rate.lastSecond >= 1.0f || now < rate.lastSecond) {
        rate.shown = rate.frames;
        rate.lastSecond = SecondsOfDay(z.machine);
        rate.frames = 0;
    } else {
        rate.frames = static_cast<int16_t>(rate.frames + 1);
    }
}

void Announce(Game& z, std::string text, int16_t colour) { ShowMessage(z, std::move(text), colour); }

// A player steering worm 2 from another machine came or went: the message line says so, and
// whether the computer that plays worm 2 stands aside for them or takes the worm again. Every
// machine that plays the hosted game takes the change at the same frame, so it posts the same line.
const char* RemotePlayerText(RemotePlayerChange change, bool computerOnWormTwo) {
    switch (change) {
        case RemotePlayerChange::Joined:
            return computerOnWormTwo ? "Player 2 has joined: computer off" : "Player 2 has joined";
        case RemotePlayerChange::Left:
            return computerOnWormTwo ? "Player 2 has left: computer on" : "Player 2 has left";
        case RemotePlayerChange::Lost:
            break;
    }
    return computerOnWormTwo ? "Player 2 is lost: computer on" : "Player 2 is lost";
}

void RemotePlayerNotice(Game& z) {
    // (A player who left and came back while the game waited for them: both lines, in order.)
    for (RemotePlayerChange change{}; z.machine.TakeRemotePlayerChange(change);)
        Announce(z, RemotePlayerText(change, z.computers.kind[1] != PlayerKind::Human), RemotePlayerColour);
}

void HotKeys(Game& z, RoundOutcome& round) {
    Keyboard& keys = z.platform.keyboard;
    if (keys.KeyEvent(Key::Escape) == KeyPressed) {
        round.quit = true;
        round.result = EscResult;
    }
    if (keys.KeyEvent(Key::F1) == KeyPressed) z.game.FrameRateShown = z.game.FrameRateShown ? 0 : 1;
    if (keys.KeyEvent(Key::F11) == KeyPressed)
        Announce(z, std::string("Zulan v.") + VersionText + " " + CreditLine, 220);
    if (keys.KeyEvent(Key::F12) == KeyPressed) {
        // What is on the screen now: the frame before this one.
        // The message names the file as it is written, letter case and all.
        constexpr const char* ShotFile = "Zulancap.bmp";
        uint16_t offset = 0;
        SaveBmp(z.machine, z.places.PathOf(ShotFile), nullptr, offset);
        Announce(z, std::string("Screenshot saved to ") + ShotFile, 201);
    }
    if (keys.KeyEvent(KeyPause) != KeyUp) {
        // Losing the window's keyboard on the pause screen must not end the pause.
        z.machine.RoundInPlay(false);
        PauseGame(z);
        z.machine.RoundInPlay(true);
    }
    if (keys.KeyEvent(Key::LeftOfOne) == KeyPressed) Announce(z, "What!? Console?", 238);
}

bool RowIsEmpty(const uint16_t* row) {
    uint16_t any = 0;
    for (int x = 0; x < ArenaColumns; ++x) any |= row[x];
    return any == 0;
}

void DrawCells(Game& z, int p, const uint16_t* row, int y, int from, int to) {
    for (int x = from; x < to; ++x)
        if (row[x] != 0) DrawTile(z, p, TileForCell(row[x]), x, y);
}

// One worm's layer row by row; its head is drawn over its cell and tested there, before the
// cells after it (a remark posted by the test is drawn under them).
void DrawLayer(Game& z, int p, RoundOutcome& round) {
    const PlayerRecord& w = z.game.players[p];
    const uint16_t* cells = z.game.arena.cells.data() + ArenaLayerCells * p;
    for (int y = 0; y < ArenaRows; ++y) {
        const uint16_t* row = cells + ArenaColumns * y;
        if (y != w.y) {
            // Most rows hold nothing of a worm.
            if (!RowIsEmpty(row)) DrawCells(z, p, row, y, 0, ArenaColumns);
            continue;
        }
        DrawCells(z, p, row, y, 0, w.x + 1);
        DrawTile(z, p, Tile::Head, w.x, y);
        CrashTests(z, p, round);
        DrawCells(z, p, row, y, w.x + 1, ArenaColumns);
    }
}

void WormPass(Game& z, int p, RoundOutcome& round) {
    PlayerRecord& w = z.game.players[p];
    if (w.stepDelay > 600) w.stepDelay = 600;
    if (w.stepDelay < 100) w.stepDelay = 100;
    LengthBonus(z, p);
    DrawLayer(z, p, round);
    if (w.score < 0) w.score = 0;
}

// The bar grows from x = 110 and darkens as it grows; the picture above it blinks.
void DrawReadyBar(Game& z, int32_t roundStart) {
    int32_t elapsed = TimeSince(z.platform.ReadTimeStamp(), roundStart);
    auto bar = static_cast<int>(std::nearbyint(static_cast<double>(elapsed) * 90.0 / ReadyUnits));
    for (int i = 0; i <= bar; i += 5) {
        auto c = static_cast<uint8_t>(215 - i / 4);
        for (int16_t row = 120; row <= 121; ++row)
            DrawLine(z.gfx.clip, z.WorkPage.data(), static_cast<int16_t>(110 + i), row, static_cast<int16_t>(115 + i),
                     row, c, c);
    }
    z.platform.store.LoadSlot(Slot::ReadyPicture, z.SheetPage.data(), 0);
    if ((z.game.AnimationPhase & 4) == 0) PutImage(z.gfx.clip, z.WorkPage.data(), z.SheetPage.data(), 110, 90, 0);
}

}  // namespace

void BeginRound(Game& z, RoundState& round) {
    round = RoundState{};
    round.roundStart = z.platform.ReadTimeStamp();
    BeginHold(z);
    BeginComputerRound(z);
}

void PlayFrame(Game& z, RoundState& round) {
    RoundOutcome& outcome = round.outcome;
    FillBytes(z.WorkPage.data(), 0, 0);
    HotKeys(z, outcome);
    RemotePlayerNotice(z);
    ComputerKeysDown(z);
    SteerWorms(z);
    ComputerKeysUp(z);
    if (round.running) StepWorms(z);
    CountFrame(z, round.rate);
    DrawStars(z, z.shared.Stars, 0);
    UpdateItems(z);
    // The item pictures of this frame shared the tiles' place in the sheet page.
    z.platform.store.LoadSlot(Slot::WormTiles, z.SheetPage.data(), 0);
    WormPass(z, 0, outcome);
    WormPass(z, 1, outcome);
    if (round.running) FollowTails(z);
    DrawEffects(z);
    if (z.game.GridLinesOn) DrawGridLines(z);
    // The status bar comes back over whatever the effects drew there.
    z.platform.store.LoadSlot(Slot::StatusBar, z.WorkPage.data(), 0);
    DrawStatusTexts(z);
    ShowMessage(z);
    if (z.game.FrameRateShown) DrawFrameRate(z, round.rate.shown);
    if (!round.running) {
        DrawReadyBar(z, round.roundStart);
        if (TimeSince(z.platform.ReadTimeStamp(), round.roundStart) > ReadyUnits) {
            round.running = true;
            // The ready phase is taken out of every game timer.
            EndHold(z);
        }
    } else {
        DrawSurvivalClocks(z);
    }
    if (z.game.settings.options & Options::WaitRetrace) WaitRetrace(z.machine, 1);
    PresentFrame(z.machine, z.WorkPage.data());
}

namespace {

// The round is in play from its first frame to its last, however it is left.
class InPlay {
public:
    // The pads steer with the players' direction keys as the settings hold them now.
    explicit InPlay(Game& z) : machine_(z.machine) {
        std::array<std::array<int16_t, 4>, 2> keys{};
        for (int player = 0; player < 2; ++player)
            for (int direction = 0; direction < 4; ++direction)
                keys[player][direction] = z.game.settings.keys[ControlKeysPerWorm * player + direction];
        machine_.RoundInPlay(true, keys);
    }
    ~InPlay() { machine_.RoundInPlay(false); }
    InPlay(const InPlay&) = delete;
    InPlay& operator=(const InPlay&) = delete;

private:
    Machine& machine_;
};

}  // namespace

int16_t RunRound(Game& z) {
    RoundState round;
    {
        InPlay inPlay(z);
        BeginRound(z, round);
        do {
            PlayFrame(z, round);
        } while (!round.outcome.quit);
    }
    z.platform.RoundEnded();
    if (round.outcome.roundKills != 0) PlayRemark(z, round.outcome.roundKills);
    // The last frame stays on the screen for a moment.
    z.platform.DelayMs(300);
    return round.outcome.result;
}

}  // namespace zulan
