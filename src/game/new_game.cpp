// The "NEW GAME" setup screen and the rounds of one game, up to the high scores.
#include "game/new_game.h"

#include <array>
#include <functional>
#include <string>

#include "services/high_scores.h"
#include "game/items.h"
#include "game/round.h"
#include "gfx/blits.h"
#include "gfx/font.h"
#include "gfx/page.h"
#include "gfx/stars.h"
#include "gfx/text.h"
#include "game/player_colours.h"
#include "services/text_entry.h"
#include "game/game.h"

namespace zulan {

namespace {

// The fields form three groups of four rows: 0 to 3 for worm 0, 4 to 7 for worm 1, 8 to 11 for the
// settings. FollowPointer and DrawFocusMark both calculate with this layout.
constexpr int FieldCount = 12;

struct Rect {
    int16_t x1, y1, x2, y2;
};

// The rectangle under the pointer that focuses each field.
// clang-format off
constexpr std::array<Rect, FieldCount> FieldRects = {{
    {20, 50, 150, 58}, {20, 60, 150, 68}, {20, 70, 150, 78}, {20, 80, 150, 88},          // worm 0
    {180, 50, 280, 58}, {180, 60, 280, 68}, {180, 70, 280, 78}, {180, 80, 280, 88},      // worm 1
    {80, 130, 180, 138}, {80, 140, 180, 148}, {80, 150, 180, 158}, {80, 160, 180, 168},  // settings
}};
// clang-format on
constexpr Rect StartButton = {10, 190, 80, 199};

namespace Field {
// These are indices into FieldRects, so a renumbered field needs its rectangle moved too.
constexpr int16_t Name0 = 0, Colour0 = 1, Player0 = 2, Name1 = 4, Colour1 = 5, Player1 = 6, Lives = 9, Extra = 11;
}

using SetupState = NewGameSetup;

// The focus runs round at both ends: Down on field 11 leads to 0, Up on field 0 to 11.
void MoveFocus(Game& z, SetupState& s) {
    Keyboard& keys = z.platform.keyboard;
    if (keys.KeyEvent(Key::Down) == KeyPressed) ++s.focus;
    if (keys.KeyEvent(Key::Up) == KeyPressed) --s.focus;
    if (s.focus > FieldCount - 1) s.focus = 0;
    if (s.focus < 0) s.focus = FieldCount - 1;
}

// The pointer focuses the field under it, but only when the mouse has moved and no button is down.
void FollowPointer(Game& z, SetupState& s) {
    Mouse& mouse = z.platform.mouse;
    // Without a mouse startHit keeps the value it had.
    if (mouse.MousePresent == 0) return;
    mouse.ReadMotion();
    const int16_t moved = static_cast<int16_t>(mouse.MouseX & mouse.MouseY);
    // After this poll the same two fields serve as the pointer position, which DrawCursor uses, so
    // the motion has to be taken out before it.
    mouse.PollMouse();
    if (moved != 0) {
        for (int i = 0; i < 4; ++i) {
            // Takes the same row of all three groups in turn. The rectangles do not overlap, so at
            // most one field can match.
            for (int field : {i, i + 4, i + 8}) {
                const Rect& r = FieldRects[field];
                if (mouse.PointerIn(r.x1, r.y1, r.x2, r.y2) == 0) s.focus = static_cast<int16_t>(field);
            }
        }
    }
    // The result steers two other places: 0 makes DrawPanels draw the button's frame, and 1 makes
    // SetupFrame start the game.
    s.startHit = mouse.PointerIn(StartButton.x1, StartButton.y1, StartButton.x2, StartButton.y2);
}

void DrawPanels(Game& z, const SetupState& s) {
    const ClipRect& clip = z.gfx.clip;
    uint8_t* page = z.WorkPage.data();
    // Six boxes, each one pixel further in on every side, from (8, 187)-(80, 198) to (13,
    // 192)-(75, 193). Their two shades run in opposite directions, 193 upwards and 199 downwards,
    // which gives the frame its relief.
    if (s.startHit == 0) {
        for (int i = 0; i < 6; ++i)
            DrawBox(clip, page, static_cast<int16_t>(8 + i), static_cast<int16_t>(187 + i),
                    static_cast<int16_t>(80 - i), static_cast<int16_t>(198 - i), static_cast<uint8_t>(193 + i),
                    static_cast<uint8_t>(199 - i));
    }
    // Each worm's panel is drawn in the brightest shade of that worm's colour ramp.
    DrawBox(clip, page, 10, 30, 150, 100, 150, 150);
    DrawBox(clip, page, 170, 30, 310, 100, 159, 159);
    DrawBox(clip, page, 70, 110, 250, 180, 220, 221);
}

void DrawTitles(Game& z) {
    const ClipRect& clip = z.gfx.clip;
    const InstalledFont& font = z.gfx.font;
    uint8_t* page = z.WorkPage.data();
    DrawText(clip, font, page, "NEW GAME", CentreText, 10, 238, TextStyle::Shaded | TextStyle::Underline);
    DrawText(clip, font, page, "ESC - Menu", 260, 190, 238, TextStyle::Shaded);
    DrawText(clip, font, page, "ENTER - Start", 10, 190, 238, TextStyle::Shaded);
}

// A short worm of four cells heading left in each panel, in the worm's own colours.
void DrawPreviewWorms(Game& z) {
    // The sheet page is shared working space, so the tiles are loaded anew each frame.
    z.platform.store.LoadSlot(Slot::WormTiles, z.SheetPage.data(), 0);
    for (int i = 0; i < 2; ++i) {
        // 240 and 30 are the values of WormTileSetBytes and TilePitch; the tiles used below are 0
        // for the head, 3 for a horizontal piece and 1 for the tail, set 5 pixels apart.
        const uint8_t* tiles = z.SheetPage.data() + 240 * i;
        const int16_t x = static_cast<int16_t>(160 * i + 50);
        PutImage(z.gfx.clip, z.WorkPage.data(), tiles + 30 * 0, x, 61, 0);
        PutImage(z.gfx.clip, z.WorkPage.data(), tiles + 30 * 3, static_cast<int16_t>(x + 5), 61, 0);
        PutImage(z.gfx.clip, z.WorkPage.data(), tiles + 30 * 3, static_cast<int16_t>(x + 10), 61, 0);
        PutImage(z.gfx.clip, z.WorkPage.data(), tiles + 30 * 1, static_cast<int16_t>(x + 15), 61, 0);
    }
}

// The mark starts 2 pixels left of and above the field's rectangle. Field 9, for example, is row 1
// of the settings: by = 128 + 10 = 138 and bx = 78, while its rectangle starts at (80, 140).
void DrawFocusMark(Game& z, const SetupState& s) {
    int16_t bx = 18, by = 48, first = 0;
    if (s.focus >= 8) {
        bx = 78, by = 128, first = 8;
    } else if (s.focus >= 4) {
        bx = 178, first = 4;
    }
    by = static_cast<int16_t>(by + 10 * (s.focus - first));
    DrawBox(z.gfx.clip, z.WorkPage.data(), bx, by, static_cast<int16_t>(bx + 100), static_cast<int16_t>(by + 10), 193,
            194);
}

void DrawLabels(Game& z) {
    const ClipRect& clip = z.gfx.clip;
    const InstalledFont& font = z.gfx.font;
    uint8_t* page = z.WorkPage.data();
    const uint8_t bold = TextStyle::Shaded | TextStyle::Bold;
    DrawText(clip, font, page, "Player 1", 50, 35, 237, bold);
    DrawText(clip, font, page, "Player 2", 215, 35, 237, bold);
    // Both panels have the same labels, 160 pixels apart, the distance also used for the preview
    // worms and the player rows.
    for (int16_t x : {int16_t{20}, int16_t{180}}) {
        DrawText(clip, font, page, "Name: ", x, 50, 201, TextStyle::Shaded);
        DrawText(clip, font, page, "Color:", x, 60, 201, TextStyle::Shaded);
        DrawText(clip, font, page, "Player:", x, 70, 201, TextStyle::Shaded);
    }
    DrawText(clip, font, page, "Game Settings", 125, 115, 238, TextStyle::Shaded | TextStyle::Underline);
    DrawText(clip, font, page, "Game Type:", 80, 130, 201, TextStyle::Shaded);
    DrawText(clip, font, page, "Normal", 140, 130, 201, TextStyle::Shaded | TextStyle::Italic);
    DrawText(clip, font, page, "Lives:", 80, 140, 201, TextStyle::Shaded);
}

// A name is edited as all of its eight characters and goes back blank-padded.
void EditName(Game& z, PlayerRecord& player, int16_t x, int16_t& cursor, int16_t inactive) {
    std::string text(player.name.data(), player.name.size());
    EditField(z, z.WorkPage.data(), text, x, 50, 201, 8, "", cursor, inactive);
    // Blanking first clears what is left of a longer old name: "ANN" is stored with five blanks
    // behind it.
    player.name.fill(' ');
    for (size_t i = 0; i < text.size() && i < player.name.size(); ++i) player.name[i] = text[i];
}

// The exclusive-or is 0 just for the field in focus: with focus 4, 4 ^ Name1 gives 0 while 4 ^
// Name0 gives 4. Each field has its own cursor entry, so its place survives a change of focus.
void EditFields(Game& z, SetupState& s) {
    auto& players = z.game.players;
    EditName(z, players[0], 50, s.cursor[0], static_cast<int16_t>(s.focus ^ Field::Name0));
    EditName(z, players[1], 210, s.cursor[1], static_cast<int16_t>(s.focus ^ Field::Name1));
    EditField(z, z.WorkPage.data(), s.extraText, 80, 160, 246, 16, "", s.cursor[2],
              static_cast<int16_t>(s.focus ^ Field::Extra));
    // The blank is among the characters passed here; LivesFromText skips it when the text is read.
    EditField(z, z.WorkPage.data(), s.livesText, 110, 140, 201, 2, "0123456789 ", s.cursor[3],
              static_cast<int16_t>(s.focus ^ Field::Lives));
}

// Writes straight into the player record, so a new colour stays even if the screen is left for the
// menu.
void ChooseColour(Game& z, const SetupState& s) {
    if (s.focus != Field::Colour0 && s.focus != Field::Colour1) return;
    int16_t& colour = z.game.players[s.focus == Field::Colour0 ? 0 : 1].colour;
    Keyboard& keys = z.platform.keyboard;
    bool changed = false;
    if (keys.KeyEvent(Key::Left) == KeyPressed) {
        --colour;
        changed = true;
    }
    if (keys.KeyEvent(Key::Right) == KeyPressed) {
        ++colour;
        changed = true;
    }
    if (z.platform.mouse.MouseLeftClick) {
        ++colour;
        changed = true;
    }
    // Colours run from 1 to 12 in a ring. The wrap comes before ApplyPlayerColours, which
    // therefore gets no 0 or 13 from here.
    if (colour < 1) colour = 12;
    if (colour > 12) colour = 1;
    // The colours are applied again only after a change, not on each frame the field has the
    // focus.
    if (changed) ApplyPlayerColours(z, PlayerColourMode::RestoreReference);
}

// Who steers the worm: Left and Right go through the choices, a click goes on to the next.
void ChoosePlayer(Game& z, const SetupState& s) {
    if (s.focus != Field::Player0 && s.focus != Field::Player1) return;
    PlayerKind& kind = z.computers.kind[s.focus == Field::Player0 ? 0 : 1];
    Keyboard& keys = z.platform.keyboard;
    int choice = static_cast<int>(kind);
    if (keys.KeyEvent(Key::Left) == KeyPressed) --choice;
    if (keys.KeyEvent(Key::Right) == KeyPressed) ++choice;
    if (z.platform.mouse.MouseLeftClick) ++choice;
    // In C++ the remainder of -1 is -1, so one round is added before the second remainder: Left on
    // choice 0 ends at ChoosablePlayerKinds - 1.
    choice = (choice % ChoosablePlayerKinds + ChoosablePlayerKinds) % ChoosablePlayerKinds;
    kind = static_cast<PlayerKind>(choice);
}

void DrawPlayerRows(Game& z) {
    for (int p = 0; p < 2; ++p)
        DrawText(z.gfx.clip, z.gfx.font, z.WorkPage.data(), PlayerKindText(z.computers.kind[p]),
                 static_cast<int16_t>(58 + 160 * p), 70, 201, TextStyle::Shaded);
}

void DrawCursor(Game& z) {
    const Mouse& mouse = z.platform.mouse;
    if (mouse.MousePresent == 0) return;
    // The offset of 5 puts the pointer's position inside the picture rather than at its corner.
    PutImage(z.gfx.clip, z.WorkPage.data(), z.shared.CursorImage.data(), static_cast<int16_t>(mouse.MouseX - 5),
             static_cast<int16_t>(mouse.MouseY - 5), 180);
}

// Input and drawing are mixed here, so the order matters. The page is cleared first and the cursor
// drawn last, to lie over everything. ChoosePlayer runs before DrawPlayerRows, so a new choice
// shows in the same frame.
void DrawSetupFrame(Game& z, SetupState& s) {
    FillBytes(z.WorkPage.data(), 0, 0);
    DrawStars(z, z.shared.Stars, 0);
    DrawPanels(z, s);
    DrawTitles(z);
    DrawPreviewWorms(z);
    DrawFocusMark(z, s);
    DrawLabels(z);
    EditFields(z, s);
    ChooseColour(z, s);
    ChoosePlayer(z, s);
    DrawPlayerRows(z);
    DrawCursor(z);
}

}  // namespace

// Anything but a digit is skipped: " 7" gives 7, "1 2" gives 12, and a text without digits gives
// 0. Each step is cut to 16 bits, which the two characters of the setup field never reach.
int16_t LivesFromText(const std::string& text) {
    int value = 0;
    for (char ch : text)
        if (ch >= '0' && ch <= '9') value = static_cast<int16_t>(value * 10 + (ch - '0'));
    return static_cast<int16_t>(value);
}

// Only the screen's own state starts afresh. Names, colours and the choice of who steers live in
// the game itself and are carried over from before.
void EnterSetup(Game& z, NewGameSetup& s) {
    s = NewGameSetup{};
    // This must follow the reset above, which would otherwise wipe the preset of 9 lives.
    s.livesText = NumberText(9);
    ApplyPlayerColours(z, PlayerColourMode::RestoreReference);
    // A key press left over from before must not act in the first SetupFrame, where Enter would
    // start the game at once.
    z.platform.keyboard.ClearKeys();
}

// One pass of the screen, without a loop of its own, so the caller repeats it while it returns
// Stay. The pointer comes after the keys and therefore wins if both move the focus in one frame.
SetupChoice SetupFrame(Game& z, NewGameSetup& s) {
    Keyboard& keys = z.platform.keyboard;
    MoveFocus(z, s);
    FollowPointer(z, s);
    DrawSetupFrame(z, s);
    WaitRetrace(z.machine, 1);
    PresentFrame(z.machine, z.WorkPage.data());
    // Leaving is tested before starting, so Escape wins over Enter in the same frame.
    if (keys.KeyEvent(Key::Escape) == KeyPressed || z.platform.mouse.MouseRightClick) return SetupChoice::Menu;
    // A click starts the game from the second frame the button is held: the first poll reports
    // the press itself.
    if (keys.KeyEvent(Key::Enter) == KeyPressed || s.startHit == 1) return SetupChoice::Start;
    return SetupChoice::Stay;
}

// Sets up what lasts for the whole game; the worms themselves are placed by ResetWorms before each
// round.
void StartGame(Game& z, int16_t lives) {
    GameState& g = z.game;
    for (PlayerRecord& p : g.players) {
        p.lives = lives;
        p.score = 0;
        p.clockStart = z.platform.ReadTimeStamp();
    }
    // An end time of 0 lies in the past, so DrawEffects neither draws nor moves a lens left from
    // an earlier game.
    g.lens.lensUntil = 0;
    g.freeEffectSlot = 0;
    for (EffectSlot& e : g.effects) e.kind = 0;
    for (int i = 0; i < 3; ++i) {
        // -2 is ItemKind::NotYetPlaced. With due at 0, the first UpdateItems gives slots 1 and 2 a
        // waiting time instead of an item.
        g.items[i].kind = -2;
        g.items[i].due = 0;
    }
    // Slot 0 gets its item here and is refilled whenever that one is taken or runs out.
    PlaceItem(z, 0);
}

// Plays at least one round, even with 0 lives, since the test comes at the end. The loop relies on
// the callback to lower the lives in z or to return EscResult; the count of rounds includes one
// ended by Esc.
int PlayRounds(Game& z, const std::function<int16_t(Game&)>& round) {
    const auto& players = z.game.players;
    int rounds = 0;
    int16_t result = 0;
    do {
        // New positions and short worms for each round, while lives and score run on.
        ResetWorms(z, -1);
        result = round(z);
        ++rounds;
    } while (players[0].lives >= 1 && players[1].lives >= 1 && result != EscResult);
    return rounds;
}

// The order is that of the worms: results[0] belongs to worm 0. The values are copied, so they no
// longer depend on the game state.
GameResults ResultsOf(const Game& z) {
    GameResults results;
    for (size_t k = 0; k < results.size(); ++k) {
        const PlayerRecord& p = z.game.players[k];
        results[k] = PlayerResult{p.name, p.score, p.kills, p.deaths};
    }
    return results;
}

// Returning to the menu leaves lives, score and items untouched, as StartGame runs only after the
// choice to start. Once started, a game always leads to the high scores, also when a round was
// ended by Esc.
void NewGame(Game& z) {
    NewGameSetup s;
    EnterSetup(z, s);
    SetupChoice choice;
    do {
        choice = SetupFrame(z, s);
    } while (choice == SetupChoice::Stay);
    if (choice == SetupChoice::Menu) return;
    StartGame(z, LivesFromText(s.livesText));
    PlayRounds(z, RunRound);
    ShowHighScores(z, HighScoreFlags::Save | HighScoreFlags::EnterResults, ResultsOf(z));
}

}  // namespace zulan
