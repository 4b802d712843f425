#pragma once
// How each answer of the host is coded in a replay. The recorder and the player keep the same
// models and the same state, and run the same functions over them, one with the encoder and one
// with the decoder.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "replay/range_coder.h"

namespace zulan::replay {

// The host's calls, in the order of Host's own.
enum class Call : uint8_t { Clock, TimeOfDay, SleepUntil, WaitRetrace, FrameShown, Poll, NextEvent, LockLights, Count };
constexpr int CallKinds = static_cast<int>(Call::Count);

// A clock step larger than this (about 45 days) is not one a recording makes.
constexpr uint64_t MaxClockStepUnits = uint64_t{1} << 34;
constexpr uint32_t HundredthsPerDay = 24u * 60 * 60 * 100;

// Whether a call ended by throwing: the program's exit with its status (a host that gave up).
struct CallEnd {
    bool exited = false;
    int32_t exitStatus = 0;
};

// Nanoseconds on the clock as the game sees it: the start of the fine unit (256 timer clocks) a
// reading falls in. The game only ever looks at the clock in those units, so it sees exactly what
// it would have seen, and the replay stores unit steps, which are mostly zero.
uint64_t UnitsSince(uint64_t origin, uint64_t nanos);
uint64_t NanosOfUnits(uint64_t origin, uint64_t units);

class CallCoding {
public:
    CallCoding();

    template <typename Coder>
    void CodeEnd(Coder& coder, Call call, CallEnd& end);
    // Whether the host had an event, and which.
    template <typename Coder>
    bool CodeEvent(Coder& coder, bool any, HostEvent& event);
    // `nanos` is the host's reading when recording; the result is what the game is given.
    template <typename Coder>
    uint64_t CodeClock(Coder& coder, uint64_t nanos);
    template <typename Coder>
    TimeOfDay CodeTimeOfDay(Coder& coder, TimeOfDay time);
    template <typename Coder>
    uint8_t CodeLockLights(Coder& coder, uint8_t lights);
    // The host calls the game made since the last frame; a replay compares them frame by frame.
    template <typename Coder>
    uint64_t CodeFrameCalls(Coder& coder, uint64_t calls);

    // A wait or a frame since the clock was last read makes a step of the clock likely.
    void NoteWait() { waitedSinceClock_ = true; }

    bool ClockStarted() const { return clockStarted_; }
    uint64_t ClockOrigin() const { return clockOrigin_; }
    uint64_t ClockUnits() const { return clockUnits_; }
    uint64_t ClockNanos() const { return clockStarted_ ? NanosOfUnits(clockOrigin_, clockUnits_) : 0; }

private:
    std::array<Prob, CallKinds> exited_;
    NumberModel exitStatus_;

    // Events: whether there is one (after one or not), its kind, and what it carries.
    std::array<Prob, 2> any_;
    bool lastHadEvent_ = false;
    ByteModel kind_;
    std::array<NumberModel, 2> keyPosition_;  // down, up
    std::array<NumberModel, 2> pointerStep_;  // x, y
    int16_t pointerX_ = 0, pointerY_ = 0;
    ByteModel small_;  // buttons, pad controls and players, scan bytes
    std::array<Prob, 3> down_;  // buttons, pad controls, a lost keyboard

    bool clockStarted_ = false;
    bool waitedSinceClock_ = false;
    uint64_t clockOrigin_ = 0;
    uint64_t clockUnits_ = 0;
    NumberModel clockOriginModel_;
    std::array<NumberModel, 2> clockStep_;

    bool timeStarted_ = false;
    uint32_t hundredths_ = 0;
    NumberModel timeStart_;
    std::array<Prob, 2> timeSame_;
    NumberModel timeStep_;

    ByteModel lights_;

    uint64_t lastFrameCalls_ = 0;
    Prob frameCallsSame_;
    NumberModel frameCallsChange_;
};

template <typename Coder>
void CallCoding::CodeEnd(Coder& coder, Call call, CallEnd& end) {
    end.exited = CodeBit(coder, exited_[static_cast<int>(call)], end.exited) != 0;
    if (end.exited) end.exitStatus = static_cast<int32_t>(CodeSigned(coder, exitStatus_, end.exitStatus));
}

template <typename Coder>
bool CallCoding::CodeEvent(Coder& coder, bool any, HostEvent& e) {
    any = CodeBit(coder, any_[lastHadEvent_ ? 1 : 0], any) != 0;
    lastHadEvent_ = any;
    if (!any) return false;
    uint8_t kind = CodeByte(coder, kind_, static_cast<uint8_t>(e.kind));
    if (kind >= HostEvent::Kinds) {
        if constexpr (Coder::Decoding) coder.MarkFailed();
        kind = static_cast<uint8_t>(HostEvent::Kind::Closed);
    }
    HostEvent out;
    out.kind = static_cast<HostEvent::Kind>(kind);
    switch (out.kind) {
        case HostEvent::Kind::KeyDown:
        case HostEvent::Kind::KeyUp: {
            const int up = out.kind == HostEvent::Kind::KeyUp ? 1 : 0;
            uint64_t position = CodeNumber(coder, keyPosition_[up], static_cast<uint16_t>(e.code));
            if (position >= 0x8000) {
                if constexpr (Coder::Decoding) coder.MarkFailed();
                position = 0;
            }
            out.code = static_cast<int16_t>(position);
            break;
        }
        case HostEvent::Kind::PointerMove:
            out.x = static_cast<int16_t>(pointerX_ + CodeSigned(coder, pointerStep_[0], int64_t{e.x} - pointerX_));
            out.y = static_cast<int16_t>(pointerY_ + CodeSigned(coder, pointerStep_[1], int64_t{e.y} - pointerY_));
            pointerX_ = out.x;
            pointerY_ = out.y;
            break;
        case HostEvent::Kind::PointerButton:
            out.code = CodeByte(coder, small_, static_cast<uint8_t>(e.code));
            out.down = CodeBit(coder, down_[0], e.down) != 0;
            break;
        case HostEvent::Kind::Pad:
            out.code = CodeByte(coder, small_, static_cast<uint8_t>(e.code));
            out.player = CodeByte(coder, small_, e.player);
            out.down = CodeBit(coder, down_[1], e.down) != 0;
            break;
        case HostEvent::Kind::ScanByte:
            out.code = CodeByte(coder, small_, static_cast<uint8_t>(e.code));
            break;
        case HostEvent::Kind::FocusLost:
            out.down = CodeBit(coder, down_[2], e.down) != 0;
            break;
        case HostEvent::Kind::RemotePlayer: {
            uint8_t change = CodeByte(coder, small_, static_cast<uint8_t>(e.code));
            if (change >= RemotePlayerChanges) {
                if constexpr (Coder::Decoding) coder.MarkFailed();
                change = 0;
            }
            out.code = change;
            break;
        }
        case HostEvent::Kind::Closed:
            break;
    }
    e = out;
    return true;
}

template <typename Coder>
uint64_t CallCoding::CodeClock(Coder& coder, uint64_t nanos) {
    if (!clockStarted_) {
        clockOrigin_ = CodeNumber(coder, clockOriginModel_, nanos);
        clockStarted_ = true;
        waitedSinceClock_ = false;
        return clockOrigin_;
    }
    uint64_t step = 0;
    if constexpr (!Coder::Decoding) {
        // A clock that went back (it never should) stands still instead.
        uint64_t units = nanos > clockOrigin_ ? UnitsSince(clockOrigin_, nanos) : 0;
        step = units > clockUnits_ ? units - clockUnits_ : 0;
    }
    step = CodeNumber(coder, clockStep_[waitedSinceClock_ ? 1 : 0], step);
    if constexpr (Coder::Decoding) {
        if (step > MaxClockStepUnits) {
            coder.MarkFailed();
            step = 0;
        }
    }
    clockUnits_ += step;
    waitedSinceClock_ = false;
    return NanosOfUnits(clockOrigin_, clockUnits_);
}

template <typename Coder>
TimeOfDay CallCoding::CodeTimeOfDay(Coder& coder, TimeOfDay t) {
    uint32_t now = 0;
    if constexpr (!Coder::Decoding) {
        // Fields out of their ranges (no machine gives them) are held at their largest values.
        uint32_t h = t.hours < 24 ? t.hours : 23, m = t.minutes < 60 ? t.minutes : 59;
        uint32_t s = t.seconds < 60 ? t.seconds : 59, c = t.hundredths < 100 ? t.hundredths : 99;
        now = ((h * 60 + m) * 60 + s) * 100 + c;
    }
    if (!timeStarted_) {
        now = static_cast<uint32_t>(CodeNumber(coder, timeStart_, now));
        if (now >= HundredthsPerDay) {
            if constexpr (Coder::Decoding) coder.MarkFailed();
            now = 0;
        }
        timeStarted_ = true;
    } else {
        uint32_t step = (now + HundredthsPerDay - hundredths_) % HundredthsPerDay;
        int context = waitedSinceClock_ ? 1 : 0;
        if (CodeBit(coder, timeSame_[context], step == 0)) {
            step = 0;
        } else {
            uint64_t coded = CodeNumber(coder, timeStep_, step - 1);
            if (coded >= HundredthsPerDay - 1) {
                if constexpr (Coder::Decoding) coder.MarkFailed();
                coded = 0;
            }
            step = static_cast<uint32_t>(coded + 1);
        }
        now = (hundredths_ + step) % HundredthsPerDay;
    }
    hundredths_ = now;
    TimeOfDay out;
    out.hundredths = static_cast<uint8_t>(now % 100);
    out.seconds = static_cast<uint8_t>(now / 100 % 60);
    out.minutes = static_cast<uint8_t>(now / 6000 % 60);
    out.hours = static_cast<uint8_t>(now / 360000);
    return out;
}

template <typename Coder>
uint8_t CallCoding::CodeLockLights(Coder& coder, uint8_t lights) {
    return CodeByte(coder, lights_, lights);
}

template <typename Coder>
uint64_t CallCoding::CodeFrameCalls(Coder& coder, uint64_t calls) {
    if (CodeBit(coder, frameCallsSame_, calls == lastFrameCalls_)) {
        calls = lastFrameCalls_;
    } else {
        int64_t change = CodeSigned(coder, frameCallsChange_, static_cast<int64_t>(calls - lastFrameCalls_));
        calls = lastFrameCalls_ + static_cast<uint64_t>(change);
    }
    lastFrameCalls_ = calls;
    waitedSinceClock_ = true;
    return calls;
}

}  // namespace zulan::replay
