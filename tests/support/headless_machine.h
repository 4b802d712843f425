#pragma once
// The PC over the headless host, as the end-to-end tests run the game: the host's script and
// virtual clock, the PC's command line, text echo and mouse, in one object.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/machine.h"

namespace zulan {

struct HeadlessPcOptions : HeadlessOptions {
    std::string commandLine;
    std::FILE* textEcho = stdout;
    bool mouse = false;
};

struct HeadlessHostHolder {
    explicit HeadlessHostHolder(HeadlessOptions options) : headless(std::move(options)) {}
    HeadlessHost headless;
};

class HeadlessMachine : public HeadlessHostHolder, public Machine {
public:
    explicit HeadlessMachine(HeadlessPcOptions options)
        : HeadlessHostHolder(static_cast<HeadlessOptions&&>(options)),
          Machine(headless, MachineOptions{options.commandLine, options.textEcho, options.mouse, true}) {}

    static constexpr uint64_t FineUnitNanos = HeadlessHost::FineUnitNanos;

    uint64_t VirtualNanos() const { return headless.VirtualNanos(); }
    uint64_t FramesShown() const { return headless.FramesShown(); }
    void AddEvents(const std::vector<ScriptEvent>& events) { headless.AddEvents(events); }
    uint64_t EarliestNewEventMs() const { return headless.EarliestNewEventMs(); }
    bool SaveShot(const std::string& file) { return headless.SaveShot(file); }
};

}  // namespace zulan
