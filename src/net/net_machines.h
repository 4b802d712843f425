#pragma once
// The two machines a game over the network stands on. On the host, the machine around the real
// one presses the joining player's keys as player 2's (the host's own keys for player 2), holds
// the host's own keys back by the input delay, and keeps the joined peers up to date once a
// frame. On the joining side, the machine around the real one takes the player's own player 1
// keys out of what the keyboard sends and gathers them for the host.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/host_session.h"
#include "platform/machine.h"

namespace zulan::net {

// A machine that forwards every call to the one inside.
class ForwardingMachine : public Machine {
public:
    explicit ForwardingMachine(Machine& inner) : inner_(inner) {}

    uint8_t* DisplayPage() override { return inner_.DisplayPage(); }
    void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override {
        inner_.SetPaletteEntry(index, red, green, blue);
    }
    void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) override {
        inner_.GetPaletteEntry(index, red, green, blue);
    }
    void WaitRetrace() override { inner_.WaitRetrace(); }
    void FrameShown() override { inner_.FrameShown(); }
    uint16_t GetVideoMode(int16_t& columns) override { return inner_.GetVideoMode(columns); }
    void SetVideoMode(uint16_t mode) override { inner_.SetVideoMode(mode); }
    void ClearText() override { inner_.ClearText(); }
    void SetTextCursor(int row, int column) override { inner_.SetTextCursor(row, column); }
    void SetTextColour(uint8_t foreground, uint8_t background) override {
        inner_.SetTextColour(foreground, background);
    }
    void PrintText(std::string_view text) override { inner_.PrintText(text); }
    void EndTextLine() override { inner_.EndTextLine(); }
    void SetScanByteSink(ScanByteSink* sink) override { sink_ = sink; }
    uint8_t LockLights() override { return inner_.LockLights(); }
    void Pump() override { inner_.Pump(); }
    uint64_t MonotonicNanos() override { return inner_.MonotonicNanos(); }
    TimeOfDay GetTimeOfDay() override { return inner_.GetTimeOfDay(); }
    void SleepNanos(uint64_t nanos) override { inner_.SleepNanos(nanos); }
    void MouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) override { inner_.MouseCall(ax, bx, cx, dx); }
    const std::string& CommandLine() override { return inner_.CommandLine(); }
    void RoundInPlay(bool inPlay) override { inner_.RoundInPlay(inPlay); }

protected:
    Machine& inner_;
    ScanByteSink* sink_ = nullptr;
};

struct HostInputOptions {
    // Every frame waits until the joining player's keys for it have come, so that the game is
    // the same whatever the link does (the headless machine, whose clock is its own). In the
    // window the game keeps its own pace and late keys count from when they come.
    bool lockstep = false;
    // In lock step: how long the game waits for a first player before it plays on alone.
    uint32_t firstPlayerMs = 60000;
    uint64_t inputDelayNanos = 0;
    bool autoDelay = false;  // half the round trip to the joining player
    // The key code (set-1, without the break bit) that steers player 2 with a control, as the
    // host's game has it now.
    std::function<int(uint8_t control)> playerTwoKey;
    std::function<void(const std::string&)> lines;
};

class HostInputMachine final : public ForwardingMachine, private ScanByteSink {
public:
    HostInputMachine(Machine& inner, HostSession& session, HostInputOptions options);
    ~HostInputMachine() override;
    HostInputMachine(const HostInputMachine&) = delete;
    HostInputMachine& operator=(const HostInputMachine&) = delete;

    void Pump() override;
    void FrameShown() override;
    uint64_t Frames() const { return frame_; }
    uint64_t InputDelayNanos() const;

private:
    void OnScanByte(uint8_t byte) override;
    void Deliver(uint8_t byte);
    void TakeKeys();
    void PressDueKeys();
    void ReleasePlayerTwo();
    void ReleaseOwnDelayed(bool all);
    void WaitForPlayer();

    HostSession& session_;
    HostInputOptions options_;
    uint64_t frame_ = 0;
    bool playerEverJoined_ = false, aloneForGood_ = false;
    // The player's key messages not yet due, in a ring that never grows.
    std::vector<KeyMessage> due_;
    size_t dueHead_ = 0, dueCount_ = 0;
    std::array<bool, PlayerControls> held_{};
    // The host's own key bytes held back by the input delay, with the moment each came.
    struct Held {
        uint64_t nanos;
        uint8_t byte;
    };
    std::vector<Held> own_;
    size_t ownHead_ = 0;
};

// The joining player's own keys: the six that steer player 1 in its own zulan.cfg, and Pause.
class JoinKeysMachine final : public ForwardingMachine, private ScanByteSink {
public:
    JoinKeysMachine(Machine& inner, const std::array<int, PlayerControls>& ownKeys);
    ~JoinKeysMachine() override;
    JoinKeysMachine(const JoinKeysMachine&) = delete;
    JoinKeysMachine& operator=(const JoinKeysMachine&) = delete;

    // The keys gathered since the last take, as a message for `frame`.
    void TakeKeys(uint64_t frame, KeyMessage& keys);

private:
    void OnScanByte(uint8_t byte) override;
    void Pass(uint8_t byte);
    void Add(uint8_t control, bool down);

    std::array<int, PlayerControls> ownKeys_;
    KeyMessage gathered_;
    // Bytes of a prefix (E0) or of the Pause key's sequence, held until it is known what they are.
    std::array<uint8_t, 6> pending_{};
    size_t pendingCount_ = 0;
};

}  // namespace zulan::net
