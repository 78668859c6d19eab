/*
 * Starts the built program as a separate process and judges it by its exit status and the log it
 * leaves. The fixture gives a test an empty scratch folder, Run points the program's user data
 * there, and the test reads user/game.log once the process has ended. The second test also writes
 * its own resource folder, which has to be complete before Run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so a missing log shows up as failed
// searches.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart.
        dir = fs::temp_directory_path() / ("axe-run-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "res/Scenes");
    }
    void TearDown() override { fs::remove_all(dir); }
    int Run(const std::string& args) {
        std::string cmd = std::string(AXE_BINARY_PATH) + " --headless --data-dir " + (dir / "user").string() + " " + args +
                          " 2>" + (dir / "stderr.txt").string();
        // Waits for the program to end; 0 means the shell ran it and it exited with 0.
        return std::system(cmd.c_str());
    }
    fs::path dir;
};

TEST_F(ProgramRun, TheBootSceneLoadsThePlaySceneFromData) {
    ASSERT_EQ(Run("--seconds 1"), 0);
    std::string log = ReadFile(dir / "user/game.log");
    EXPECT_NE(log.find("loading scene \"BootScene\" from "), std::string::npos) << log;
    EXPECT_NE(log.find("loading scene \"PlayScene\" from "), std::string::npos) << log;
    EXPECT_NE(log.find("Scenes/PlayScene.json"), std::string::npos) << log;
}

TEST_F(ProgramRun, AMalformedTemplateGivesOneLogLineAndTheRunGoesOn) {
    std::ofstream(dir / "res/Scenes/BootScene.json")
        << R"({"objects": [{"name": "Boot", "components": [{"type": "SceneSwitch", "fields": {"scene": "PlayScene", "after": 0.2}}]}]})";
    std::ofstream(dir / "res/Scenes/PlayScene.json") << R"({"objects": [{"name": "Ok"}, {"template": "Items/Broken"}]})";
    fs::create_directories(dir / "res/Items");
    std::ofstream(dir / "res/Items/Broken.json") << R"({"name": "Broken", "children": [{"name": "A",)";
    ASSERT_EQ(Run("--seconds 1 --resources " + (dir / "res").string()), 0) << ReadFile(dir / "stderr.txt");
    int errors = 0;
    std::string errorLine;
    for (const std::string& line : Lines(ReadFile(dir / "user/game.log")))
        if (line.rfind("error: ", 0) == 0) {
            ++errors;
            errorLine = line;
        }
    EXPECT_EQ(errors, 1) << ReadFile(dir / "user/game.log");
    EXPECT_NE(errorLine.find("Scenes/PlayScene.json: objects[1]: template \"Items/Broken\": "), std::string::npos) << errorLine;
    EXPECT_NE(errorLine.find("Items/Broken.json: line 1, column "), std::string::npos) << errorLine;
}

}  // namespace
