// Games between two kinds of computer player on the real game (start-up on the built data, every
// frame drawn), on a machine whose clock moves one display refresh per frame. Prints one line of
// figures for the pair; bench/tournament.sh runs every pair and makes the table.
//   zulan_tournament A B GAMES [FIRST_SEED]     A, B: easy, normal, hard or baseline
// Output: A B games winsA winsB draws, then for A and for B: decisions, median, 99th percentile
// and worst nanoseconds of one; last the allocations made during the rounds, and those of the decisions.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <filesystem>
#include <utility>

#include "bench_support.h"
#include "hosts/headless/headless_host.h"
#include "platform/command_line.h"
#include "shell/main_flow.h"
#include "game/computer_player.h"
#include "game/frame.h"
#include "game/new_game.h"
#include "game/round.h"

namespace {

namespace fs = std::filesystem;
using zulan::PlayerKind;

// A round that neither worm ends in this much play is a draw: both kept going.
constexpr int RoundFrameLimit = 70 * 60 * 12;
constexpr int16_t Lives = 3;

bool KindOf(const std::string& word, PlayerKind& kind) {
    const std::pair<const char*, PlayerKind> kinds[] = {{"easy", PlayerKind::Easy},
                                                        {"normal", PlayerKind::Normal},
                                                        {"hard", PlayerKind::Hard},
                                                        {"baseline", PlayerKind::Baseline}};
    for (const auto& [name, k] : kinds)
        if (word == name) {
            kind = k;
            return true;
        }
    return false;
}

// The time of every decision, by the kind that made it.
class Timings final : public zulan::DecisionObserver {
public:
    explicit Timings(const zulan::Computers& computers) : computers_(computers) {
        for (auto& n : nanos_) n.reserve(1 << 22);
    }
    void Deciding(int) override {
        allocationsBefore_ = zulan::bench::AllocationCount();
        start_ = std::chrono::steady_clock::now();
    }
    void Decided(int worm) override {
        const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_);
        allocations_ += zulan::bench::AllocationCount() - allocationsBefore_;
        auto& n = nanos_[static_cast<size_t>(computers_.kind[static_cast<size_t>(worm)])];
        if (n.size() < n.capacity()) n.push_back(static_cast<uint64_t>(nanos.count()));
    }
    uint64_t Allocations() const { return allocations_; }
    // The number of decisions, the median, the 99th percentile and the worst time of one kind.
    std::string Figures(PlayerKind kind) {
        auto& n = nanos_[static_cast<size_t>(kind)];
        if (n.empty()) return "0 0 0 0";
        std::sort(n.begin(), n.end());
        return std::to_string(n.size()) + " " + std::to_string(n[n.size() / 2]) + " " +
               std::to_string(n[n.size() * 99 / 100]) + " " + std::to_string(n.back());
    }

private:
    const zulan::Computers& computers_;
    std::array<std::vector<uint64_t>, 5> nanos_;
    std::chrono::steady_clock::time_point start_;
    uint64_t allocationsBefore_ = 0, allocations_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    PlayerKind a{}, b{};
    if (argc < 4 || !KindOf(argv[1], a) || !KindOf(argv[2], b) || std::atoi(argv[3]) < 1) {
        std::fprintf(stderr, "usage: zulan_tournament A B GAMES [FIRST_SEED]   (A, B: easy normal hard baseline)\n");
        return 2;
    }
    const int games = std::atoi(argv[3]);
    const uint32_t firstSeed = argc > 4 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 1000;

    // The headless machine's clock moves one display refresh per frame shown.
    zulan::HeadlessOptions options;
    options.maxMs = zulan::MaxVirtualMs / 2;
    zulan::HeadlessHost host(std::move(options));
    zulan::Machine machine(host, zulan::MachineOptions{"", nullptr, false, true});
    auto zp = zulan::MakeZulan(machine);
    zulan::Zulan& z = *zp;
    // The data archive is built beside the program; the files start-up writes go to a scratch
    // folder.
    const auto scratch = fs::temp_directory_path() / ("zulan-tournament-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    z.places.archiveDirectory = fs::read_symlink("/proc/self/exe").parent_path().string();
    z.places.playerDirectory = scratch.string();
    zulan::StartUp(z);
    z.places.playerDirectory.clear();
    fs::remove_all(scratch);
    Timings timings(z.computers);
    z.computers.observer = &timings;

    int winsA = 0, winsB = 0, draws = 0;
    uint64_t roundAllocations = 0;
    for (int n = 0; n < games; ++n) {
        // Each kind plays each side in turn.
        const int sideA = n % 2;
        z.computers.kind[static_cast<size_t>(sideA)] = a;
        z.computers.kind[static_cast<size_t>(1 - sideA)] = b;
        z.platform.random.Seed(firstSeed + static_cast<uint32_t>(n));
        zulan::StartGame(z, Lives);
        bool endless = false;
        const auto& players = z.game.players;
        do {
            zulan::ResetWorms(z, -1);
            zulan::RoundState round;
            zulan::BeginRound(z, round);
            int frames = 0;
            const uint64_t before = zulan::bench::AllocationCount();
            do {
                zulan::PlayFrame(z, round);
            } while (!round.outcome.quit && ++frames < RoundFrameLimit);
            roundAllocations += zulan::bench::AllocationCount() - before;
            endless = !round.outcome.quit;
        } while (!endless && players[0].lives >= 1 && players[1].lives >= 1);
        const bool aLives = players[static_cast<size_t>(sideA)].lives >= 1;
        const bool bLives = players[static_cast<size_t>(1 - sideA)].lives >= 1;
        if (endless || aLives == bLives)
            ++draws;
        else if (aLives)
            ++winsA;
        else
            ++winsB;
    }

    std::printf("%s %s %d %d %d %d %s %s %llu %llu\n", argv[1], argv[2], games, winsA, winsB, draws,
                timings.Figures(a).c_str(), timings.Figures(b).c_str(),
                static_cast<unsigned long long>(roundAllocations), static_cast<unsigned long long>(timings.Allocations()));
    return 0;
}
