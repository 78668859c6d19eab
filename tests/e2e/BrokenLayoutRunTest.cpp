// A level layout that cannot be read never leaves the game waiting: the next layout that can be read
// is played in its place (its file named once in the log), and with none at all a run without a
// window ends with an error naming the files.
#include <gtest/gtest.h>

#include "Run.h"

namespace {

namespace fs = std::filesystem;

fs::path CopyOfTheData(const std::string& name) {
    fs::path res = e2e::FreshDir(name) / "data";
    fs::copy(AXE_RESOURCE_DIR, res, fs::copy_options::recursive);
    return res;
}

TEST(BrokenLayoutRun, ALayoutThatCannotBeReadGivesWayToTheNextAndNoneAtAllEndsTheRun) {
    struct Case {
        const char* what;
        void (*spoil)(const fs::path& file);
    } cases[] = {
        {"missing", [](const fs::path& f) { fs::remove(f); }},
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path res = CopyOfTheData(std::string("broken-layout-") + (c.what[0] == 'm' ? "m" : "c"));
        const fs::path file = res / "Level" / "Level1.json";
        c.spoil(file);
        e2e::Played p = e2e::PlayHeadless(std::string("broken-play-") + (c.what[0] == 'm' ? "m" : "c"),
                                          "--autoplay --seconds 30 --results 1 --resources " + res.string());
        ASSERT_TRUE(p.ok()) << p.run.output.substr(0, 3000);
        EXPECT_EQ(p.report["level"], 1);
        EXPECT_EQ(p.report["layout"], 2) << "the next layout stands in";
        EXPECT_EQ(p.report["result"], "won") << "and is played to its end";
        const std::string named = "level layout " + file.string();
        EXPECT_NE(p.run.output.find(named), std::string::npos) << p.run.output.substr(0, 3000);
        fs::remove_all(res.parent_path());
    }

    // No layout at all: said, and the run ends at once with an error.
    const fs::path res = CopyOfTheData("broken-layout-none");
    for (const auto& e : fs::directory_iterator(res / "Level")) fs::remove(e.path());
    e2e::Played p = e2e::PlayHeadless("broken-play-none", "--autoplay --seconds 30 --resources " + res.string());
    EXPECT_EQ(p.run.exitCode, 1) << p.run.output.substr(0, 3000);
    EXPECT_NE(p.run.output.find("no level layout can be read"), std::string::npos);
    EXPECT_NE(p.run.output.find((res / "Level" / "Level1.json").string()), std::string::npos) << "the files are named";
    EXPECT_NE(p.run.output.find("toast: This level cannot be loaded"), std::string::npos) << "and said on screen";
    fs::remove_all(res.parent_path());
}

}  // namespace
