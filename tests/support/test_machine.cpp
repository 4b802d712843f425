/*
 * Drives the emulated PC from a simulated clock, so a test decides when time passes and what input
 * arrives. Sleeps, retraces and shown frames move one nanosecond counter, and that counter decides
 * which queued events are due and what time of day is reported. Palette writes, sleeps and printed
 * lines are recorded on the way through to the real machine code.
 */
#include "support/test_machine.h"

#include <algorithm>
#include <numeric>

#include "platform/retrace_timeline.h"

namespace zulan {

void TestHost::WaitRetrace() {
    // The next retrace strictly after now: frame k starts at k / 70.086 s.
    now_ = RetraceTimeline{}.NextTickAfter(now_);
    ++retraces;
}

void TestHost::FrameShown() {
    ++framesShown;
    // Runs before the clock moves on, so the callback still sees the time at which the frame was
    // shown.
    if (onFrame) onFrame(framesShown);
    Advance(frameNanos);
}

void TestHost::SleepUntil(uint64_t nanos) {
    paletteAtSleep.push_back(screen_ ? screen_->Dac() : std::array<uint8_t, 768>{});
    // A moment already past counts as a sleep of 0; the test also keeps the unsigned subtraction
    // from wrapping.
    sleeps.push_back(nanos > now_ ? nanos - now_ : 0);
    now_ = std::max(now_, nanos);
}

bool TestHost::NextEvent(HostEvent& event) {
    // A due close goes ahead of queued input, even input with an earlier time.
    if (quitAt_ && now_ >= *quitAt_) {
        quitAt_.reset();
        event = HostEvent{};
        event.kind = HostEvent::Kind::Closed;
        return true;
    }
    if (input_.empty() || input_.front().at > now_) return false;
    event = input_.front().event;
    input_.pop_front();
    return true;
}

TimeOfDay TestHost::GetTimeOfDay() {
    uint64_t hundredths = ((startTime.hours * 60ull + startTime.minutes) * 60ull + startTime.seconds) * 100ull +
                          startTime.hundredths + now_ / 10000000ull;
    // Wraps at midnight: 23:59:59.99 plus 10 ms is 8640000 hundredths, which becomes 0.
    hundredths %= 24ull * 60 * 60 * 100;
    TimeOfDay t;
    t.hundredths = static_cast<uint8_t>(hundredths % 100);
    t.seconds = static_cast<uint8_t>(hundredths / 100 % 60);
    t.minutes = static_cast<uint8_t>(hundredths / 6000 % 60);
    t.hours = static_cast<uint8_t>(hundredths / 360000);
    return t;
}

uint64_t TestHost::SleptNanos() const { return std::accumulate(sleeps.begin(), sleeps.end(), uint64_t{0}); }

// NextEvent looks only at the front, so an entry out of order would hold back those behind it.
void TestHost::QueueEvent(const HostEvent& event, uint64_t atNanos) {
    // Keep the queue in time order; events for the same moment stay in the order they were queued.
    auto it = std::upper_bound(input_.begin(), input_.end(), atNanos,
                               [](uint64_t at, const Queued& q) { return at < q.at; });
    input_.insert(it, Queued{atNanos, event});
}

void TestHost::QueueScanByte(uint8_t byte, uint64_t atNanos) {
    HostEvent event;
    event.kind = HostEvent::Kind::ScanByte;
    event.code = byte;
    QueueEvent(event, atNanos);
}

TestMachine::TestMachine(std::string commandLine, bool mousePresent, std::FILE* textEcho)
    : Machine(*this, MachineOptions{std::move(commandLine), textEcho, mousePresent, true}) {}

void TestMachine::SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    paletteWrites.push_back({index, red, green, blue});
    Machine::SetPaletteEntry(index, red, green, blue);
}

void TestMachine::PrintText(std::string_view text) {
    currentLine_.append(text);
    Machine::PrintText(text);
}

void TestMachine::EndTextLine() {
    printedLines_.push_back(currentLine_);
    currentLine_.clear();
    Machine::EndTextLine();
}

std::string TestMachine::TextRow(int row) const {
    std::string line;
    for (int c = 0; c < TextScreen::Columns; ++c) line.push_back(static_cast<char>(Text().Cell(row, c).character));
    // On a blank row the search gives npos, and adding 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

}  // namespace zulan
