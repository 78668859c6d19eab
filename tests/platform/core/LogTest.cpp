#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(LogFile, KeepsItsLastLinesAndOneOlderCopyWithinItsCap) {
    const fs::path dir = fs::temp_directory_path() / ("axe-log-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "game.log";
    log::SetEcho(false);
    log::SetFileCap(1000);
    ASSERT_TRUE(log::SetFile(file.string()));
    for (int i = 0; i < 500; ++i) log::Info("line ", i, " of a long run");  // about 10 kB
    log::Warn("the last line");
    EXPECT_LE(fs::file_size(file), 1000u);
    EXPECT_LE(fs::file_size(dir / "game.log.1"), 1000u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2) << "one older copy only";
    const std::string now = Read(file), older = Read(dir / "game.log.1");
    EXPECT_NE(now.find("warning: the last line\n"), std::string::npos);
    // The copy holds the lines just before the file's first one.
    const size_t first = now.find("line ") == 0 ? std::stoul(now.substr(5)) : 0;
    EXPECT_NE(older.find("line " + std::to_string(first - 1) + " of a long run\n"), std::string::npos) << older;

    // A file already beyond its cap when opened is put aside first.
    log::SetFile("");
    std::ofstream(file, std::ios::trunc) << std::string(1500, 'x') << "\n";
    ASSERT_TRUE(log::SetFile(file.string()));
    log::Info("fresh");
    EXPECT_EQ(Read(file), "fresh\n");
    EXPECT_EQ(Read(dir / "game.log.1").size(), 1501u);

    log::SetFile("");
    log::SetFileCap(log::kDefaultFileCap);
    log::SetEcho(true);
    fs::remove_all(dir);
}

}  // namespace
