// The saved values are checked whenever the preference file is loaded, and the game plays on over a
// file that cannot be read without ever saving over it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/prefs/FaultyFiles.h"
#include "platform/prefs/PrefStore.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/SavedState.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class SavedStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("axeoar-saved-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        G::dc() = DataCenter{};
    }
    void TearDown() override {
        Prefs::SetFileLayer(nullptr);
        Prefs::Reset();
        G::dc() = DataCenter{};
        fs::remove_all(dir);
    }
    void Write(const std::string& text) { std::ofstream(dir / "prefs.json", std::ios::trunc) << text; }
    static std::string Read(const fs::path& p) {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(SavedStateTest, AValueOutsideItsRangeFallsBackToItsDefaultAndTheRestIsKept) {
    struct Case {
        const char* member;  // in a file that also holds sound values
        const char* key;
        const char* log;  // nullptr: the value is kept
    } cases[] = {
        {R"("Level": 0)", "Level", "saved 'Level' is 0, outside 1 to 1000000000; using the default 1"},
        {R"("Level": -3)", "Level", "saved 'Level' is -3"},
        {R"("Level": 1000000001)", "Level", "saved 'Level' is 1000000001"},
        {R"("Level": "7")", "Level", "saved 'Level' is not a whole number; using the default 1"},
        {R"("Level": 1000000000)", "Level", nullptr},
        {R"("Audio": 2)", "Audio", "saved 'Audio' is 2, outside 0 to 1; using the default 1"},
        {R"("Audio": -1)", "Audio", "saved 'Audio' is -1"},
        {R"("Audio": 0)", "Audio", nullptr},
        {R"("Haptics": 7)", "Haptics", "saved 'Haptics' is 7"},
        {R"("Haptics": 1)", "Haptics", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        Write(std::string("{") + c.member + R"(, "first_login_time": "-858", "data_center": "{\"keys\":[\"Money\"],\"values\":[900]}"})");
        LogCapture log;
        Prefs::Open(dir);
        EXPECT_EQ(log.Count("saved '"), c.log ? 1 : 0);
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log));
            EXPECT_FALSE(Prefs::HasKey(c.key));
        } else {
            EXPECT_TRUE(Prefs::HasKey(c.key));
        }
        EXPECT_EQ(Prefs::GetString("first_login_time"), "-858");
        EXPECT_EQ(G::dc().GetMoney(), 900) << "the items are read with the file";
        // The next save writes the default, the other values as they were.
        ASSERT_TRUE(Prefs::Flush());
        PrefStore back(dir);
        EXPECT_EQ(back.HasKey(c.key), c.log == nullptr);
        EXPECT_EQ(back.GetString("first_login_time"), "-858");
        G::dc() = DataCenter{};
    }
}

TEST_F(SavedStateTest, UnusableSavedItemsAreCopiedBesideTheFileBeforeTheyAreReplaced) {
    const std::string text = R"({"Level": 4, "data_center": "{\"keys\":[\"Money\"],\"values\":[-40]}"})";
    Write(text);
    LogCapture log;
    Prefs::Open(dir);
    EXPECT_EQ(G::dc().GetMoney(), 0);
    EXPECT_TRUE(log.Contains("saved item 'Money' has the amount -40, below 0"));
    EXPECT_TRUE(log.Contains("copied aside as prefs.json.corrupt-1"));
    EXPECT_EQ(Read(dir / "prefs.json.corrupt-1"), text);
    G::dc().Load();  // the next play scene reads them again: no second copy, no second warning
    EXPECT_EQ(log.Count("below 0"), 1);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.corrupt-2"));
    G::dc().AddMoney(60);
    G::dc().Save();
    EXPECT_EQ(PrefStore(dir).GetString(G::DATA_CENTER), R"({"keys":["Money"],"values":[60]})");
    EXPECT_EQ(PrefStore(dir).GetInt(G::LEVEL), 4);
}

TEST_F(SavedStateTest, TheGamePlaysOnOverAFileItCannotReadAndMergesTheRunsEarningsIntoItLater) {
    auto disk = std::make_shared<FaultyFiles>();
    const fs::path file = dir / "prefs.json";
    const std::string saved = R"({"Level":4,"data_center":"{\"keys\":[\"Money\"],\"values\":[900]}"})";
    disk->Put(file, saved);
    disk->FailEvery(FaultyFiles::Op::Read, EIO);
    Prefs::SetFileLayer(disk);
    LogCapture log;
    Prefs::Open(dir);
    // Defaults in memory: level 1, no money.
    EXPECT_EQ(Prefs::GetInt(G::LEVEL, 1), 1);
    G::dc().Load();
    EXPECT_EQ(G::dc().GetMoney(), 0);
    // A won level saves: nothing reaches the file, which stays the player's.
    G::dc().AddMoney(70);
    Prefs::SetInt(G::LEVEL, 2);
    G::dc().Save();
    G::dc().Save();
    EXPECT_EQ(disk->Visible(file), saved);
    EXPECT_EQ(log.Count("cannot read"), 1);

    // The disk recovers: the next save loads the file first and merges the run into it: the
    // higher level, and the coins the run earned on top of the file's.
    disk->Heal();
    G::dc().Save();
    EXPECT_EQ(Prefs::GetInt(G::LEVEL, 1), 4);
    EXPECT_EQ(G::dc().GetMoney(), 970);
    EXPECT_EQ(PrefStore(dir, PrefStore::Options{disk}).GetString(G::DATA_CENTER), R"({"keys":["Money"],"values":[970]})");
    // Saved again with nothing new: the coins are not counted twice.
    G::dc().Save();
    EXPECT_EQ(PrefStore(dir, PrefStore::Options{disk}).GetString(G::DATA_CENTER), R"({"keys":["Money"],"values":[970]})");
}

}  // namespace

namespace {

// Two copies of the game on one folder, as two stores with the game's rules: each saves twice
// around the other's saves, one spends, and neither counts a coin twice.
TEST_F(SavedStateTest, TwoCopiesMergeKeyByKeyAndNeverCountACoinTwice) {
    auto items = [](int coins, const std::string& more = "") {
        return std::string(R"({"keys":["Money")") + (more.empty() ? "" : ",\"" + more + "\"") + R"(],"values":[)" +
               std::to_string(coins) + (more.empty() ? "" : ",1") + "]}";
    };
    Write(R"({"Level": 3, "Hints": 1, "data_center": ")" + std::string(R"({\"keys\":[\"Money\"],\"values\":[100]})") +
          R"(", "first_login_time": "-8584026014139935808", "login_time": "-8584026014139935808"})");
    PrefStore::Options o;
    o.rules = SavedState::MergeRules();
    PrefStore a(dir, o), b(dir, o);

    a.SetString(G::DATA_CENTER, items(180));  // earned 80
    a.SetInt(G::LEVEL, 4);
    ASSERT_TRUE(a.Flush());
    b.SetString(G::DATA_CENTER, items(160));  // earned 60, from its own 100
    b.SetInt("Hints", 1 | 4);
    b.SetString(G::LOGIN_TIME, "-8584026014139000000");        // later
    b.SetString(G::FIRST_LOGIN_TIME, "-8584026014139999999");  // earlier
    ASSERT_TRUE(b.Flush());
    EXPECT_EQ(b.GetString(G::DATA_CENTER), items(240)) << "100 + 80 + 60: a copy sees the other's coins";
    EXPECT_EQ(b.GetInt(G::LEVEL), 4);

    // A saves again with nothing new, then spends 50 on a hat; B saves twice more.
    ASSERT_TRUE(a.Flush());
    a.SetString(G::DATA_CENTER, items(130, "hat.straw"));
    ASSERT_TRUE(a.Flush());
    ASSERT_TRUE(b.Flush());
    b.SetString(G::DATA_CENTER, items(250));  // earned 10 on the 240 it last saw
    b.SetInt(G::LEVEL, 2);                                // a replayed level never lowers it
    ASSERT_TRUE(b.Flush());

    PrefStore kept(dir);
    EXPECT_EQ(kept.GetString(G::DATA_CENTER), items(200, "hat.straw")) << "100 + 80 + 60 - 50 + 10, and the hat A bought";
    EXPECT_EQ(kept.GetInt(G::LEVEL), 4);
    EXPECT_EQ(kept.GetInt("Hints"), 5);
    EXPECT_EQ(kept.GetString(G::LOGIN_TIME), "-8584026014139000000");
    EXPECT_EQ(kept.GetString(G::FIRST_LOGIN_TIME), "-8584026014139999999");
}

}  // namespace
