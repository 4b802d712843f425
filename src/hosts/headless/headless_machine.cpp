#include "hosts/headless/headless_machine.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "files/bmp_writer.h"
#include "hosts/headless/text_shot.h"
#include "platform/key_translation.h"
#include "platform/text_glyphs.h"

namespace zulan {

namespace {

// A program still running this long after its quit request has stopped listening; end it
// rather than let a test run for ever.
constexpr uint64_t QuitGraceNanos = 60ull * 1000000000ull;

}  // namespace

HeadlessMachine::HeadlessMachine(HeadlessOptions options)
    : MachineBase(std::move(options.commandLine), options.textEcho, options.mouse),
      script_(std::move(options.script)),
      onFrame_(std::move(options.onFrame)),
      maxNanos_(options.maxMs * 1000000ull) {}

void HeadlessMachine::WaitRetrace() {
    now_ = timeline_.NextTickAfter(now_);
    waitedSinceFrame_ = true;
    Progress();
}

void HeadlessMachine::SleepNanos(uint64_t nanos) {
    now_ += nanos;
    waitedSinceFrame_ = true;
    Progress();
    // Nothing is drawn while the program sleeps: a shot due inside a long delay shows what the
    // delay showed, not what comes after it.
    DeliverDue();
}

void HeadlessMachine::FrameShown() {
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

void HeadlessMachine::AddEvents(const std::vector<ScriptEvent>& events) {
    for (const ScriptEvent& e : events) {
        auto at = std::upper_bound(script_.begin() + static_cast<std::ptrdiff_t>(nextEvent_), script_.end(), e,
                                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.ms < b.ms; });
        script_.insert(at, e);
    }
}

uint64_t HeadlessMachine::MonotonicNanos() {
    if (clockReadSinceProgress_) now_ += FineUnitNanos;
    clockReadSinceProgress_ = true;
    idlePolls_ = 0;
    return now_;
}

TimeOfDay HeadlessMachine::GetTimeOfDay() {
    // The run starts at noon.
    uint64_t hundredths = 12ull * 3600 * 100 + now_ / 10000000ull;
    TimeOfDay t;
    t.hundredths = static_cast<uint8_t>(hundredths % 100);
    t.seconds = static_cast<uint8_t>(hundredths / 100 % 60);
    t.minutes = static_cast<uint8_t>(hundredths / 6000 % 60);
    t.hours = static_cast<uint8_t>(hundredths / 360000 % 24);
    return t;
}

void HeadlessMachine::Pump() {
    if (++idlePolls_ > IdlePollsBeforeTimeMoves) now_ += FineUnitNanos;
    DeliverDue();
    if (!quitPending_ && now_ >= maxNanos_) quitPending_ = true;
    if (quitPending_ && !quitSent_) {
        quitSent_ = true;
        quitSentAt_ = now_;
        throw QuitRequest{};
    }
    if (quitSent_ && now_ - quitSentAt_ > QuitGraceNanos) {
        std::fprintf(stderr, "zulan: the program did not end after the quit request\n");
        throw ProgramExit{ExitFailure};
    }
}

void HeadlessMachine::DeliverDue() {
    polledUpTo_ = now_;
    while (!quitPending_ && nextEvent_ < script_.size() && script_[nextEvent_].ms * 1000000ull <= now_)
        Deliver(script_[nextEvent_++]);
}

void HeadlessMachine::Deliver(const ScriptEvent& event) {
    switch (event.kind) {
        case ScriptEvent::Kind::Key:
            DeliverKey(event);
            break;
        case ScriptEvent::Kind::Mouse:
            MouseMovedTo(event.x * 2, event.y);
            break;
        case ScriptEvent::Kind::Button:
            MouseButton(event.button, event.down);
            break;
        case ScriptEvent::Kind::Shot:
            SaveShot(event.file);
            break;
        case ScriptEvent::Kind::Close:
            quitPending_ = true;
            break;
    }
}

void HeadlessMachine::DeliverKey(const ScriptEvent& event) {
    if (event.setOneCode >= 0) {
        DeliverScanByte(static_cast<uint8_t>(event.down ? event.setOneCode : event.setOneCode | 0x80));
        return;
    }
    // A second down without an up is the keyboard's repeat, as a held key sends it.
    KeyAction action = KeyAction::Break;
    if (event.down) action = held_[event.scancode] ? KeyAction::Repeat : KeyAction::Make;
    held_[event.scancode] = event.down;
    ScanBytes bytes = TranslateKey(event.scancode, action);
    for (int i = 0; i < bytes.count; ++i) DeliverScanByte(bytes.bytes[i]);
}

bool HeadlessMachine::SaveShot(const std::string& file) {
    if (VideoMode() == TextMode) {
        textShot_.resize(TextPixelBytes);
        RenderTextScreen(Text(), textShot_.data(), timeline_.TickAt(now_));
        return SaveTextShot(*this, file, textShot_.data());
    }
    return WriteBmp(*this, file, DisplayPage(), DisplayWidth, DisplayHeight, DisplayBytes);
}

}  // namespace zulan
