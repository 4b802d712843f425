#pragma once
// How each answer of the machine is coded in a replay. The recorder and the player keep the same
// models and the same state, and run the same functions over them, one with the encoder and one
// with the decoder.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "replay/range_coder.h"

namespace zulan::replay {

// The machine calls whose answers or side effects come from outside the program.
enum class Call : uint8_t { Pump, WaitRetrace, SleepNanos, FrameShown, Clock, TimeOfDay, LockLights, Mouse, Count };
constexpr int CallKinds = static_cast<int>(Call::Count);

// The most key bytes one call may hand over; a window flooded with events spreads them over calls.
constexpr uint64_t MaxEventBytes = 4096;
// A clock step larger than this (about 45 days) is not one a recording makes.
constexpr uint64_t MaxClockStepUnits = uint64_t{1} << 34;
constexpr uint32_t HundredthsPerDay = 24u * 60 * 60 * 100;

// What happened during one call besides its answer: key bytes handed to the game, and whether
// the call ended by throwing (a closed window, the program's end).
struct CallEvent {
    enum class Thrown : uint8_t { None = 0, Quit = 1, Exit = 2 };
    std::vector<uint8_t> bytes;
    Thrown thrown = Thrown::None;
    int32_t exitStatus = 0;
};

struct MouseRegisters {
    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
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
    void CodeEvent(Coder& coder, Call call, CallEvent& event);
    // `nanos` is the machine's reading when recording; the result is what the game is given.
    template <typename Coder>
    uint64_t CodeClock(Coder& coder, uint64_t nanos);
    template <typename Coder>
    TimeOfDay CodeTimeOfDay(Coder& coder, TimeOfDay time);
    template <typename Coder>
    uint8_t CodeLockLights(Coder& coder, uint8_t lights);
    // `in` the registers as the game passed them, `out` as the driver left them.
    template <typename Coder>
    MouseRegisters CodeMouse(Coder& coder, const MouseRegisters& in, MouseRegisters out);
    // The machine calls the game made since the last frame; a replay compares them frame by frame.
    template <typename Coder>
    uint64_t CodeFrameCalls(Coder& coder, uint64_t calls);

    // A wait or a frame since the clock was last read makes a step of the clock likely.
    void NoteWait() { waitedSinceClock_ = true; }

    bool ClockStarted() const { return clockStarted_; }
    uint64_t ClockOrigin() const { return clockOrigin_; }
    uint64_t ClockUnits() const { return clockUnits_; }
    uint64_t ClockNanos() const { return clockStarted_ ? NanosOfUnits(clockOrigin_, clockUnits_) : 0; }

private:
    static int MouseSlot(const MouseRegisters& in);

    std::array<Prob, CallKinds> event_;
    NumberModel eventBytes_;
    std::array<ByteModel, 2> keyByte_;  // after an E0 prefix, or not
    std::array<Prob, 3> thrown_;
    NumberModel exitStatus_;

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

    static constexpr int MouseSlots = 18;
    std::array<MouseRegisters, MouseSlots> mouseLast_{};
    std::array<std::array<Prob, 4>, MouseSlots> mouseSame_;
    std::array<std::array<Prob, 4>, MouseSlots> mouseAsPassed_;
    std::array<NumberModel, 4> mouseChange_;

    uint64_t lastFrameCalls_ = 0;
    Prob frameCallsSame_;
    NumberModel frameCallsChange_;
};

template <typename Coder>
void CallCoding::CodeEvent(Coder& coder, Call call, CallEvent& event) {
    bool any = !event.bytes.empty() || event.thrown != CallEvent::Thrown::None;
    if (!CodeBit(coder, event_[static_cast<int>(call)], any)) {
        if constexpr (Coder::Decoding) {
            event.bytes.clear();
            event.thrown = CallEvent::Thrown::None;
        }
        return;
    }
    uint64_t count = CodeNumber(coder, eventBytes_, event.bytes.size());
    if constexpr (Coder::Decoding) {
        if (count > MaxEventBytes) {
            coder.MarkFailed();
            count = 0;
        }
        event.bytes.resize(count);
    }
    for (uint64_t i = 0; i < count; ++i) {
        bool prefixed = i > 0 && event.bytes[i - 1] == 0xE0;
        event.bytes[i] = CodeByte(coder, keyByte_[prefixed], event.bytes[i]);
    }
    int thrown = static_cast<int>(event.thrown);
    int quitOrExit = CodeBit(coder, thrown_[0], thrown != 0);
    if (quitOrExit) thrown = 1 + CodeBit(coder, thrown_[1], thrown == 2);
    else thrown = 0;
    event.thrown = static_cast<CallEvent::Thrown>(thrown);
    if (thrown == 2) event.exitStatus = static_cast<int32_t>(CodeSigned(coder, exitStatus_, event.exitStatus));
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
MouseRegisters CallCoding::CodeMouse(Coder& coder, const MouseRegisters& in, MouseRegisters out) {
    int slot = MouseSlot(in);
    MouseRegisters& last = mouseLast_[slot];
    int16_t* o[4] = {&out.ax, &out.bx, &out.cx, &out.dx};
    const int16_t passed[4] = {in.ax, in.bx, in.cx, in.dx};
    int16_t* previous[4] = {&last.ax, &last.bx, &last.cx, &last.dx};
    for (int r = 0; r < 4; ++r) {
        if (CodeBit(coder, mouseSame_[slot][r], *o[r] == *previous[r])) {
            *o[r] = *previous[r];
        } else if (CodeBit(coder, mouseAsPassed_[slot][r], *o[r] == passed[r])) {
            *o[r] = passed[r];
        } else {
            int64_t change = CodeSigned(coder, mouseChange_[r], int64_t{*o[r]} - *previous[r]);
            *o[r] = static_cast<int16_t>(static_cast<uint16_t>(*previous[r] + change));
        }
        *previous[r] = *o[r];
    }
    return out;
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
