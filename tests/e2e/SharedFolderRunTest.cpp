// Two copies of the real program on one data folder, each winning levels at its own pace: the file
// ends with the highest level either reached and every coin either earned, counted once, however
// their saves interleave, and whatever moment one of them is killed at.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "Run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Kept {
    int level = 1;
    int money = 0;
};

// What prefs.json holds (the defaults before anything was saved); a file there must be whole.
Kept ReadKept(const fs::path& dir) {
    Kept k;
    if (!fs::exists(dir / "prefs.json")) return k;
    platform::JsonValue p = e2e::ReadJson(dir / "prefs.json");
    EXPECT_TRUE(p.is_object()) << "prefs.json is whole: " << e2e::ReadFile(dir / "prefs.json");
    if (!p.is_object()) return k;
    k.level = p.value("Level", 1);
    platform::JsonValue items;
    if (platform::JsonParse(p.value("data_center", std::string("{}")), items) && items.contains("values") &&
        !items["values"].empty())
        k.money = items["values"][0].get<int>();
    return k;
}

// What a child's output says it paid and saved: the coins of each win it began to save, of each
// it saved, and the highest level it saved.
struct Paid {
    int paying = 0, saved = 0, level = 1;
};
Paid PaidBy(const std::string& output) {
    Paid p;
    static const std::regex paying("level (\\d+) won: paying (\\d+) coins");
    static const std::regex saved("level (\\d+) won: its (\\d+) coins and the next level are saved");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), paying); it != std::sregex_iterator(); ++it)
        p.paying += std::stoi((*it)[2]);
    for (auto it = std::sregex_iterator(output.begin(), output.end(), saved); it != std::sregex_iterator(); ++it) {
        p.saved += std::stoi((*it)[2]);
        p.level = std::max(p.level, std::stoi((*it)[1]) + 1);
    }
    return p;
}

std::vector<std::string> Args(const fs::path& res, const fs::path& dir, int level, int seed, int results) {
    return {"--headless", "--autoplay", "--fps", "15", "--seconds", "100000", "--results", std::to_string(results),
            "--level", std::to_string(level), "--seed", std::to_string(seed), "--resources", res.string(),
            "--data-dir", dir.string()};
}

TEST(SharedFolderRun, TwoCopiesWinningLevelsOnOneFolderKeepTheHighestLevelAndEveryCoin) {
    const fs::path res = e2e::QuickLevels("shared-res");
    for (int pair = 1; pair <= 3; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        const fs::path dir = e2e::FreshDir("shared-" + std::to_string(pair));
        // One copy from level 1, one from level 7: the later one's wins pay while they lie ahead of
        // the stored level, the earlier one's stop paying once the other has passed them.
        e2e::Child a(Args(res, dir, 1, pair, 6)), b(Args(res, dir, 7, 100 + pair, 6));
        ASSERT_TRUE(a.started() && b.started());
        EXPECT_EQ(a.Wait(), 0) << a.output().substr(0, 3000);
        EXPECT_EQ(b.Wait(), 0) << b.output().substr(0, 3000);
        const Paid pa = PaidBy(a.output()), pb = PaidBy(b.output());
        ASSERT_GT(pb.saved, 0) << b.output().substr(0, 3000);
        EXPECT_EQ(pa.saved, pa.paying) << "every save went through";
        EXPECT_EQ(pb.saved, pb.paying);
        const Kept k = ReadKept(dir);
        EXPECT_EQ(k.money, pa.saved + pb.saved) << "every coin of both, once";
        EXPECT_EQ(k.level, std::max(pa.level, pb.level)) << "the highest level reached";
        fs::remove_all(dir);
    }
    fs::remove_all(res.parent_path());
}

TEST(SharedFolderRun, ACopyKilledAtAnyMomentBesideAnotherLeavesAWholeFileAndLosesNoSavedCoin) {
    const fs::path res = e2e::QuickLevels("shared-kill-res");
    const fs::path dir = e2e::FreshDir("shared-kill");
    std::mt19937 rng(7);
    // The steady copy plays on from level 1 while copy after copy from level 20 is killed.
    e2e::Child steady(Args(res, dir, 1, 1, 12));
    ASSERT_TRUE(steady.started());
    int paying = 0, saved = 0;
    for (int k = 0; k < 8; ++k) {
        e2e::Child victim(Args(res, dir, 20 + 4 * k, 50 + k, 1000));
        ASSERT_TRUE(victim.started());
        // Killed at a random moment, half of them just as a win begins to be saved.
        const bool atSave = k % 2 == 0;
        const auto end = Clock::now() + std::chrono::milliseconds(atSave ? 20000 : 50 + rng() % 600);
        victim.ReadUntil<Clock>(end, [&](const std::string& line) {
            return atSave && line.find(" won: paying ") != std::string::npos;
        });
        victim.Signal(SIGKILL);
        victim.Wait();
        const Paid p = PaidBy(victim.output());
        paying += p.paying;
        saved += p.saved;
        ReadKept(dir);  // whole after every kill
    }
    EXPECT_EQ(steady.Wait(), 0);
    const Paid ps = PaidBy(steady.output());
    EXPECT_EQ(ps.saved, ps.paying);
    const Kept kept = ReadKept(dir);
    // A save broken off by the kill may or may not have reached the disk; none counts twice.
    EXPECT_GE(kept.money, ps.saved + saved) << "no saved coin is lost";
    EXPECT_LE(kept.money, ps.saved + paying) << "no coin counts twice";
    fs::remove_all(dir);
    fs::remove_all(res.parent_path());
}

}  // namespace
