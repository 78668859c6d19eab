// The real program, stopped at random moments of play: killed outright (SIGKILL) it never loses a
// win it has recorded, and asked to quit (SIGTERM, SIGINT) it saves and leaves cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "Run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using e2e::QuickLevels;

struct Saved {
    int level = 1;
    int money = 0;
    std::vector<int> completed;  // level numbers of the recorded wins, in order
};

Saved ReadSaved(const fs::path& dir) {
    Saved s;
    if (fs::exists(dir / "prefs.json")) {
        platform::JsonValue p = e2e::ReadJson(dir / "prefs.json");
        EXPECT_TRUE(p.is_object()) << "prefs.json is whole";
        if (p.is_object()) {
            s.level = p.value("Level", 1);
            platform::JsonValue items;
            if (platform::JsonParse(p.value("data_center", std::string("{}")), items) && items.contains("values") &&
                !items["values"].empty())
                s.money = items["values"][0].get<int>();
        }
    }
    std::istringstream events(e2e::ReadFile(dir / "analytics.jsonl"));
    for (std::string line; std::getline(events, line);) {
        platform::JsonValue e;
        if (!platform::JsonParse(line, e) || !e.is_object()) continue;  // a line cut by a kill
        if (e.value("event", "") == "level_completed") s.completed.push_back(e.value("level", 0));
    }
    return s;
}

struct ChainResult {
    int kills = 0;
    int killsAfterWins = 0;  // within 0.2 s of a recorded win
    int wins = 0;
    std::vector<std::string> failures;
};

// One data folder, played by child after child, each killed at a random moment: at a random time
// of its level, or shortly after it records a win (its result screen, the coin flight, the next
// level's start). After every kill the saved state is checked against the recorded wins.
ChainResult KillChain(const fs::path& res, const fs::path& dir, int kills, unsigned seed) {
    ChainResult out;
    std::mt19937 rng(seed);
    for (int k = 0; k < kills; ++k) {
        const bool afterWin = rng() % 5 < 2;
        std::uniform_int_distribution<int> anywhere(0, 250), soon(0, 100);
        e2e::Child child({"--headless", "--autoplay", "--fps", "15", "--seconds", "100000", "--seed",
                          std::to_string(seed * 1000 + k), "--resources", res.string(), "--data-dir", dir.string()});
        if (!child.started()) {
            out.failures.push_back("the program did not start");
            return out;
        }
        auto start = Clock::now();
        // A kill meant for the moments after a win waits for that win however slow the machine is
        // (within a minute); the others land at a random moment of the first quarter second.
        auto deadline = start + milliseconds(afterWin ? 60000 : anywhere(rng));
        Clock::time_point lastWin{};
        bool aimed = false;
        auto watch = [&](const std::string& line) {
            if (line.find("\"event\": \"level_completed\"") == std::string::npos) return false;
            lastWin = Clock::now();
            if (!afterWin || aimed) return false;
            aimed = true;
            deadline = std::min(deadline, lastWin + milliseconds(soon(rng)));
            return true;  // read on to the new deadline
        };
        while (child.ReadUntil<Clock>(deadline, watch) && Clock::now() < deadline) {
        }
        child.Signal(SIGKILL);
        const int code = child.Wait();
        ++out.kills;
        if (lastWin != Clock::time_point{} && Clock::now() - lastWin < milliseconds(200)) ++out.killsAfterWins;
        if (code != 128 + SIGKILL) out.failures.push_back("a child ended by itself (" + std::to_string(code) + ")");

        Saved s = ReadSaved(dir);
        out.wins = static_cast<int>(s.completed.size());
        const std::string at = "after kill " + std::to_string(k + 1) + ": ";
        if (!s.completed.empty() && s.level < s.completed.back() + 1)
            out.failures.push_back(at + "saved level " + std::to_string(s.level) + " is behind the recorded win of level " +
                                   std::to_string(s.completed.back()));
        for (size_t i = 1; i < s.completed.size(); ++i)
            if (s.completed[i] <= s.completed[i - 1])
                out.failures.push_back(at + "level " + std::to_string(s.completed[i]) + " was won again");
        // Every stored advance paid one reward of 50 to 99 coins, and no reward was paid twice.
        const int advances = s.level - 1;
        if (advances < static_cast<int>(s.completed.size()))
            out.failures.push_back(at + "more recorded wins than stored advances");
        if (s.money < 50 * advances || s.money > 99 * advances)
            out.failures.push_back(at + std::to_string(s.money) + " coins for " + std::to_string(advances) + " won levels");
        if (out.failures.size() > 5) return out;
    }
    return out;
}

TEST(KillRun, AKilledGameNeverLosesARecordedWinNorPaysALevelTwice) {
    const fs::path res = QuickLevels("kill-res");
    // Two chains side by side, one per core of a small machine: 2 x 100 kills.
    constexpr int kKillsPerChain = 100;
    ChainResult results[2];
    std::thread chains[2];
    for (int c = 0; c < 2; ++c) {
        fs::path dir = e2e::FreshDir("kill-" + std::to_string(c));
        chains[c] = std::thread([&, c, dir] { results[c] = KillChain(res, dir, kKillsPerChain, 17 + c); });
    }
    for (auto& t : chains) t.join();
    int kills = 0, afterWins = 0, wins = 0;
    for (const ChainResult& r : results) {
        for (const std::string& f : r.failures) ADD_FAILURE() << f;
        kills += r.kills;
        afterWins += r.killsAfterWins;
        wins += r.wins;
    }
    std::printf("%d kills, %d of them within 0.2 s after a win; %d wins recorded\n", kills, afterWins, wins);
    EXPECT_GE(kills, 200);
    EXPECT_GE(afterWins, 50) << "enough kills land right after a win";
    EXPECT_GE(wins, 60);
    fs::remove_all(res.parent_path());
}

TEST(KillRun, AskedToQuitTheGameSavesAndLeavesCleanly) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        fs::path dir = e2e::FreshDir("quit-" + std::to_string(sig));
        e2e::Child child({"--headless", "--seconds", "100000", "--data-dir", dir.string()});
        ASSERT_TRUE(child.started());
        // Once the boot scene has stamped the logins (held in memory until a save)...
        bool booted = false;
        child.ReadUntil<Clock>(Clock::now() + std::chrono::seconds(20), [&](const std::string& line) {
            return booted = line.find("loading scene \"PlayScene\"") != std::string::npos;
        });
        ASSERT_TRUE(booted) << child.output();
        EXPECT_FALSE(fs::exists(dir / "prefs.json"));
        child.Signal(sig);
        EXPECT_EQ(child.Wait(), 0) << child.output();
        EXPECT_NE(child.output().find("asked to quit"), std::string::npos) << child.output();
        auto prefs = e2e::ReadJson(dir / "prefs.json");
        EXPECT_TRUE(prefs.contains("login_time")) << prefs.dump();
        EXPECT_TRUE(prefs.contains("first_login_time"));
    }
}

// The win is kept in the frame the ship takes its last piece: a game killed at any moment of the
// four seconds after (the boat rowing away, the result screen coming up) keeps the next level and
// the reward. The game runs at 1000 frames a second, so that those four seconds take long enough
// for kills spread over them.
TEST(KillRun, AKillInTheFourSecondsAfterTheShipIsCompleteKeepsTheLevelAndItsReward) {
    const std::vector<std::string> args = {"--headless", "--autoplay", "--fps", "1000", "--seconds", "100000"};
    auto run = [&](const fs::path& dir) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--data-dir", dir.string()});
        return a;
    };
    // How long, in this machine's time, the game takes from the ship's last piece to the result.
    Clock::duration window{};
    {
        const fs::path dir = e2e::FreshDir("kill-window");
        e2e::Child child(run(dir));
        ASSERT_TRUE(child.started());
        Clock::time_point decided{};
        child.ReadUntil<Clock>(Clock::now() + std::chrono::seconds(120), [&](const std::string& line) {
            if (line.find("level 1 won: paying") != std::string::npos) decided = Clock::now();
            return decided != Clock::time_point{} && line.find("\"level_completed\"") != std::string::npos;
        });
        ASSERT_NE(decided, Clock::time_point{}) << child.output().substr(0, 3000);
        window = (Clock::now() - decided) * 4 / 3;  // the result shows 3.5 s after: 4 s is a little more
        child.Signal(SIGKILL);
        child.Wait();
        fs::remove_all(dir);
    }
    int beforeResult = 0;
    const int kills = 8;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k) + " of " + std::to_string(kills));
        const fs::path dir = e2e::FreshDir("kill-after-ship-" + std::to_string(k));
        e2e::Child child(run(dir));
        ASSERT_TRUE(child.started());
        // From the end of the frame that decided the win: its save is done (the lines of the frame
        // come before its disk write ends).
        int reward = -1;
        child.ReadUntil<Clock>(Clock::now() + std::chrono::seconds(120), [&](const std::string& line) {
            const size_t at = line.find("level 1 won: paying ");
            if (at != std::string::npos) reward = std::stoi(line.substr(at + 20));
            return reward >= 0 && line.find("level 1 won: its ") != std::string::npos;
        });
        ASSERT_GE(reward, 50) << child.output().substr(0, 3000);
        // The kill lands in the aftermath of level 1: at its moment, or once level 2 has started
        // (a machine that was slow when the window was measured may be quick now).
        child.ReadUntil<Clock>(Clock::now() + window * k / kills, [](const std::string& line) {
            return line.find("\"event\": \"level_started\", \"level\": 2") != std::string::npos;
        });
        child.Signal(SIGKILL);
        child.Wait();
        if (child.output().find("\"level_completed\"") == std::string::npos) ++beforeResult;
        const Saved saved = ReadSaved(dir);
        const std::string out = child.output();
        EXPECT_EQ(saved.level, 2) << "the next level is kept\n" << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
        EXPECT_EQ(saved.money, reward) << "and the reward\n" << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
        fs::remove_all(dir);
    }
    // The machine's pace varies under load; a quarter of the kills before the result is enough to
    // tell a win kept at once from one kept with the result screen.
    EXPECT_GE(beforeResult, kills / 4) << "kills came before the result screen";
}

}  // namespace
