#pragma once
// What a recording and a playback both are on the outside: a host around the real one that
// passes the screen on to it and counts the game's calls while the run is being written down or
// checked (the count is part of every checkpoint).
#include <cstdint>
#include <string>

#include "platform/host.h"

namespace zulan::replay {

class CountingHost : public Host {
public:
    explicit CountingHost(Host& inner) : inner_(inner) {}

    void Show(const Screen& screen) override {
        screen_ = &screen;
        inner_.Show(screen);
    }
    // Not an answer the game is handed: the host inside tells the player, recorded or not.
    void TellPlayer(const std::string& message) override { inner_.TellPlayer(message); }

protected:
    Host& inner_;
    const Screen* screen_ = nullptr;
    uint64_t calls_ = 0;
};

}  // namespace zulan::replay
