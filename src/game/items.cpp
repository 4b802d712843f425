/*
 * Runs the life of the items: when they appear, how long they lie, and what a worm gets for them.
 * UpdateItems is the frame's entry point; it ages each slot, draws its item and hands it to
 * TakeItem when a head lies on it. TakeItem changes the worm's record directly, while screen
 * effects are only noted in an effect slot for DrawEffects to carry out. PlaceItem refills a slot
 * and needs the grid up to date, since it searches there for free cells.
 */
#include "game/items.h"

#include <algorithm>
#include <string>
#include <utility>

#include "game/crashes.h"
#include "game/game.h"
#include "game/movement.h"
#include "gfx/blits.h"
#include "platform/time_stamps.h"
#include "services/message_line.h"

namespace zulan {

namespace {

// Effects count 4667 time units as a second.
constexpr int32_t EffectSecond = 4667;

// Tests one row in both worm layers. It does no range check of its own: PlaceItem draws x so that
// x + width is at most ArenaColumns - 1.
bool PlaceIsFree(const ArenaGrid& arena, int x, int y, int width) {
    // One cell more than the item covers must be free.
    for (int c = x; c <= x + width; ++c)
        if (arena.At(c, y, 0) != 0 || arena.At(c, y, 1) != 0) return false;
    return true;
}

void Post(Game& z, int16_t message, int16_t colour) {
    ShowInfoMessage(z, message, colour);
}

int16_t Add16(int16_t a, int b) { return static_cast<int16_t>(a + b); }

// The mask keeps the index within the four slots. DrawEffects updates freeEffectSlot; while all
// four are busy it keeps its last value, so a new effect then overwrites that slot.
EffectSlot& FreeEffect(Game& z) { return z.game.effects[static_cast<size_t>(z.game.freeEffectSlot) & 3]; }

void TakeItem(Game& z, int i, int p, int32_t now) {
    ItemSlot& item = z.game.items[i];
    PlayerRecord& w = z.game.players[p];
    // The name has to be set before any Post below.
    z.services.messages.MessageArg1 = TrimmedName(w);
    switch (item.kind) {
        case ItemKind::Food:
            w.targetLength = Add16(w.targetLength, 3 + z.platform.Random(2));
            w.score = Add16(w.score, 10);
            break;
        case ItemKind::Shrink:
            // Length and target drop together, so growth still owed is kept: target 8 and length 7
            // become 6 and 5, and CutTail clears the two cells. At 5 or less the worm stays whole
            // and gains 20 points instead.
            if (w.targetLength > 5) {
                w.targetLength = Add16(w.targetLength, -2);
                w.length = Add16(w.length, -2);
                CutTail(z, p, 2);
                Post(z, 0, 182);
                w.score = Add16(w.score, -5);
            } else {
                w.score = Add16(w.score, 20);
                Post(z, 1, 182);
            }
            break;
        case ItemKind::Slow:
            w.stepDelay = Add16(w.stepDelay, 70 + z.platform.Random(60));
            w.score = Add16(w.score, 1);
            break;
        case ItemKind::Fast:
            w.stepDelay = Add16(w.stepDelay, -(70 + z.platform.Random(60)));
            w.score = Add16(w.score, 1);
            break;
        case ItemKind::Stop:
            // A last step in the future holds the worm: StepWorms waits until stepDelay has passed
            // after that moment, 4 to 13 seconds from now.
            w.lastStep = TimeAfter(now, int64_t{4 + z.platform.Random(10)} * ItemSecond);
            Post(z, 2, 182);
            break;
        case ItemKind::Wave:
            FreeEffect(z).kind = EffectKind::Wave;
            FreeEffect(z).mode = static_cast<int16_t>(z.platform.Random(2) == 1 ? 0 : 3);
            Post(z, 3, 182);
            break;
        case ItemKind::Spin:
            FreeEffect(z).kind = EffectKind::Spin;
            Post(z, 4, 192);
            break;
        case ItemKind::Puzzle:
            FreeEffect(z).kind = EffectKind::Puzzle;
            ShuffleTileOrder(z);
            Post(z, 5, 192);
            break;
        case ItemKind::Snow:
            FreeEffect(z).kind = EffectKind::Snow;
            FreeEffect(z).param = z.platform.Random(8);
            Post(z, 6, 192);
            break;
        default:
            break;
    }
    // The stop item draws an end time too: a free slot gets one that nothing reads, a busy slot
    // (all four busy) has its end moved.
    if (item.kind >= ItemKind::Stop)
        FreeEffect(z).until = TimeAfter(now, int64_t{z.platform.Random(20)} * EffectSecond + 10000);
    // Slot 1 stays empty for 2 to 16 seconds, with due now meaning the time of the next item. The
    // other slots are refilled at once.
    if (i == 1) {
        item.kind = ItemKind::None;
        item.due = TimeAfter(now, int64_t{2 + z.platform.Random(15)} * ItemSecond);
    } else {
        PlaceItem(z, i);
    }
}

}  // namespace

void PlaceItem(Game& z, int slot) {
    ItemSlot& item = z.game.items[slot];
    int16_t kind = 0;
    int32_t lifetime = 0;
    Platform& pf = z.platform;
    if (slot == 0) {
        kind = pf.Random(6) == 4 ? ItemKind::Shrink : ItemKind::Food;
        int32_t now = pf.ReadTimeStamp();
        lifetime = TimeAfter(now, int64_t{7 + pf.Random(30)} * ItemSecond);
    } else if (slot == 1) {
        // The draw of 0 to 2 is added to Slow, so Slow, Fast and Stop must stay consecutive; the
        // same holds for the four kinds from Wave on.
        kind = static_cast<int16_t>(ItemKind::Slow + pf.Random(3));
        int32_t now = pf.ReadTimeStamp();
        lifetime = TimeAfter(now, int64_t{4 + pf.Random(15)} * ItemSecond);
    } else {
        kind = static_cast<int16_t>(ItemKind::Wave + pf.Random(4));
        int32_t now = pf.ReadTimeStamp();
        lifetime = TimeAfter(now, int64_t{2 + pf.Random(10)} * ItemSecond);
    }
    // (A picture wider than the arena would have no place at all.)
    auto width = static_cast<int16_t>(std::clamp<int>(z.game.ItemCellWidth[kind], 0, ArenaColumns - 2));
    int16_t x = 0, y = 0;
    // Never in row 36, never over the right edge, never on a body cell; the worms never cover
    // enough of the arena for the search to fail.
    do {
        // With a width of 3 the largest x is ArenaColumns - 4, which leaves room for the extra
        // cell that PlaceIsFree tests.
        x = static_cast<int16_t>(pf.Random(static_cast<uint16_t>(ArenaColumns - width)));
        y = static_cast<int16_t>(pf.Random(ArenaRows - 1));
    } while (!PlaceIsFree(z.game.arena, x, y, width));
    item.x = x;
    item.y = y;
    item.kind = kind;
    item.due = lifetime;
}

void UpdateItems(Game& z) {
    // This overwrites the start of the sheet page, so pictures loaded there earlier must be used
    // before this call.
    z.platform.store.LoadSlot(Slot::ItemPictures, z.SheetPage.data(), 0);
    for (int i = 0; i < ItemSlotsInPlay; ++i) {
        ItemSlot& item = z.game.items[i];
        // Worm 0 is served first. If it takes the item, worm 1 is tested against whatever the slot
        // holds then.
        for (int p = 0; p < 2; ++p) {
            int32_t now = z.platform.ReadTimeStamp();
            // due ends the lifetime of a lying item, or the wait of an empty slot. A slot at
            // NotYetPlaced takes the else branch first and so begins with a wait of 2 to 21
            // seconds.
            if (item.due < now) {
                if (i == 0 || item.kind == ItemKind::None) {
                    // Slot 0 always holds an item: one left lying is replaced elsewhere at once.
                    PlaceItem(z, i);
                } else {
                    item.kind = ItemKind::None;
                    item.due = TimeAfter(now, int64_t{2 + z.platform.Random(20)} * ItemSecond);
                }
            }
            if (item.kind < 0) continue;
            PutImage(z.gfx.clip, z.WorkPage.data(), z.SheetPage.data() + ItemPicturePitch * item.kind,
                     static_cast<int16_t>(CellPixels * item.x), static_cast<int16_t>(CellPixels * item.y + ArenaTop),
                     0);
            const PlayerRecord& w = z.game.players[p];
            if (w.y == item.y && w.x >= item.x && w.x < item.x + z.game.ItemCellWidth[item.kind])
                TakeItem(z, i, p, now);
        }
    }
}

void ShuffleTileOrder(Game& z) {
    auto& order = z.game.TileOrder;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) order[c][r] = static_cast<int16_t>(6 * r + c);
    // Only swaps follow the plain order, so each piece from 0 to 23 keeps exactly one tile, which
    // TileOfPiece relies on.
    for (int pass = 0; pass < 3; ++pass)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c) {
                int a = z.platform.Random(6);
                int b = z.platform.Random(4);
                std::swap(order[c][r], order[a][b]);
            }
}

}  // namespace zulan
