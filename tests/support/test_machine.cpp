/*
 * Simulates the game's machine for tests: the clock is a plain counter, so a run takes no real
 * time and repeats exactly. Queued key bytes wait in time order until Pump finds them due, and
 * advancing the clock alone delivers nothing. Palette and text calls are recorded here and then
 * passed on to the base class, so its state stays current too.
 */
#include "support/test_machine.h"

#include <algorithm>
#include <numeric>

#include "platform/retrace_timeline.h"

namespace zulan {

TestMachine::TestMachine(std::string commandLine, bool mousePresent, std::FILE* textEcho)
    : MachineBase(std::move(commandLine), textEcho, mousePresent) {}

void TestMachine::SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    paletteWrites.push_back({index, red, green, blue});
    MachineBase::SetPaletteEntry(index, red, green, blue);
}

void TestMachine::WaitRetrace() {
    Pump();
    // The next retrace strictly after now: frame k starts at k / 70.086 s.
    now_ = RetraceTimeline{}.NextTickAfter(now_);
    ++retraces;
}

void TestMachine::FrameShown() {
    ++framesShown;
    // Runs before the clock moves, so the callback still sees the time at which the frame was
    // shown.
    if (onFrame) onFrame(framesShown);
    Advance(frameNanos);
}

void TestMachine::PrintText(std::string_view text) {
    currentLine_.append(text);
    MachineBase::PrintText(text);
}

void TestMachine::EndTextLine() {
    printedLines_.push_back(currentLine_);
    currentLine_.clear();
    MachineBase::EndTextLine();
}

void TestMachine::Pump() {
    ++pumps;
    if (quitAt_ && now_ >= *quitAt_) {
        // Cleared before the throw so that a later Pump carries on normally; bytes already due
        // stay queued for it.
        quitAt_.reset();
        throw QuitRequest{};
    }
    while (!input_.empty() && input_.front().at <= now_) {
        uint8_t byte = input_.front().byte;
        input_.pop_front();
        DeliverScanByte(byte);
    }
}

TimeOfDay TestMachine::GetTimeOfDay() {
    uint64_t hundredths = ((startTime.hours * 60ull + startTime.minutes) * 60ull + startTime.seconds) * 100ull +
                          startTime.hundredths + now_ / 10000000ull;
    // Wraps at midnight: a start of 23:59:59.99 plus 10 ms gives 8640000 hundredths, which becomes
    // 0, or 00:00:00.00.
    hundredths %= 24ull * 60 * 60 * 100;
    TimeOfDay t;
    t.hundredths = static_cast<uint8_t>(hundredths % 100);
    t.seconds = static_cast<uint8_t>(hundredths / 100 % 60);
    t.minutes = static_cast<uint8_t>(hundredths / 6000 % 60);
    t.hours = static_cast<uint8_t>(hundredths / 360000);
    return t;
}

void TestMachine::SleepNanos(uint64_t nanos) {
    // Taken before the clock moves, one entry per sleep, so index i here matches sleeps[i].
    paletteAtSleep.push_back(Dac());
    sleeps.push_back(nanos);
    now_ += nanos;
}

uint64_t TestMachine::SleptNanos() const { return std::accumulate(sleeps.begin(), sleeps.end(), uint64_t{0}); }

void TestMachine::MouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    ++mouseCalls;
    if (!mouseAnswers) {
        MachineBase::MouseCall(ax, bx, cx, dx);
        return;
    }
    const MouseAnswers& answer = *mouseAnswers;
    // Functions other than 3, 5 and 6 leave the registers as they came.
    if (ax == 3) {
        bx = answer.buttons;
        cx = answer.column;
        dx = answer.row;
    } else if (ax == 5) {
        bx = bx == 0 ? answer.leftPresses : answer.rightPresses;
    } else if (ax == 6) {
        // Saved first, because bx carries the button in and the count out.
        lastReleaseQuery = bx;
        bx = bx == 0 ? answer.leftReleases : answer.rightReleases;
    }
}

void TestMachine::QueueScanByte(uint8_t byte, uint64_t atNanos) {
    // Keep the queue in time order; bytes for the same moment stay in the order they were queued.
    auto it = std::upper_bound(input_.begin(), input_.end(), atNanos,
                               [](uint64_t at, const QueuedByte& q) { return at < q.at; });
    input_.insert(it, QueuedByte{atNanos, byte});
}

std::string TestMachine::TextRow(int row) const {
    std::string line;
    for (int c = 0; c < TextScreen::Columns; ++c) line.push_back(static_cast<char>(Text().Cell(row, c).character));
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

}  // namespace zulan
