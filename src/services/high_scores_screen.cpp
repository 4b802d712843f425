// The high-score screen: stars above, the fire below, and the rows sliding into place.
#include <array>
#include <string>

#include "gfx/font.h"
#include "gfx/page.h"
#include "gfx/palette_effects.h"
#include "gfx/stars.h"
#include "gfx/text.h"
#include "services/fire.h"
#include "services/high_scores.h"
#include "services/services.h"

namespace zulan {

namespace {

constexpr int SlideFrames = 100;

// What one row shows; made once before the screen runs, since the table does not change while
// it is shown.
struct RowTexts {
    std::string place, name, score, kills, deaths;
    bool isNew = false;
};

std::string ScoreText(int32_t score) {
    // One blank where a minus sign would stand.
    if (score < 0) return "-" + std::to_string(-static_cast<int64_t>(score));
    return " " + std::to_string(score);
}

std::array<RowTexts, HighScoreRows> MakeRowTexts(const HighScoreTable& table) {
    std::array<RowTexts, HighScoreRows> texts;
    for (int i = 0; i < HighScoreRows; ++i) {
        const HighScoreEntry& e = table.rows[i];
        RowTexts& t = texts[i];
        t.place = NumberText(static_cast<int16_t>(i + 1));
        t.name.assign(e.name.data(), e.name.size());
        t.score = ScoreText(e.score);
        t.kills = NumberText(e.kills);
        t.deaths = NumberText(e.deaths);
        t.isNew = (e.newMark & 3) != 0;
    }
    return texts;
}

void EnterResults(Services& z, const GameResults& results) {
    for (int k = 1; k <= 2; ++k) {
        const PlayerResult& p = results[static_cast<size_t>(k - 1)];
        EnterHighScore(z.services.scores, static_cast<int16_t>(k), p.name, p.score, p.kills, p.deaths);
    }
}

void DrawRows(Services& z, const std::array<RowTexts, HighScoreRows>& texts, int16_t c) {
    const ClipRect& clip = z.gfx.clip;
    const InstalledFont& font = z.gfx.font;
    uint8_t* page = z.WorkPage.data();
    for (int i = 0; i < HighScoreRows; ++i) {
        const RowTexts& t = texts[i];
        const int16_t d = static_cast<int16_t>(i * c);
        const int16_t y = static_cast<int16_t>(10 * i + 38);
        uint8_t colour = 201;
        if (t.isNew) {
            colour = 192;
            DrawText(clip, font, page, "NEW ->", 15, y, 183, TextStyle::Shaded);
        }
        DrawText(clip, font, page, t.place, 60, static_cast<int16_t>(y + d), 219, TextStyle::Shaded);
        DrawText(clip, font, page, t.name, static_cast<int16_t>(80 + d), y, colour, TextStyle::Shaded);
        DrawText(clip, font, page, t.score, static_cast<int16_t>(140 + d), y, colour, TextStyle::Shaded);
        DrawText(clip, font, page, t.kills, static_cast<int16_t>(200 - d), y, colour, TextStyle::Shaded);
        DrawText(clip, font, page, t.deaths, static_cast<int16_t>(240 - d), y, colour, TextStyle::Shaded);
    }
}

}  // namespace

int16_t ShowHighScores(Services& z, int16_t flags, const GameResults& results) {
    HighScoreTable& table = z.services.scores;
    Keyboard& keys = z.platform.keyboard;
    Mouse& mouse = z.platform.mouse;

    FillBytes(z.machine.DisplayPage(), 0, 0);
    const HighScoreLoad loaded = LoadHighScores(z.places, table, HighScoreFileName);
    if (loaded == HighScoreLoad::Foreign) flags = static_cast<int16_t>(flags | HighScoreFlags::Save);
    // A file that could not be read is never written over: it may hold a table worth more than
    // the defaults shown in its place. The save enters this game's results into the table as the
    // file holds it then, so a game in the same folder that saved meanwhile keeps its rows; this
    // screen showed the table as it was when it opened.
    const HighScoreTable shown = table;
    auto save = [&] {
        if (!(flags & HighScoreFlags::Save) || loaded == HighScoreLoad::Unreadable) return;
        std::string why;
        if (!SaveHighScoresSharing(z.places, shown, HighScoreFileName,
                                   (flags & HighScoreFlags::EnterResults) ? &results : nullptr, why))
            z.services.savesFailed.push_back(why);
    };
    for (int i = 0; i < HighScoreRows; ++i) table.rows[i].newMark = static_cast<uint16_t>(table.rows[i].newMark & ~3u);
    if (flags & HighScoreFlags::EnterResults) EnterResults(z, results);
    SortHighScores(table);

    const auto texts = MakeRowTexts(table);
    int16_t c = SlideFrames;
    keys.ClearKeys();
    FillBytes(z.SheetPage.data(), 0, 0);
    StartFire(z);

    try {
        for (;;) {
            FillBytes(z.WorkPage.data(), 0, 0);
            DrawStars(z, StarSettings{z.shared.Stars.count, z.shared.Stars.centreX, z.shared.Stars.centreY, 0}, 3);
            FireEffect(z);
            mouse.PollMouse();
            DrawText(z.gfx.clip, z.gfx.font, z.WorkPage.data(), "High Scores", CentreText, 10, 210,
                     TextStyle::Shaded | TextStyle::Bold);
            DrawText(z.gfx.clip, z.gfx.font, z.WorkPage.data(), "Name         Score     Kills    Deaths", 80, 28,
                     219, TextStyle::Shaded);
            // Only the menu's visit to a table just made from scratch underlines the title.
            if (flags == HighScoreFlags::Save) FillSpan(z.gfx.clip, z.WorkPage.data(), 120, 17, 78, 216);
            if (c > 0) --c;
            DrawRows(z, texts, c);
            WaitRetrace(z.machine, 1);
            PresentFrame(z.machine, z.WorkPage.data());
            if (mouse.MouseLeftClick == 1 || keys.AnyKeyDown()) break;
        }
    } catch (const QuitRequest&) {
        // The window was closed on the table: what the game has entered is kept before the
        // program ends.
        save();
        throw;
    }
    save();
    keys.ClearKeys();
    FillBytes(z.SheetPage.data(), 0, 0);
    RestorePalette(z.machine, z.shared.ReferencePalette);
    return flags;
}

}  // namespace zulan
