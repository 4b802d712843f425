#pragma once
// A test of the real program: a folder of its own under the temporary directory for each test
// (named by the test and the process, so tests running side by side never meet), made empty
// before the test and kept after a failure to look at. The game the build made must be there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/program_run.h"

namespace zulan::test {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base = std::filesystem::temp_directory_path() /
               ("zulan_" + std::string(info->test_suite_name()) + "_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base);
        ASSERT_TRUE(std::filesystem::exists(GameProgram())) << GameProgram();
    }
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(base);
    }

    std::filesystem::path base;
};

}  // namespace zulan::test
