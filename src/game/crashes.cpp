/*
 * Settles what a head on a body cell costs, pays the length and minute bonuses and picks the
 * remarks. Scores, lives, deaths and kills change directly in the player records, while the
 * RoundOutcome passed in tells the caller that the round is over. A crash restarts the worm's
 * clockStart, from which SurvivalClock counts.
 */
#include "game/crashes.h"

#include <cmath>

#include "game/game.h"
#include "game/lens.h"
#include "game/movement.h"
#include "gfx/text.h"
#include "platform/time_stamps.h"
#include "services/message_line.h"

namespace zulan {

namespace {

constexpr int16_t LongWorm = 140;
constexpr int32_t ClockSecond = 4660;

// Information message 7: the length bonus.
constexpr int16_t LengthBonusMessage = 7;

void NameTheWorms(Game& z, int p) {
    z.services.messages.MessageArg1 = NameWithoutTrailingBlanks(z.game.players[p]);
    z.services.messages.MessageArg2 = NameWithoutTrailingBlanks(z.game.players[1 - p]);
}

// The sum is made as an int and then cut to 16 bits, so 32767 plus 1 wraps to -32768.
int16_t Add16(int16_t a, int b) { return static_cast<int16_t>(a + b); }

}  // namespace

std::string NameWithoutTrailingBlanks(const PlayerRecord& player) {
    size_t end = player.name.size();
    while (end > 0 && player.name[end - 1] == ' ') --end;
    return std::string(player.name.data(), end);
}

std::string TrimmedName(const PlayerRecord& player) {
    size_t begin = 0, end = player.name.size();
    while (end > 0 && player.name[end - 1] == ' ') --end;
    while (begin < end && player.name[begin] == ' ') ++begin;
    return std::string(player.name.data() + begin, end - begin);
}

void LengthBonus(Game& z, int p) {
    PlayerRecord& w = z.game.players[p];
    if (w.length <= LongWorm) return;
    w.length = 4;
    w.targetLength = 4;
    CutTail(z, p, 137);
    w.score = Add16(w.score, 200);
    w.lives = Add16(w.lives, 1);
    ShowInfoMessage(z, LengthBonusMessage, 192);
}

// The head's own cell must still be empty in its layer here, or it would count as a crash. The two
// tests are independent: a cell taken in both layers costs two lives.
void CrashTests(Game& z, int p, RoundOutcome& round) {
    PlayerRecord& w = z.game.players[p];
    PlayerRecord& other = z.game.players[1 - p];
    int16_t x = w.x, y = w.y;
    if (z.game.arena.At(x, y, p) != 0) {
        round.quit = true;
        w.deaths = Add16(w.deaths, 1);
        w.lives = Add16(w.lives, -1);
        NameTheWorms(z, p);
        w.score = Add16(w.score, -5);
        PlayRemark(z, RemarkGroup::OwnBody);
        w.clockStart = z.platform.ReadTimeStamp();
        StartLens(z);
    }
    if (z.game.arena.At(x, y, 1 - p) != 0) {
        round.quit = true;
        round.roundKills = Add16(round.roundKills, 1);
        other.kills = Add16(other.kills, 1);
        w.deaths = Add16(w.deaths, 1);
        w.lives = Add16(w.lives, -1);
        w.clockStart = z.platform.ReadTimeStamp();
        NameTheWorms(z, p);
        other.score = Add16(other.score, 2);
    }
}

std::string SurvivalClock(Game& z, int p) {
    PlayerRecord& w = z.game.players[p];
    int32_t seconds = TimeSince(z.platform.ReadTimeStamp(), w.clockStart) / ClockSecond;
    auto s = static_cast<int16_t>(seconds % 60);
    // Minutes wrap at 60: 125 seconds give 02:05, 3600 give 00:00 and pay nothing.
    auto m = static_cast<int16_t>((seconds / 60) % 60);
    std::string text = PadNumber(m, 2);
    text += ':';
    text += PadNumber(s, 2);
    // The second lasts many frames, so MinuteAwarded keeps minute 3 from paying its 30 points more
    // than once.
    if (m > 0 && s == 0 && m != z.game.MinuteAwarded[p]) {
        w.score = Add16(w.score, 10 * m);
        z.game.MinuteAwarded[p] = m;
    }
    return text;
}

float RandomFraction(RemarkGenerator& generator) {
    // The mask keeps x below 2^24, which a float holds exactly, so the fraction stays below 1.
    generator.x = (214013u * generator.x + 2531011u) & 0xFFFFFFu;
    return static_cast<float>(generator.x) / 16777216.0f;
}

void PlayRemark(Game& z, int16_t group) {
    const auto& ends = z.shared.MessageGroupEnd;
    if (group < 0 || group >= static_cast<int16_t>(ends.size())) return;
    // Each entry is a group's last index, inclusive: with ends 4 and 9, group 1 runs from 5 to 9.
    int lo = group == 0 ? 0 : ends[group - 1] + 1;
    int hi = ends[group];
    float f = RandomFraction(z.game.remarks);
    // Rounded to the nearest, halves to even: the first and last remark come up half as often.
    auto index = static_cast<int>(std::nearbyint(f * static_cast<float>(hi - lo) + static_cast<float>(lo)));
    ShowMessage(z, z.platform.store.GetText(index, TextSection::GameMessages), 182);
}

}  // namespace zulan
