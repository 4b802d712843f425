#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "hosts/headless/text_shot.h"
#include "files/bmp_writer.h"
#include "platform/machine.h"
#include "platform/text_glyphs.h"

namespace zulan {

namespace {

// A program still running this long after its quit request has stopped listening; end it
// rather than let a test run for ever.
constexpr uint64_t QuitGraceNanos = 60ull * 1000000000ull;

}  // namespace

HeadlessHost::HeadlessHost(HeadlessOptions options)
    : script_(std::move(options.script)), onFrame_(std::move(options.onFrame)), maxNanos_(options.maxMs * 1000000ull) {}

void HeadlessHost::WaitRetrace() {
    now_ = timeline_.NextTickAfter(now_);
    waitedSinceFrame_ = true;
    Progress();
}

void HeadlessHost::SleepUntil(uint64_t nanos) {
    now_ = std::max(now_, nanos);
    waitedSinceFrame_ = true;
    Progress();
    // Nothing is drawn while the program sleeps: a shot due inside a long delay shows what the
    // delay showed, not what comes after it.
    DeliverDue();
}

void HeadlessHost::FrameShown() {
    // A loop that shows frames without waiting runs at the display's rate.
    if (!waitedSinceFrame_) now_ = timeline_.NextTickAfter(now_);
    waitedSinceFrame_ = false;
    ++frames_;
    Progress();
    // A test playing along looks at the frame first: what it adds for now (a shot of this very
    // frame, its next keys) is delivered with the events due.
    if (onFrame_) onFrame_();
    // As a window takes its events with every frame: a screen that only waits and shows frames
    // (the intro's squeeze) still gets its shots on time. A close waits for the next poll, here
    // and after a sleep.
    DeliverDue();
}

void HeadlessHost::AddEvents(const std::vector<ScriptEvent>& events) {
    for (const ScriptEvent& e : events) {
        auto at = std::upper_bound(script_.begin() + static_cast<std::ptrdiff_t>(nextEvent_), script_.end(), e,
                                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.ms < b.ms; });
        script_.insert(at, e);
    }
}

uint64_t HeadlessHost::MonotonicNanos() {
    if (clockReadSinceProgress_) now_ += FineUnitNanos;
    clockReadSinceProgress_ = true;
    idlePolls_ = 0;
    return now_;
}

TimeOfDay HeadlessHost::GetTimeOfDay() {
    // The run starts at noon.
    uint64_t hundredths = 12ull * 3600 * 100 + now_ / 10000000ull;
    TimeOfDay t;
    t.hundredths = static_cast<uint8_t>(hundredths % 100);
    t.seconds = static_cast<uint8_t>(hundredths / 100 % 60);
    t.minutes = static_cast<uint8_t>(hundredths / 6000 % 60);
    t.hours = static_cast<uint8_t>(hundredths / 360000 % 24);
    return t;
}

void HeadlessHost::Poll() {
    if (++idlePolls_ > IdlePollsBeforeTimeMoves) now_ += FineUnitNanos;
    DeliverDue();
    if (!quitPending_ && now_ >= maxNanos_) quitPending_ = true;
    if (quitPending_ && !quitSent_) {
        quitSent_ = true;
        quitSentAt_ = now_;
        HostEvent closed;
        closed.kind = HostEvent::Kind::Closed;
        due_.push_back(closed);
    }
    if (quitSent_ && now_ - quitSentAt_ > QuitGraceNanos) {
        std::fprintf(stderr, "zulan: the program did not end after the quit request\n");
        throw ProgramExit{ExitFailure};
    }
}

bool HeadlessHost::NextEvent(HostEvent& event) {
    if (due_.empty()) return false;
    event = due_.front();
    due_.pop_front();
    return true;
}

void HeadlessHost::DeliverDue() {
    polledUpTo_ = now_;
    while (!quitPending_ && nextEvent_ < script_.size() && script_[nextEvent_].ms * 1000000ull <= now_)
        Deliver(script_[nextEvent_++]);
}

void HeadlessHost::Deliver(const ScriptEvent& event) {
    HostEvent e;
    switch (event.kind) {
        case ScriptEvent::Kind::Key:
            if (event.setOneCode >= 0) {
                e.kind = HostEvent::Kind::ScanByte;
                e.code = static_cast<int16_t>(event.down ? event.setOneCode : event.setOneCode | 0x80);
            } else {
                e.kind = event.down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp;
                e.code = static_cast<int16_t>(event.scancode);
            }
            break;
        case ScriptEvent::Kind::Mouse:
            e.kind = HostEvent::Kind::PointerMove;
            e.x = static_cast<int16_t>(event.x);
            e.y = static_cast<int16_t>(event.y);
            break;
        case ScriptEvent::Kind::Button:
            e.kind = HostEvent::Kind::PointerButton;
            e.code = static_cast<int16_t>(event.button);
            e.down = event.down;
            break;
        case ScriptEvent::Kind::Shot:
            SaveShot(event.file);
            return;
        case ScriptEvent::Kind::Close:
            quitPending_ = true;
            return;
    }
    due_.push_back(e);
}

bool HeadlessHost::SaveShot(const std::string& file) {
    if (!screen_) return false;
    if (screen_->VideoMode() == TextMode) {
        textShot_.resize(TextPixelBytes);
        RenderTextScreen(screen_->Text(), textShot_.data(), timeline_.TickAt(now_));
        return SaveTextShot(*screen_, file, textShot_.data());
    }
    return WriteBmp(screen_->Dac(), file, screen_->DisplayMemory(), DisplayWidth, DisplayHeight, DisplayBytes);
}

}  // namespace zulan
