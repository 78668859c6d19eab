/*
 * Checks a small key-value store that keeps whole numbers and strings in a prefs.json file inside
 * a folder. Changes live in memory until Flush writes them to a temporary file and renames it over
 * the old one, so most tests flush one store and then open a second one on the same folder to see
 * what really reached the disk. Damaged or foreign content is fed in as hand-written files, and
 * the outcome is read from the folder's contents and the captured log. The last fixture test
 * drives the process-wide Prefs store through its start and stop module.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Program.h"
#include "platform/json/Json.h"
#include "platform/prefs/PrefStore.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own. The tests open their stores themselves, so one test
// can hold several stores on the same folder.
class PrefsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        // The process id keeps parallel test runs apart and the counter keeps tests of one run
        // apart. The folder is still cleared first, because a process id can come round again.
        dir = fs::temp_directory_path() /
              ("axe-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Prefs outlives a single test, so it is reset before the folder goes; otherwise the next
        // test would start with a store still pointing here.
        Prefs::Reset();
        fs::remove_all(dir);
    }
    fs::path file() const { return dir / "prefs.json"; }
    void WriteFile(const fs::path& p, const std::string& text) {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f << text;
    }
    // A set, because directory iteration comes in no fixed order.
    std::set<std::string> Names() const {
        std::set<std::string> r;
        for (auto& e : fs::directory_iterator(dir)) r.insert(e.path().filename().string());
        return r;
    }
    // A file that cannot be opened gives an empty string, not an error.
    static std::string ReadFile(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(PrefsFolder, FirstStartHasNoKeysAndEveryReadGivesItsDefault) {
    PrefStore s(dir);
    EXPECT_FALSE(s.HasKey("Level"));
    EXPECT_EQ(s.GetInt("Level", 1), 1);
    EXPECT_EQ(s.GetInt("Audio", 1), 1);
    EXPECT_EQ(s.GetString("data_center", ""), "");
    EXPECT_EQ(s.GetString("login_time", "none"), "none");
    // Reading with a default stores nothing, so the store stays unchanged and Flush succeeds
    // without creating a file.
    EXPECT_FALSE(s.dirty());
    EXPECT_TRUE(s.Flush());
    EXPECT_FALSE(fs::exists(file()));  // nothing to write
}

TEST_F(PrefsFolder, FlushWritesTheDocumentedFormatAndReadsItBack) {
    {
        PrefStore s(dir);
        s.SetInt("Level", 6);
        s.SetInt("Audio", 1);
        s.SetString("data_center", R"({"keys":["Money"],"values":[1500]})");
        // The lowest int is written as a subtraction because 2147483648 on its own does not fit an
        // int.
        s.SetInt("Haptics", -2147483647 - 1);
        EXPECT_TRUE(s.dirty());
        ASSERT_TRUE(s.Flush());
        EXPECT_FALSE(s.dirty());
    }
    // Keys come out in byte order, not in the order they were set: capitals sort before small
    // letters, so Level precedes data_center. The text has no spaces and ends in one newline.
    EXPECT_EQ(ReadFile(file()),
              "{\"Audio\":1,\"Haptics\":-2147483648,\"Level\":6,"
              "\"data_center\":\"{\\\"keys\\\":[\\\"Money\\\"],\\\"values\\\":[1500]}\"}\n");
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));

    // A file written by hand in the same format.
    WriteFile(file(), R"({"Level": 6, "Audio": 0, "first_login_time": "-8585", "big": 1.0e3})");
    PrefStore s(dir);
    EXPECT_EQ(s.GetInt("Level", 1), 6);
    EXPECT_EQ(s.GetInt("Audio", 1), 0);
    // A number counts as whole by its value, not its spelling: 1.0e3 is read as 1000.
    EXPECT_EQ(s.GetInt("big"), 1000);
    EXPECT_EQ(s.GetString("first_login_time"), "-8585");
    EXPECT_TRUE(s.HasKey("first_login_time"));
}

TEST_F(PrefsFolder, ReadingAKeyAsTheOtherTypeGivesTheDefaultAndLogsOnce) {
    PrefStore s(dir);
    s.SetInt("Audio", 0);
    s.SetString("login_time", "-8585");
    LogCapture log;
    EXPECT_EQ(s.GetString("Audio", "on"), "on");
    EXPECT_EQ(s.GetString("Audio", "on"), "on");
    EXPECT_EQ(s.GetInt("login_time", 7), 7);
    // Two mismatched reads of Audio, one message.
    EXPECT_EQ(log.Count("'Audio' holds a whole number but is read as a string"), 1);
    EXPECT_EQ(log.Count("'login_time' holds a string but is read as a whole number"), 1);
    // A read of the wrong type leaves the stored value alone.
    EXPECT_TRUE(s.HasKey("Audio"));
    // Writing the key with the other type replaces it.
    s.SetString("Audio", "loud");
    EXPECT_EQ(s.GetString("Audio"), "loud");
    EXPECT_EQ(s.GetInt("Audio", 3), 3);
}

TEST_F(PrefsFolder, WritesAreLostOnlyWithoutAFlush) {
    {
        PrefStore s(dir);
        s.SetInt("Level", 2);
        ASSERT_TRUE(s.Flush());
        s.SetInt("Level", 3);
        s.SetString("login_time", "x");
    }  // gone without a flush
    {
        PrefStore s(dir);
        EXPECT_EQ(s.GetInt("Level", 1), 2);
        EXPECT_FALSE(s.HasKey("login_time"));
        s.DeleteKey("Level");
        s.SetString("kept", "yes");
        ASSERT_TRUE(s.Flush());
    }
    PrefStore s(dir);
    EXPECT_FALSE(s.HasKey("Level"));
    EXPECT_EQ(s.GetString("kept"), "yes");
    s.DeleteAll();
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(ReadFile(file()), "{}\n");
}

TEST_F(PrefsFolder, AFlushBrokenOffBeforeTheRenameLeavesTheOldFileWhole) {
    PrefStore s(dir);
    s.SetInt("Level", 4);
    s.SetString("data_center", R"({"keys":["Money"],"values":[10]})");
    ASSERT_TRUE(s.Flush());
    const std::string before = ReadFile(file());

    s.SetInt("Level", 5);
    s.SetString("data_center", R"({"keys":["Money"],"values":[999]})");
    bool called = false;
    // The hook runs inside Flush after the new content is prepared and before the rename;
    // returning false makes Flush give up there.
    s.SetFlushHook([&] {
        called = true;
        return false;  // the program dies here
    });
    EXPECT_FALSE(s.Flush());
    EXPECT_TRUE(called);
    EXPECT_TRUE(s.dirty());
    EXPECT_EQ(ReadFile(file()), before);
    {
        PrefStore after(dir);  // the next start reads the old values
        EXPECT_EQ(after.GetInt("Level"), 4);
        EXPECT_EQ(after.GetString("data_center"), R"({"keys":["Money"],"values":[10]})");
    }
    // The next flush goes through and removes the left-over temporary file.
    s.SetFlushHook(nullptr);
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(PrefStore(dir).GetInt("Level"), 5);
    // The lock file stays in the folder after a flush; only the temporary one must be gone.
    EXPECT_EQ(Names(), (std::set<std::string>{"prefs.json", "prefs.json.lock"}));
}

TEST_F(PrefsFolder, AFailedWriteOrRenameKeepsTheChangesForTheNextFlush) {
    {
        // The rename cannot replace a folder that is in the way.
        PrefStore s(dir);
        s.SetInt("Level", 8);
        // This hook lets the flush go on, but first puts a folder where prefs.json belongs, so the
        // rename itself fails. The blocker inside it later proves that the folder was moved aside
        // with its contents.
        s.SetFlushHook([&] {
            fs::create_directories(file() / "blocker");
            return true;
        });
        LogCapture log;
        EXPECT_FALSE(s.Flush());
        EXPECT_TRUE(log.Contains("(rename: "));
        EXPECT_TRUE(s.dirty());
        EXPECT_EQ(Names(), (std::set<std::string>{"prefs.json", "prefs.json.lock"})) << "the temporary file is removed";
        s.SetFlushHook(nullptr);
        // The next flush finds the folder where the file belongs, moves it aside and saves.
        EXPECT_TRUE(s.Flush());
        EXPECT_EQ(PrefStore(dir).GetInt("Level"), 8);
        EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt-1" / "blocker"));
        fs::remove_all(dir / "prefs.json.corrupt-1");
        fs::remove(file());
    }
    {
        // The data folder is a file: nothing can be written.
        WriteFile(dir / "plain", "x");
        // A path below a regular file can never be created, so the write fails before any rename.
        PrefStore s(dir / "plain");
        s.SetInt("Level", 9);
        LogCapture log;
        EXPECT_FALSE(s.Flush());
        EXPECT_TRUE(log.Contains("the changes stay in memory"));
        EXPECT_EQ(s.GetInt("Level"), 9);
        EXPECT_EQ(ReadFile(dir / "plain"), "x");
    }
}

TEST_F(PrefsFolder, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    // Cut short, empty, valid JSON that is not an object (twice), and an object with text after
    // it. The earlier copies stay in the folder, so the suffix climbs from 1 to 5.
    const std::string damaged[] = {"{\"Level\": 3,", "", "[1, 2]", "\"text\"", "{\"Level\": 3}garbage"};
    int n = 0;
    for (const std::string& text : damaged) {
        ++n;
        WriteFile(file(), text);
        LogCapture log;
        PrefStore s(dir);
        EXPECT_FALSE(s.HasKey("Level")) << text;
        EXPECT_TRUE(log.Contains("kept aside as prefs.json.corrupt-" + std::to_string(n))) << text;
        EXPECT_FALSE(fs::exists(file())) << text;
        const fs::path aside = dir / ("prefs.json.corrupt-" + std::to_string(n));
        // Needed for the empty text: ReadFile gives the same empty string for a missing file, so
        // the comparison below could not tell.
        ASSERT_TRUE(fs::exists(aside)) << text;
        EXPECT_EQ(ReadFile(aside), text);
    }
    // The empty store saves normally afterwards.
    PrefStore s(dir);
    s.SetInt("Level", 2);
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(PrefStore(dir).GetInt("Level"), 2);

    // A prefs.json that is not a file at all.
    fs::remove(file());
    fs::create_directories(file());
    LogCapture log;
    PrefStore odd(dir);
    EXPECT_TRUE(log.Contains("cannot read"));
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(PrefsFolder, ValuesOfOtherTypesAreDroppedAndTheFileCopiedAside) {
    // Only Level and s survive: 1.5 is not whole, and 3000000000 is above the int limit of
    // 2147483647.
    const std::string text = R"({"Level": 3, "Audio": 1.5, "Haptics": true, "big": 3000000000, "list": [1], "s": "ok"})";
    WriteFile(file(), text);
    LogCapture log;
    PrefStore s(dir);
    EXPECT_EQ(s.GetInt("Level"), 3);
    EXPECT_EQ(s.GetString("s"), "ok");
    for (const char* k : {"Audio", "Haptics", "big", "list"}) EXPECT_FALSE(s.HasKey(k)) << k;
    EXPECT_TRUE(log.Contains("'Audio', 'Haptics', 'big', 'list'"));
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-1"), text);
    EXPECT_EQ(ReadFile(file()), text);  // the original stays until the next flush
}

TEST_F(PrefsFolder, TheGameStoreFollowsTheDataFolderAndFlushesAtACleanExit) {
    // In memory until pointed at a folder.
    Prefs::Reset();
    Prefs::SetInt("Level", 2);
    EXPECT_TRUE(Prefs::Flush());
    EXPECT_EQ(Prefs::GetInt("Level"), 2);

    // The program's start and stop hooks.
    std::unique_ptr<AppModule> module;
    // The module is found by its registered name, so this also checks that the store is registered
    // with the program.
    for (auto& f : AppModuleFactories())
        if (f.name == "prefs") module = f.make();
    ASSERT_TRUE(module);
    Engine engine;
    AppOptions options;
    options.dataDir = dir.string();
    ASSERT_TRUE(module->Start(engine, options));
    EXPECT_EQ(Prefs::Store().folder(), dir);
    // The value set in memory is not carried into the folder's store.
    EXPECT_FALSE(Prefs::HasKey("Level"));
    Prefs::SetInt("Level", 7);
    // Spaces and a quote in the key must survive the escaping on the way out and back.
    Prefs::SetString(" odd key \"", "v");
    EXPECT_FALSE(fs::exists(file()));
    module->Stop(engine, options);
    PrefStore back(dir);
    EXPECT_EQ(back.GetInt("Level"), 7);
    EXPECT_EQ(back.GetString(" odd key \""), "v");

    // Pointing the store at another folder saves what the old one had pending.
    Prefs::SetInt("Level", 8);
    // Open flushes the old store first: 8 lands in the first folder, while the new one starts
    // without the key.
    Prefs::Open(dir / "other");
    EXPECT_EQ(PrefStore(dir).GetInt("Level"), 8);
    EXPECT_FALSE(Prefs::HasKey("Level"));
}

}  // namespace

namespace {

TEST(PrefsText, AKeyGivenTwiceIsOneWarningAndTheLastOneIsUsed) {
    const fs::path dir = fs::temp_directory_path() / ("axe-prefs-dup-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // store reads it.
    std::ofstream(dir / "prefs.json") << R"({"Level": 3, "Audio": 0, "Level": 5, "Level": 6, "x": {"a": 1, "a": 2}})";
    LogCapture log;
    PrefStore s(dir);
    EXPECT_EQ(s.GetInt("Level"), 6);
    EXPECT_EQ(log.Count("holds the key 'Level' more than once; the last one is used"), 1);
    // One warning per repeated key, not per repetition: Level appears three times and x.a twice,
    // which makes two.
    EXPECT_EQ(log.Count("more than once"), 2);
    EXPECT_TRUE(log.Contains("'x.a'"));
    // Keys are compared only within one object, so the outer id and the one in levels[0] do not
    // clash with the pair in levels[1].
    EXPECT_EQ(JsonDuplicateKeys(R"({"levels": [{"id": 1}, {"id": 2, "id": 3}], "id": 1})"),
              std::vector<std::string>{"levels[1].id"});
    s.SetInt("Audio", 1);
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(log.Count("more than once"), 2) << "said once a run";
    std::stringstream written;
    written << std::ifstream(dir / "prefs.json").rdbuf();
    EXPECT_TRUE(JsonDuplicateKeys(written.str()).empty()) << "the file is written with each key once";
    fs::remove_all(dir);
}

}  // namespace
