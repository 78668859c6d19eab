// The preference store over a file layer that fails or crashes at every call of a load, a save, and
// a save after a failed save: what is on the disk is always exactly an earlier or a later state of
// the store, a save that reports success is durable, a file that cannot be read is never written
// over, a file that changes while it is read is read again rather than taken for damaged, and the
// store logs and goes on.
#include <gtest/gtest.h>

#include "FaultyFiles.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

const fs::path kDir = "/save";
const fs::path kFile = kDir / "prefs.json";
const fs::path kLock = kDir / "prefs.json.lock";
// What a data folder holds after good saves: the file and its lock file, nothing left over.
const std::set<std::string> kClean{kFile.string(), kLock.string()};

using Fault = FaultyFiles::Fault;

struct Case {
    Fault fault;
    int error;
    const char* name;
};
const Case kFaults[] = {
    {Fault::Error, EIO, "I/O error"},
    {Fault::Error, ENOSPC, "disk full"},
    {Fault::Error, EACCES, "no permission"},
    {Fault::Short, 0, "short read or write"},
    {Fault::EndsEarly, 0, "a read that ends early"},
    {Fault::LostAtClose, 0, "a close that fails after a good write"},
    {Fault::Crash, 0, "crash"},
};

// Amounts add up: the file's, plus what this store gained since its last read or write.
std::optional<PrefStore::Value> Sum(const PrefStore::Value* file, const PrefStore::Value* base, const PrefStore::Value* mine) {
    auto v = [](const PrefStore::Value* x) { return x ? std::get<int>(*x) : 0; };
    return v(file) + v(mine) - v(base);
}

// The highest value wins; an absent value counts as none.
std::optional<PrefStore::Value> Highest(const PrefStore::Value* file, const PrefStore::Value*, const PrefStore::Value* mine) {
    if (!file) return mine ? std::optional<PrefStore::Value>(*mine) : std::nullopt;
    if (!mine) return *file;
    return std::get<int>(*file) >= std::get<int>(*mine) ? *file : *mine;
}

std::shared_ptr<FaultyFiles> Disk(const std::string& text) {
    auto d = std::make_shared<FaultyFiles>();
    d->Put(kFile, text);
    return d;
}

PrefStore Open(const std::shared_ptr<FaultyFiles>& disk) { return PrefStore(kDir, PrefStore::Options{disk}); }

const std::string kOld = "{\"Level\":4,\"coins\":900,\"data_center\":\"{\\\"keys\\\":[\\\"Money\\\"],\\\"values\\\":[900]}\"}\n";

// The calls one clean run of `work` makes on a fresh disk.
template <class F>
int CallsOf(F work) {
    auto disk = Disk(kOld);
    int before = disk->calls();
    work(*disk);
    return disk->calls() - before;
}

TEST(PrefFaults, EveryFaultOfASaveLeavesTheOldOrTheNewFile) {
    // The coins add up: a save that goes through twice, or a base that falls behind the file,
    // would count them twice and write neither the old file nor the new one.
    auto change = [](PrefStore& s) {
        s.SetMergeRule("coins", Sum);
        s.SetInt("coins", 975);
        s.SetInt("Level", 5);
        s.SetString("data_center", R"({"keys":["Money"],"values":[975]})");
    };
    const int saveCalls = CallsOf([&](FaultyFiles& d) {
        PrefStore s(kDir, PrefStore::Options{std::shared_ptr<FaultyFiles>(&d, [](FaultyFiles*) {})});
        change(s);
        int at = d.calls();
        ASSERT_TRUE(s.Flush());
        EXPECT_GE(d.calls() - at, 7);  // create folder, open, write, fsync, close, rename, folder sync
    });
    ASSERT_GT(saveCalls, 0);

    for (const Case& c : kFaults) {
        for (int n = 1; n <= saveCalls; ++n) {
            SCOPED_TRACE(std::string(c.name) + " at call " + std::to_string(n) + " of the save");
            auto disk = Disk(kOld);
            PrefStore s = Open(disk);
            change(s);
            const std::string fresh = s.ToText() + "\n";
            disk->FaultAt(n, c.fault, c.error);
            LogCapture log;
            const bool ok = s.Flush();
            const auto seen = disk->Visible(kFile);
            ASSERT_TRUE(seen == kOld || seen == fresh) << seen.value_or("(none)");
            if (c.fault == Fault::Short || c.fault == Fault::EndsEarly) {
                EXPECT_TRUE(ok) << "a short write is carried on from where it stopped, a read that ended early is read again";
            }
            if (c.fault == Fault::LostAtClose && disk->fired()) {
                EXPECT_FALSE(ok) << "a close that reports a lost write is a failed save";
            }
            if (!ok) {
                EXPECT_TRUE(s.dirty());
                EXPECT_TRUE(log.Contains("prefs: cannot save") || log.Contains("prefs: cannot read")) << "the fault is logged";
                EXPECT_TRUE(log.Contains("at the next flush"));
                if (c.error == ENOSPC && log.Contains("prefs: cannot save")) {
                    EXPECT_TRUE(log.Contains("the disk is full"));
                }
            }
            if (c.fault != Fault::Crash) {
                // The store goes on: the next flush saves what the failed one could not.
                EXPECT_TRUE(s.Flush());
                EXPECT_EQ(disk->Visible(kFile), fresh);
                EXPECT_EQ(disk->Durable(kFile), fresh);
                EXPECT_EQ(disk->Names(), kClean) << "no temporary file is left, nothing is set aside";
            }
            disk->Reboot();
            const auto kept = disk->Durable(kFile);
            ASSERT_TRUE(kept == kOld || kept == fresh) << kept.value_or("(none)");
            if (ok) {
                EXPECT_EQ(kept, fresh) << "a flush that says it saved is durable";
            }
            EXPECT_EQ(Open(disk).ToText() + "\n", *kept);
        }
    }
}

TEST(PrefFaults, ASaveAfterAFailedSaveLeavesTheFileBeforeItOrTheNewOne) {
    auto disk0 = Disk(kOld);
    int saveCalls = 0;
    {
        PrefStore s = Open(disk0);
        s.SetInt("Level", 5);
        int at = disk0->calls();
        ASSERT_TRUE(s.Flush());
        saveCalls = disk0->calls() - at;
    }
    for (int error : {EIO, ENOSPC}) {
        for (int first = 1; first <= saveCalls; ++first) {
            for (int second = 1; second <= saveCalls + 1; ++second) {
                SCOPED_TRACE("error " + std::to_string(error) + " at call " + std::to_string(first) +
                             " of the first save, crash at call " + std::to_string(second) + " of the second");
                auto disk = Disk(kOld);
                PrefStore s = Open(disk);
                s.SetInt("Level", 5);
                const std::string firstText = s.ToText() + "\n";
                disk->FaultAt(first, Fault::Error, error);
                s.Flush();
                const auto before = disk->Durable(kFile);
                ASSERT_TRUE(before == kOld || before == firstText);

                s.SetString("data_center", R"({"keys":["Money"],"values":[1000]})");
                const std::string secondText = s.ToText() + "\n";
                disk->FaultAt(second, Fault::Crash);  // beyond the save's calls: no crash at all
                const bool ok = s.Flush();
                disk->Reboot();
                const auto kept = disk->Durable(kFile);
                ASSERT_TRUE(kept == before || kept == secondText) << kept.value_or("(none)");
                if (ok) {
                    EXPECT_EQ(kept, secondText);
                }
            }
        }
    }
}

TEST(PrefFaults, AFileThatCannotBeReadIsNeverWrittenOverAndIsLoadedWhenItCanBe) {
    int loadCalls = CallsOf([](FaultyFiles& d) {
        PrefStore s(kDir, PrefStore::Options{std::shared_ptr<FaultyFiles>(&d, [](FaultyFiles*) {})});
        EXPECT_EQ(s.GetInt("Level"), 4);
    });
    ASSERT_GE(loadCalls, 4);  // stat, open, read..., close

    for (const Case& c : kFaults) {
        for (int n = 1; n <= loadCalls; ++n) {
            SCOPED_TRACE(std::string(c.name) + " at call " + std::to_string(n) + " of the load");
            auto disk = Disk(kOld);
            disk->FaultAt(n, c.fault, c.error);
            LogCapture log;
            PrefStore s = Open(disk);
            if (c.fault == Fault::Crash) {
                disk->Reboot();
                EXPECT_EQ(disk->Durable(kFile), kOld) << "a load writes nothing";
                continue;
            }
            if (c.fault == Fault::EndsEarly) {
                EXPECT_FALSE(s.loadPending()) << "a read that ends early is read again at once";
            }
            if (!s.loadPending()) {
                // A short read is read on; an error while closing a file already read changes nothing.
                EXPECT_EQ(s.GetInt("Level"), 4);
                EXPECT_EQ(log.Count("prefs:"), 0);
                EXPECT_EQ(disk->Names(), (std::set<std::string>{kFile.string()})) << "nothing is set aside";
                continue;
            }
            EXPECT_NE(c.fault, Fault::Short);
            // Defaults in memory, said once, the file untouched.
            EXPECT_FALSE(s.HasKey("Level"));
            EXPECT_EQ(log.Count("cannot read /save/prefs.json now"), 1);
            EXPECT_TRUE(log.Contains("nothing is saved over it"));
            EXPECT_EQ(disk->Names(), (std::set<std::string>{kFile.string()})) << "not moved aside either";

            // The game goes on with what it has, and saves: the load is tried again first, goes
            // through, and the file's values are merged with the run's: what the run left alone
            // comes from the file, what it changed follows the key's rule.
            s.SetMergeRule("Level", Highest);
            s.SetInt("Level", 2);
            s.SetString("login_time", "-8585");
            EXPECT_TRUE(s.Flush());
            EXPECT_FALSE(s.loadPending());
            EXPECT_EQ(s.GetInt("Level"), 4);
            EXPECT_TRUE(log.Contains("can be read again"));
            PrefStore back = Open(disk);
            EXPECT_EQ(back.GetInt("Level"), 4);
            EXPECT_EQ(back.GetString("data_center"), R"({"keys":["Money"],"values":[900]})");
            EXPECT_EQ(back.GetString("login_time"), "-8585");
        }
    }
}

TEST(PrefFaults, WhileTheFileStaysUnreadableNoFlushWritesAndTheLogSaysItOnce) {
    using Op = FaultyFiles::Op;
    for (Op op : {Op::Stat, Op::Open, Op::Read}) {
        SCOPED_TRACE(static_cast<int>(op));
        auto disk = Disk(kOld);
        disk->FailEvery(op, EIO);
        LogCapture log;
        PrefStore s = Open(disk);
        EXPECT_TRUE(s.loadPending());
        int loadedCalls = 0;
        s.SetLoadedHook([&](PrefStore&) { ++loadedCalls; });
        s.SetMergeRule("Level", Highest);
        s.SetInt("Level", 1);
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(s.Flush());
        EXPECT_EQ(disk->Visible(kFile), kOld);
        EXPECT_EQ(disk->Names(), (std::set<std::string>{kFile.string(), kLock.string()}));
        EXPECT_EQ(log.Count("cannot read"), 1);
        EXPECT_EQ(loadedCalls, 0);

        disk->Heal();
        EXPECT_TRUE(s.Flush());
        EXPECT_EQ(loadedCalls, 1) << "the game checks the values it gets back";
        EXPECT_EQ(s.GetInt("Level"), 4);
    }
}

TEST(PrefFaults, ASaveThatFindsNoSpaceIsRetriedAtTheNextFlush) {
    auto disk = Disk(kOld);
    PrefStore s = Open(disk);
    s.SetString("login_time", std::string(200, '7'));
    const std::string fresh = s.ToText() + "\n";
    disk->SetFreeSpace(kOld.size() + 50);  // room for the old file and part of the new one
    LogCapture log;
    EXPECT_FALSE(s.Flush());
    EXPECT_TRUE(log.Contains("the disk is full"));
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(disk->Visible(kFile), kOld);
    EXPECT_EQ(disk->Names(), kClean) << "the partial temporary file is removed";
    disk->SetFreeSpace(std::nullopt);
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(disk->Durable(kFile), fresh);
}

TEST(PrefFaults, ADamagedFileThatCannotBeMovedAsideIsCopiedOrLeftAlone) {
    using Op = FaultyFiles::Op;
    const std::string damaged = "{\"Level\": 4,";
    {
        // The rename fails: a copy is written beside it, and the original may be replaced.
        auto disk = Disk(damaged);
        disk->FailEvery(Op::Rename, EIO);
        PrefStore s = Open(disk);
        EXPECT_FALSE(s.loadPending());
        EXPECT_EQ(disk->Durable(kDir / "prefs.json.corrupt-1"), damaged);
    }
    {
        // Neither a rename nor a copy: the only copy is not written over.
        auto disk = Disk(damaged);
        disk->FailEvery(Op::Rename, EIO);
        disk->FailEvery(Op::Write, EIO);
        PrefStore s = Open(disk);
        EXPECT_TRUE(s.loadPending());
        s.SetInt("Level", 1);
        EXPECT_FALSE(s.Flush());
        EXPECT_EQ(disk->Visible(kFile), damaged);
        disk->Heal();
        EXPECT_TRUE(s.Flush());  // kept aside now, then saved
        EXPECT_EQ(disk->Durable(kDir / "prefs.json.corrupt-1"), damaged);
        EXPECT_EQ(Open(disk).GetInt("Level"), 1);
    }
}

TEST(PrefFaults, KeepCopyCopiesTheFileAsReadOnceAndTheDurableHookFollowsEachSave) {
    auto disk = Disk(kOld);
    std::vector<fs::path> durable;
    PrefStore s(kDir, PrefStore::Options{disk, nullptr, [&](const fs::path& f) { durable.push_back(f); }});
    auto copy = s.KeepCopy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->filename(), "prefs.json.corrupt-1");
    EXPECT_EQ(s.KeepCopy(), copy) << "one copy for one reading";
    EXPECT_EQ(disk->Durable(*copy), kOld);

    s.SetInt("Level", 9);
    disk->FailEvery(FaultyFiles::Op::Write, EIO);
    EXPECT_FALSE(s.Flush());
    EXPECT_TRUE(durable.empty()) << "a failed save is not durable";
    disk->Heal();
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(durable, std::vector<fs::path>{kFile});
    EXPECT_EQ(s.KeepCopy()->filename(), "prefs.json.corrupt-2") << "the file changed: a new copy";
}

}  // namespace

namespace {

TEST(PrefTrouble, APlayerIsToldOnceWhenProgressCannotBeSavedAndNotForAnotherCopysSave) {
    struct Case {
        int error;
        const char* line;
    } cases[] = {
        {ENOSPC, "Progress can't be saved: the disk is full"},
        {EROFS, "Progress can't be saved: the folder is read-only"},
        {EIO, "Progress can't be saved right now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto disk = Disk(kOld);
        disk->FailEvery(FaultyFiles::Op::Write, c.error);
        Prefs::SetFileLayer(disk);
        std::vector<std::string> told;
        Prefs::SetTroubleListener([&](const std::string& line) { told.push_back(line); });
        Prefs::Open(kDir);
        Prefs::SetInt("Level", 5);
        EXPECT_FALSE(Prefs::Flush());
        EXPECT_FALSE(Prefs::Flush());
        EXPECT_EQ(told, std::vector<std::string>{c.line}) << "one line, once a run";
        disk->Heal();
        EXPECT_TRUE(Prefs::Flush()) << "tried again at the next flush";
        EXPECT_EQ(PrefStore(kDir, PrefStore::Options{disk}).GetInt("Level"), 5);
        Prefs::Reset();
    }
    {
        // Another copy of the game holding the lock is no trouble of the player's: the save waits
        // a moment, then stays in memory for the next flush.
        auto disk = Disk(kOld);
        Prefs::SetFileLayer(disk);
        std::vector<std::string> told;
        Prefs::SetTroubleListener([&](const std::string& line) { told.push_back(line); });
        Prefs::Open(kDir);
        FileLayer::Handle other = -1;
        ASSERT_EQ(disk->Lock(kLock, other), 0);
        Prefs::SetInt("Level", 6);
        LogCapture log;
        EXPECT_FALSE(Prefs::Flush());
        EXPECT_TRUE(log.Contains("another copy of the game is still saving"));
        EXPECT_EQ(disk->Visible(kFile), kOld);
        disk->Close(other);
        EXPECT_TRUE(Prefs::Flush());
        EXPECT_TRUE(told.empty());
        Prefs::Reset();
    }
    Prefs::SetTroubleListener(nullptr);
    Prefs::SetFileLayer(nullptr);
}

}  // namespace
