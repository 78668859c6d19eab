// The program's --screenshot: the display is registered, renders offscreen with no window and
// writes a PNG of the window's size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/Image.h"

namespace {

TEST(Screenshot, TheProgramWritesAPictureOfTheWindowSize) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("axe_shot_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path shot = dir / "shot.png";
    std::string cmd = std::string(AXE_BINARY_PATH) + " --data-dir " + dir.string() + " --screenshot " + shot.string() +
                      " --at 0.1 --size 270x480 2>" + (dir / "err.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    platform::Image img;
    std::string err;
    ASSERT_TRUE(platform::Image::LoadPng(shot.string(), img, err)) << err;
    EXPECT_EQ(img.width(), 270);
    EXPECT_EQ(img.height(), 480);
    EXPECT_EQ(img.GetPixel(10, 10).a, 1.0f);

    // A file that cannot be written is a clear failure.
    std::string bad = std::string(AXE_BINARY_PATH) + " --data-dir " + dir.string() +
                      " --screenshot /no/such/folder/x.png --at 0 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
    fs::remove_all(dir);
}

}  // namespace

namespace {

TEST(WindowRun, TheProgramRunsInAWindowForTheAskedSeconds) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("axe_window_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // (The GL driver's own allocations are not ours to report, should this run under the sanitiser.)
    std::string cmd = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " + std::string(AXE_BINARY_PATH) +
                      " --data-dir " + dir.string() +
                      " --seconds 0.3 --size 135x240 2>" + (dir / "err.txt").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream log(dir / "game.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("display: window"), std::string::npos) << text;
    fs::remove_all(dir);
}

}  // namespace
