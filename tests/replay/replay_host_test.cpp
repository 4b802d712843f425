// Recording and playing back on test hosts: a small stand-in for the game makes the calls a
// game makes on its PC, and writes down everything the PC hands it. Played back, it must be handed the
// same things at the same calls, and any difference must stop the playback where it shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "replay/recording_host.h"
#include "replay/replay_file.h"
#include "replay/replay_host.h"
#include "platform/timer.h"
#include "support/files.h"
#include "support/test_machine.h"

namespace zulan::replay {
namespace {

constexpr uint64_t Ms = 1000000;

// The PC of the runs: a command line and a mouse.
MachineOptions Pc() { return MachineOptions{"-more", nullptr, true, true}; }

// The test host, handing over key bytes while a frame is shown, as the window does, and the
// pointer as the test moves it.
struct KeyHost : TestHost {
    KeyHost() {
        onFrame = [this](int frame) {
            for (uint8_t b : duringFrame[frame]) QueueScanByte(b, Now());
        };
    }
    void MoveMouse(int driverX, int driverY) {
        HostEvent e{HostEvent::Kind::PointerMove};
        e.x = static_cast<int16_t>(driverX / 2);
        e.y = static_cast<int16_t>(driverY);
        QueueEvent(e, Now());
    }
    void SetMouseButton(int button, bool down) {
        HostEvent e{HostEvent::Kind::PointerButton};
        e.code = static_cast<int16_t>(button);
        e.down = down;
        QueueEvent(e, Now());
    }
    std::map<int, std::vector<uint8_t>> duringFrame;
};

// What the stand-in does differently in a run.
struct Plan {
    int frames = 600;
    std::set<int> roundEnds = {200, 201, 450};
    int extraCallInFrame = -1;
    int endsAfter = -1;  // the game ends after this frame, instead of after the last
    std::function<void(int frame)> beforeFrame;
};

class StandIn : public ScanByteSink {
public:
    StandIn(Machine& machine, RunObserver& observer) : m_(machine), observer_(observer) {}

    void OnScanByte(uint8_t b) override { Note("key " + std::to_string(b)); }

    void Run(const Plan& plan) {
        m_.SetScanByteSink(this);
        Note("lights " + std::to_string(m_.LockLights()));
        Note("command " + m_.CommandLine());
        for (frame = 1; frame <= plan.frames; ++frame) {
            if (plan.beforeFrame) plan.beforeFrame(frame);
            m_.RoundInPlay(frame >= 240 && frame < 260);
            m_.Pump();
            for (RemotePlayerChange change{}; m_.TakeRemotePlayerChange(change);)
                Note("remote player " + std::to_string(static_cast<int>(change)) +
                     (m_.RemotePlayerJoined() ? " steers worm 2" : ""));
            Note("clock " + std::to_string(m_.MonotonicNanos()));
            Note("clock " + std::to_string(m_.MonotonicNanos()));
            TimeOfDay t = m_.GetTimeOfDay();
            Note("time " + std::to_string(t.hours) + ":" + std::to_string(t.minutes) + ":" +
                 std::to_string(t.seconds) + "." + std::to_string(t.hundredths));
            MouseReading at = m_.ReadMouse();
            int16_t presses = m_.MousePresses(static_cast<int16_t>(frame % 2));
            int16_t releases = m_.MouseReleases(static_cast<int16_t>(frame % 2));
            int16_t mx = 7, my = 8;
            m_.MouseMotion(mx, my);
            Note("mouse " + std::to_string(at.buttons) + " " + std::to_string(at.column) + " " +
                 std::to_string(at.row) + " " + std::to_string(presses) + " " + std::to_string(releases) + " " +
                 std::to_string(mx) + " " + std::to_string(my));
            m_.DisplayPage()[frame % DisplayBytes] = static_cast<uint8_t>(frame);
            m_.SetPaletteEntry(static_cast<uint8_t>(frame), 1, 2, 3);
            if (frame == plan.extraCallInFrame) m_.Pump();
            if (frame % 7 == 0) m_.SleepNanos(3 * Ms);
            else m_.WaitRetrace();
            m_.FrameShown();
            if (plan.roundEnds.count(frame)) observer_.RoundEnded();
            if (frame == plan.endsAfter) break;
        }
        m_.SetScanByteSink(nullptr);
    }

    std::vector<std::string> seen;
    int frame = 0;

private:
    void Note(const std::string& what) { seen.push_back("frame " + std::to_string(frame) + ": " + what); }

    Machine& m_;
    RunObserver& observer_;
};

class ReplayHostTest : public ::testing::Test {
protected:
    // The stand-in's run on `inner` through a recorder, finished as the program would be.
    std::vector<std::string> Record(KeyHost& inner, const Plan& plan) {
        RecordingHost recorder(inner, path);
        std::string error;
        ReplayHeader header;
        header.program = "test";
        header.commandLine = Pc().commandLine;
        EXPECT_TRUE(recorder.Start(header, error)) << error;
        Machine machine(recorder, Pc());
        StandIn game(machine, recorder);
        recorder.SetStateDigest([&] { return game.seen.size(); });
        try {
            game.Run(plan);
        } catch (const QuitRequest&) {
            game.seen.push_back("quit");
        }
        EXPECT_TRUE(recorder.Finish(error)) << error;
        return game.seen;
    }

    ReplayFile Load() {
        ReplayFile file;
        std::string error;
        EXPECT_TRUE(LoadReplay(path, file, error)) << error;
        return file;
    }

    // The stand-in's run played back; the message of a stop, empty when it played to the end.
    std::string Play(const ReplayFile& file, const Plan& plan, std::vector<std::string>* seen = nullptr,
                     std::function<uint64_t(const StandIn&)> digest = nullptr) {
        TestHost inner;
        ReplayHost replay(inner, file, Pace::Virtual);
        Machine machine(replay, Pc());
        StandIn game(machine, replay);
        replay.SetStateDigest([&] { return digest ? digest(game) : game.seen.size(); });
        std::string stopped;
        try {
            try {
                game.Run(plan);
            } catch (const QuitRequest&) {
                game.seen.push_back("quit");
            }
            replay.Finish();
        } catch (const ReplayStopped& stop) {
            stopped = stop.message;
        }
        if (seen) *seen = game.seen;
        matched = replay.CheckpointsMatched();
        return stopped;
    }

    test::ScratchDir dir;
    std::string path = dir.File("run.zrp");
    uint64_t matched = 0;
};

TEST_F(ReplayHostTest, ThePlaybackIsHandedWhatTheRecordingWas) {
    KeyHost inner;
    inner.startTime = {23, 59, 59, 50};  // the time of day passes midnight during the run
    inner.lockLights = 6;
    for (int i = 0; i < 40; ++i) inner.QueueScanByte(static_cast<uint8_t>(0x10 + i), (100 + 150 * i) * Ms);
    inner.duringFrame[30] = {0xE0, 0x48, 0xE0, 0xC8};
    inner.duringFrame[300] = {0x1D};
    Plan plan;
    plan.beforeFrame = [&](int frame) {
        if (frame % 50 == 0) inner.MoveMouse(frame % 640, frame % 200);
        inner.SetMouseButton(0, frame % 90 < 10);
        // A byte arriving between two calls reaches the game at the next one.
        if (frame == 123) inner.QueueScanByte(0x39, inner.Now());
        // The keyboard lost in a round presses Pause; a pad's button is Enter.
        if (frame == 250) {
            HostEvent lost{HostEvent::Kind::FocusLost};
            lost.down = true;
            inner.QueueEvent(lost, inner.Now());
        }
        // A player on another machine comes, goes and comes again, goes and comes back between two
        // looks, and is lost.
        for (auto [at, change] : {std::pair{100, RemotePlayerChange::Joined}, {130, RemotePlayerChange::Left},
                                  {131, RemotePlayerChange::Joined}, {400, RemotePlayerChange::Left},
                                  {400, RemotePlayerChange::Joined}, {520, RemotePlayerChange::Lost}}) {
            if (frame != at) continue;
            HostEvent remote{HostEvent::Kind::RemotePlayer};
            remote.code = static_cast<int16_t>(change);
            inner.QueueEvent(remote, inner.Now());
        }
        if (frame == 255 || frame == 256) {
            HostEvent pad{HostEvent::Kind::Pad};
            pad.player = 1;
            pad.code = static_cast<int16_t>(PadControl::Confirm);
            pad.down = frame == 255;
            inner.QueueEvent(pad, inner.Now());
        }
    };
    std::vector<std::string> recorded = Record(inner, plan);

    std::vector<std::string> played;
    EXPECT_EQ(Play(Load(), plan, &played), "");
    EXPECT_EQ(played, recorded);
    ReplayFile file = Load();
    EXPECT_TRUE(file.complete);
    EXPECT_EQ(matched, file.blocks.size());
    int roundEnds = 0;
    for (const BlockInfo& b : file.blocks) roundEnds += b.kind == BlockEnd::RoundEnd;
    EXPECT_EQ(roundEnds, 3);
    EXPECT_GE(file.blocks.size() - roundEnds - 1, 2u) << "blocks of two seconds of play between the round ends";
    // The recorded bytes were seen by the stand-in where the PC delivered them.
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "frame 123: key 57"), recorded.end());
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "frame 30: key 200"), recorded.end());
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "frame 250: key 225"), recorded.end()) << "Pause";
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "frame 255: key 28"), recorded.end()) << "the pad's Enter";
    std::vector<std::string> remote;
    for (const std::string& line : recorded)
        if (line.find("remote player") != std::string::npos) remote.push_back(line);
    EXPECT_EQ(remote, (std::vector<std::string>{"frame 100: remote player 0 steers worm 2", "frame 130: remote player 1",
                                                "frame 131: remote player 0 steers worm 2",
                                                "frame 400: remote player 1 steers worm 2",
                                                "frame 400: remote player 0 steers worm 2", "frame 520: remote player 2"}));
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "frame 1: time 23:59:59.50"), recorded.end());
    EXPECT_NE(std::find_if(recorded.begin(), recorded.end(),
                           [](const std::string& line) { return line.find(": time 0:0:") != std::string::npos; }),
              recorded.end())
        << "the run went past midnight";
}

TEST_F(ReplayHostTest, TheGameReadsTheSameTimeStampsThroughTheRecorder) {
    // The recorder gives the clock in whole fine units; the game's time stamps do not change.
    TestMachine plain;
    KeyHost recorded;
    RecordingHost recorder(recorded, path);
    std::string error;
    ASSERT_TRUE(recorder.Start(ReplayHeader{}, error));
    Machine recordedPc(recorder, Pc());
    Clock direct(plain), through(recordedPc);
    const uint64_t steps[] = {1, 214552, 214553, 214554, 999, 14268000, 1, 0, 3000000000ull, 107276};
    for (int i = 0; i < 2000; ++i) {
        uint64_t step = steps[i % 10] + static_cast<uint64_t>(i);
        plain.Advance(step);
        recorded.Advance(step);
        ASSERT_EQ(direct.ReadTimeStamp(), through.ReadTimeStamp()) << "reading " << i;
    }
}

TEST_F(ReplayHostTest, AClosedWindowIsThrownAtTheSameCall) {
    KeyHost inner;
    Plan plan;
    plan.beforeFrame = [&](int frame) {
        if (frame == 77) inner.RequestQuit();
    };
    std::vector<std::string> recorded = Record(inner, plan);
    ASSERT_EQ(recorded.back(), "quit");
    std::vector<std::string> played;
    EXPECT_EQ(Play(Load(), plan, &played), "");
    EXPECT_EQ(played, recorded);
}

TEST_F(ReplayHostTest, ADifferenceStopsThePlaybackWhereItShows) {
    KeyHost inner;
    Plan plan;
    Record(inner, plan);
    const ReplayFile file = Load();
    // The frames where checkpoints were taken, to name the last one before a difference.
    std::vector<uint64_t> checkpoints;
    for (const BlockInfo& b : file.blocks) checkpoints.push_back(b.firstFrame + b.frames);
    auto lastBefore = [&](int frame) {
        uint64_t last = 0;
        for (uint64_t c : checkpoints)
            if (c < static_cast<uint64_t>(frame)) last = c;
        return std::to_string(last);
    };
    auto firstFrom = [&](int frame) {
        for (uint64_t c : checkpoints)
            if (c >= static_cast<uint64_t>(frame)) return std::to_string(c);
        return std::string("?");
    };

    struct Case {
        const char* what;
        std::function<void(Plan&)> change;
        std::function<uint64_t(const StandIn&)> digest;
        std::string at, says;
    };
    const std::vector<Case> cases = {
        {"a call more in a frame", [](Plan& p) { p.extraCallInFrame = 333; }, nullptr, "at frame 333 ",
         "the game made 11 host calls since the last frame, the recording 9"},
        {"a round ends early", [](Plan& p) { p.roundEnds = {150, 201, 450}; }, nullptr, "after frame 150 ",
         "a round ended here, where the recorded one did not"},
        {"a round goes on", [](Plan& p) { p.roundEnds = {201, 450}; }, nullptr, "after frame 200 ",
         "the recorded round ended there, this one goes on"},
        {"the game ends early", [](Plan& p) { p.endsAfter = 500; }, nullptr, "after frame 500 ",
         "the program ended here, where the recorded one went on"},
        {"the game goes on", [](Plan& p) { p.frames = 601; }, nullptr, "after frame 600 ",
         "the recorded program ended there, this one goes on"},
        {"the state differs", nullptr,
         [](const StandIn& g) { return g.seen.size() + (g.frame >= 260 ? 1 : 0); }, "at frame " + firstFrom(260) + " ",
         "the game's state differs; the last checkpoint that matched was at frame " + lastBefore(260)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plan changed;
        if (c.change) c.change(changed);
        std::string message = Play(file, changed, nullptr, c.digest);
        EXPECT_NE(message.find("differs from the recording " + c.at), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

TEST_F(ReplayHostTest, ARecordingCutShortPlaysAsFarAsItGoes) {
    KeyHost inner;
    Plan plan;
    Record(inner, plan);
    ReplayFile file = Load();
    ASSERT_GT(file.blocks.size(), 3u);
    file.blocks.resize(3);
    file.complete = false;
    const uint64_t end = file.blocks[2].firstFrame + file.blocks[2].frames;
    std::string message = Play(file, plan);
    const std::string says = "cut short: the recording stops after frame " + std::to_string(end) + " ";
    EXPECT_NE(message.find(says), std::string::npos) << message;
    EXPECT_EQ(matched, 3u);
}

TEST_F(ReplayHostTest, EscOnTheWatchingMachineStopsThePlayback) {
    KeyHost inner;
    Plan plan;
    Record(inner, plan);
    const ReplayFile file = Load();
    TestHost watching;
    watching.QueueScanByte(0x01, 1000 * Ms);
    ReplayHost replay(watching, file, Pace::Virtual);
    Machine machine(replay, Pc());
    StandIn game(machine, replay);
    replay.SetStateDigest([&] { return game.seen.size(); });
    try {
        game.Run(plan);
        FAIL() << "the playback went on to the end";
    } catch (const ReplayStopped& stop) {
        EXPECT_EQ(stop.status, 0);
        EXPECT_EQ(stop.message.rfind("the replay stopped at frame ", 0), 0u) << stop.message;
        EXPECT_LT(game.frame, plan.frames);
    }
}

// At the recorded pace the watching host waits as long as the recording ran; skipped ahead, it
// waits only for the part after the skip, and shows only its frames.
TEST_F(ReplayHostTest, SkippedAheadOnlyTheRestKeepsTheRecordedPace) {
    KeyHost inner;
    Plan plan;
    Record(inner, plan);
    const uint64_t recorded = inner.Now();
    const ReplayFile file = Load();
    for (const uint64_t skip : {uint64_t{0}, 3000 * Ms, 2 * recorded}) {
        SCOPED_TRACE(skip / Ms);
        TestHost watching;
        ReplayHost replay(watching, file, Pace::Recorded);
        replay.SkipTo(skip);
        Machine machine(replay, Pc());
        StandIn game(machine, replay);
        replay.SetStateDigest([&] { return game.seen.size(); });
        EXPECT_NO_THROW({
            game.Run(plan);
            replay.Finish();
        });
        const uint64_t waited = skip < recorded ? recorded - skip : 0;
        EXPECT_NEAR(static_cast<double>(watching.Now()), static_cast<double>(waited), 30.0 * Ms);
        const int shown = plan.frames * static_cast<int>(waited / Ms) / static_cast<int>(recorded / Ms);
        EXPECT_NEAR(watching.framesShown, shown, 5);
    }
}

TEST_F(ReplayHostTest, ARecordingThatNeverFinishesLeavesItsWholeBlocks) {
    KeyHost inner;
    Plan plan;
    {
        RecordingHost recorder(inner, path);
        std::string error;
        ASSERT_TRUE(recorder.Start(ReplayHeader{}, error));
        Machine machine(recorder, Pc());
        StandIn game(machine, recorder);
        game.Run(plan);
        // The program dies here: no Finish.
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "the replay takes its name only when it is whole";
    ReplayFile file;
    std::string error;
    ASSERT_TRUE(LoadReplay(path + ".part", file, error)) << error;
    EXPECT_FALSE(file.complete);
    ASSERT_FALSE(file.blocks.empty());
    EXPECT_EQ(file.blocks.back().firstFrame + file.blocks.back().frames, 450u) << "up to the last round's end";
}

// A block cannot make the game work past the host calls it says it holds: a crafted file whose
// long coded run of zero bytes answers "nothing happened, no time went by" to every call, the
// game's wait for the clock then never ending, stops at the first call beyond the declared ones
// rather than after all the calls its bytes could carry.
TEST_F(ReplayHostTest, AGameWaitingOnACraftedRunStopsAtTheBlocksDeclaredCalls) {
    constexpr uint64_t Declared = 50;
    ReplayHeader header;
    header.program = "test";
    std::vector<uint8_t> bytes = HeaderBytes(header);
    const std::vector<uint8_t> block =
        BlockBytes(BlockEnd::Periodic, 1, std::vector<uint8_t>(1 << 20, 0), Checkpoint{0, 0, Declared, 0});
    bytes.insert(bytes.end(), block.begin(), block.end());
    ReplayFile file;
    std::string error;
    ASSERT_TRUE(ParseReplay(bytes, file, error)) << error;

    TestHost inner;
    ReplayHost replay(inner, file, Pace::Virtual);
    uint64_t calls = 0;
    std::string stopped;
    try {
        // The game waits for the clock to move; a playback that never stops it ends the test here.
        const uint64_t start = replay.MonotonicNanos();
        for (calls = 1; calls < 100000 && replay.MonotonicNanos() == start; ++calls) replay.Poll();
    } catch (const ReplayStopped& stop) {
        stopped = stop.message;
    }
    EXPECT_LE(calls, Declared);
    EXPECT_NE(stopped.find("the game made more host calls than the recorded block holds (50)"), std::string::npos)
        << stopped;
}

}  // namespace
}  // namespace zulan::replay
