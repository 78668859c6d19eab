/*
 * Checks the option parser on its own, then a whole headless run of the application. The parser
 * test hands argument lists to ParseAppOptions and reads back the exit code, the message and the
 * filled options. The run test goes through RunApp with a scratch directory and judges it by its
 * exit code and the files it leaves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app/App.h"

using namespace platform;

namespace {

TEST(CommandLine, OptionsAndTheirErrors) {
    struct Case {
        std::vector<std::string> args;
        int code;          // -1: parsing goes on
        const char* error;  // part of the message
    } cases[] = {
        {{"--help"}, 0, ""},
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--seconds"}, 2, "needs a value"},
        {{"--seconds", "abc"}, 2, "wants a number"},
        {{"--seconds", "-1"}, 2, "wants a number"},
        {{"--fps", "0"}, 2, "from 1 to 1000"},
        {{"--level", "0"}, 2, "whole number from 1"},
        {{"--level", "2.5"}, 2, "whole number"},
        {{"--seed", "x"}, 2, "whole number"},
        {{"--size", "10x10"}, 2, "WIDTHxHEIGHT"},
        {{"--headless", "--seconds", "3", "--fps", "50", "--seed", "7", "--level", "6"}, -1, ""},
    };
    for (auto& c : cases) {
        AppOptions o;
        std::string error, help;
        // The result is empty when parsing goes on, and value_or turns that into the -1 used in
        // the table.
        auto code = ParseAppOptions(c.args, o, error, help);
        EXPECT_EQ(code.value_or(-1), c.code) << c.args[0];
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    AppOptions o;
    std::string error, help;
    ParseAppOptions({"--headless", "--fps", "50", "--seed", "7", "--level", "6", "--screenshot", "a.png"}, o, error, help);
    EXPECT_TRUE(o.headless);
    EXPECT_FLOAT_EQ(o.fps, 50);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.level.value_or(0), 6);
    EXPECT_FLOAT_EQ(o.seconds, 10);  // headless without a length runs 10 s
    EXPECT_FLOAT_EQ(o.at, 1);        // a screenshot without a time is taken at 1 s
    EXPECT_NE(help.find("--screenshot"), std::string::npos);
}

TEST(Run, HeadlessRunExitsCleanlyAndWritesItsLogAndReport) {
    auto dir = std::filesystem::temp_directory_path() / "axeoar-app-test";
    // Leftovers of an earlier run would satisfy the existence checks below. The directory is not
    // made again here, so the run has to create it.
    std::filesystem::remove_all(dir);
    std::string report = (dir / "report.json").string();
    SetReportWriter([] { return std::string("{\"ok\": true}"); });
    int code = RunApp({"--headless", "--seconds", "0.5", "--data-dir", dir.string(), "--report", report});
    // Taken out before the first check, because a failing ASSERT returns at once and would leave
    // the writer installed for later tests.
    SetReportWriter(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "game.log"));
    ASSERT_TRUE(std::filesystem::exists(report));
    EXPECT_GT(std::filesystem::file_size(report), 5u);
    EXPECT_EQ(RunApp({"--fps", "x"}), 2);
}

}  // namespace
