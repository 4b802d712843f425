#pragma once
// The screens around the game on the test machine: the real start-up on the built data, in a
// directory of its own, then the intro, the menu or the help page worked frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/data_files.h"
#include "shell/main_flow.h"
#include "shell/shell_files.h"
#include "support/test_machine.h"
#include "shell/zulan.h"

namespace zulan::screentest {

constexpr uint64_t Ms = 1000000ull;

class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() { std::filesystem::copy_file(datatest::ArchivePath(), dir.File("zulan.dat")); }

    // A copy of the archive in which one member is not found any more (its name changed).
    void HideMember(const std::string& member) {
        std::string bytes = test::ReadBytes(dir.File("zulan.dat"));
        std::string field = member;
        field.resize(13, ' ');
        const size_t at = bytes.find(field);
        ASSERT_NE(at, std::string::npos) << member;
        bytes[at + member.size() - 1] = '~';
        test::WriteBytes(dir.File("zulan.dat"), bytes);
    }
    // Start-up, with or without a mouse driver; false (with the log as failures) when it ends.
    bool Start(bool mouse = false) {
        z.reset();  // a game goes before the machine it runs on
        machine = std::make_unique<TestMachine>("zulan", mouse);
        z = MakeZulan(*machine);
        z->platform.random.Seed(99);
        try {
            StartUp(*z);
        } catch (const ProgramExit& e) {
            for (const auto& line : machine->PrintedLines()) ADD_FAILURE() << line;
            ADD_FAILURE() << "start-up ended with status " << e.status;
            return false;
        }
        return true;
    }
    void PressNow(int code) { machine->PressKey(code, machine->Now()); }
    void ReleaseNow(int code) { machine->ReleaseKey(code, machine->Now()); }
    // The pointer at a pixel of the screen (the driver counts 640 across, and the game puts the
    // pointer's point 5 pixels right of and below the driver's).
    void PointAt(int x, int y) { machine->MoveMouse(2 * (x - 5), y - 5); }
    uint8_t Shown(int x, int y) const { return machine->DisplayPage()[y * ScreenWidth + x]; }
    const Palette& DisplayPalette() const { return machine->Dac(); }

    test::ScratchWorkingDir dir;
    std::unique_ptr<TestMachine> machine;
    std::unique_ptr<Zulan> z;
};

}  // namespace zulan::screentest
