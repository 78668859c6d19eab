// The preference store: integers and strings by key, with defaults for absent keys, kept in the file
// prefs.json of the data folder.
//
//   prefs.json = one JSON object, key -> value: a number for an integer, a string for a text, e.g.
//   {"Level": 6, "Audio": 1, "data_center": "{\"keys\":[\"Money\"],\"values\":[1500]}"}
//
// Writes stay in memory until Flush. Several copies of the game may share one data folder, so a
// flush is a read-merge-write under a lock: it takes the lock file prefs.json.lock (waiting a
// moment at most), reads prefs.json again, merges what it holds with this store's changes (below),
// writes the result to a temporary file whose name no other writer uses, syncs it, renames it over
// prefs.json and syncs the folder. A crash at any moment leaves either the old file or the new one,
// whole, and a reader never sees anything else. Every file operation goes through a FileLayer
// (FileLayer.h), which follows no link.
//
// The merge, key by key: `file` is what prefs.json holds now, `base` what it held when this store
// last read or wrote it, `mine` the value in memory. A key without a rule of its own takes this
// store's value when it changed it since (mine != base), else the file's; the game gives its keys
// rules of their own (SetMergeRule: the highest level, money as the file's plus what this store
// earned since, ...). After a merge the store holds the merged values, so a copy also sees what
// the others saved.
//
// Reading the file tells two faults apart:
// - The file is there but cannot be read now (its stat, open or read fails: an I/O error, no
//   permission, too many open files; a file that changes while it is read is read again at once).
//   It is left untouched and nothing is saved over it: the store starts empty in memory, logs it
//   once, and tries the load again at each flush. Once the load goes through, the file's values are
//   merged with what the run set meanwhile (against an empty base: nothing of the run is lost).
// - The file was read and is not valid (not JSON, not one object, or not a file at all: a folder or
//   a link). It is moved aside as prefs.json.corrupt-<n> (logged) and the store starts empty. A
//   member that is neither a 32-bit whole number nor a string is dropped; the file is then copied
//   aside the same way.
//
// Reading a key with the other type (an int stored under a key read as a string, or the reverse)
// returns the default and logs once per key. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/prefs/FileLayer.h"

namespace platform {

class PrefStore {
public:
    using Value = std::variant<int, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    // Settles one key at a merge: what the file holds now, what it held at this store's last read
    // or write, and the value in memory (nullptr: absent). Nothing: the key is left out.
    using MergeRule = std::function<std::optional<Value>(const Value* file, const Value* base, const Value* mine)>;
    using MergeRules = std::map<std::string, MergeRule, std::less<>>;

    // Called during a flush once the temporary file is written and synced, just before the rename.
    // Returning false breaks the flush off there, as a crash would (tests).
    using FlushHook = std::function<bool()>;

    // Called after each load of the file that changed what the store holds: a load that could not
    // read the file and goes through at a flush, and every merge that brings in another writer's
    // values. The game checks its saved values here and takes up the merged ones.
    using LoadedHook = std::function<void(PrefStore&)>;
    // Called after each flush whose new file is durable (synced, renamed, its folder synced): copies
    // of the file elsewhere are brought up to date here.
    using DurableHook = std::function<void(const std::filesystem::path& file)>;
    // For a store kept elsewhere than its file (the browser's IndexedDB): Flush hands the save over
    // to this hook, which reads the kept text, merges it in (MergeText), keeps ToText() and reports
    // it kept (Committed). Its result is Flush's.
    using SyncHook = std::function<bool(PrefStore&)>;
    // Called at each flush that fails for a reason other than another copy's save: the error
    // (an errno value, ENOSPC for a full disk).
    using TroubleHook = std::function<void(int error)>;

    struct Options {
        std::shared_ptr<FileLayer> files;  // nullptr: DefaultFileLayer()
        LoadedHook loaded;                 // not called for the read in the constructor
        DurableHook durable;
        MergeRules rules;
        SyncHook sync;
        TroubleHook trouble;
    };

    static constexpr const char* kFileName = "prefs.json";
    // How long a flush waits for another copy's save to end before it gives up (and leaves its
    // changes for the next flush); after one such wait, later flushes wait kLockWaitAgainMs until
    // the lock is had again.
    static constexpr int kLockWaitMs = 1000;
    static constexpr int kLockWaitAgainMs = 50;

    // A store in memory only: flushing keeps everything and writes nothing.
    PrefStore() = default;
    // A store on `folder`/prefs.json, read at once (a missing file is an empty store).
    explicit PrefStore(std::filesystem::path folder, Options options = {});

    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, const std::string& defaultValue = "") const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string value);
    // True when the key holds a value of either type.
    bool HasKey(std::string_view key) const;
    // The whole number under `key`; nothing when it is absent or holds a string (no log line).
    std::optional<int> FindInt(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Merges the file with the store's changes and writes the result when there is anything new to
    // write. False (logged, changes kept in memory for the next try) when the file cannot be
    // written, when another copy's save held the lock too long, or when the file still cannot be
    // read (then it is never written over).
    bool Flush();
    // Unsaved changes: values the file lacks, or a new file whose name is not durable yet.
    bool dirty() const { return dirty_ || nameUnsynced_; }
    // True while the file exists but could not be read: nothing is written until a load goes through.
    bool loadPending() const { return unread_; }

    // The merge, for a store whose kept copy lives elsewhere (SyncHook): `text` is what the kept
    // copy holds now, in the file's format; it is merged into memory and becomes the base. False
    // (nothing changes) when the text is not a preference file.
    bool MergeText(std::string_view text);
    // `text` (an earlier ToText) is what the kept copy holds now: the base of the next merge.
    void Committed(std::string_view text);

    // Copies the file, as it was read, beside it under the first free prefs.json.corrupt-<n>, once
    // for each reading of the file; returns the copy's name, or nothing when there was no file or the
    // copy could not be written (logged). For values that cannot be used and are about to be replaced.
    std::optional<std::filesystem::path> KeepCopy();

    // The folder of the file; empty for a store in memory only.
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path file() const { return folder_ / kFileName; }

    void SetFlushHook(FlushHook hook) { hook_ = std::move(hook); }
    void SetLoadedHook(LoadedHook hook) { options_.loaded = std::move(hook); }
    void SetDurableHook(DurableHook hook) { options_.durable = std::move(hook); }
    void SetSyncHook(SyncHook hook) { options_.sync = std::move(hook); }
    void SetTroubleHook(TroubleHook hook) { options_.trouble = std::move(hook); }
    void SetMergeRule(const std::string& key, MergeRule rule) { options_.rules[key] = std::move(rule); }

    // The file's text for the current values (what Flush writes).
    std::string ToText() const;

    // Parses a preference file's text; false with the reason when it is not one. Members that are
    // neither whole numbers nor strings are left out and named in `dropped`.
    static bool Parse(std::string_view text, Values& out, std::string& why, std::string& dropped);

private:
    enum class ReadResult { Read, Missing, Unreadable, Damaged };

    // Reads the file into `out` (empty when there is none, or after a damaged file was moved aside).
    ReadResult Read(Values& out);
    // Takes the lock file within the wait; false (logged) when another copy held it too long.
    bool TakeLock(FileLayer::Handle& handle, bool& locked);
    // Removes what saves that never finished left in the folder (their temporary files).
    void RemoveLeftovers();
    void MergeIn(const Values& file);
    bool Failed(const files::Fault& fault, const std::filesystem::path& what);
    // Moves the damaged file aside (or, when it cannot be moved, writes its text beside it); the
    // name used, or nothing when neither worked.
    std::optional<std::filesystem::path> MoveAside(const std::string& text);
    std::optional<std::filesystem::path> WriteCopy(const std::string& text);
    std::optional<std::filesystem::path> FreeAsideName(const std::filesystem::path& of);

    std::filesystem::path folder_;
    Options options_;
    std::shared_ptr<FileLayer> files_;
    Values values_;
    Values base_;                  // the file's values at the last read or write
    bool dirty_ = false;           // values_ differ from base_
    bool unread_ = false;          // the file exists but could not be read yet
    bool unreadLogged_ = false;    // said once a run
    bool flushing_ = false;
    bool nameUnsynced_ = false;     // a flush renamed its file into place but the folder sync failed
    bool lockUnsupported_ = false;  // the file system has no locks (logged once)
    int lockWaitMs_ = kLockWaitMs;
    std::set<std::string> leftoversLogged_;
    std::set<std::string> duplicatesLogged_;
    std::string readText_;         // the file's text as last read or written
    bool haveText_ = false;
    std::optional<std::filesystem::path> copy_;  // KeepCopy's copy of readText_
    FlushHook hook_;
    mutable std::set<std::string, std::less<>> warned_;
};

// The game's one store. Until Open points it at a folder it lives in memory only.
class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static std::string GetString(std::string_view key, const std::string& defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static void SetString(std::string_view key, std::string value) { Store().SetString(key, std::move(value)); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Flush() { return Store().Flush(); }

    static PrefStore& Store();
    // Points the store at `folder` (its prefs.json is read, then the loaded hook runs). Unsaved
    // changes of the previous store are flushed first when it had a file.
    static void Open(const std::filesystem::path& folder);
    // Back to an empty store in memory only, dropping unsaved changes (tests). The hooks and the
    // file layer stay.
    static void Reset();

    // What the stores that Open makes are given; each also applies to the current store.
    static void SetLoadedHook(PrefStore::LoadedHook hook);
    static void SetDurableHook(PrefStore::DurableHook hook);
    static void SetSyncHook(PrefStore::SyncHook hook);
    static void SetMergeRule(const std::string& key, PrefStore::MergeRule rule);
    // Called once a run, the first time saving fails for a reason other than another copy's save
    // (a folder that cannot be written, a full disk, a browser that keeps nothing), with a short line
    // for the player that says so.
    static void SetTroubleListener(std::function<void(const std::string& line)> listener);
    // Tells the trouble listener (once a run) that progress cannot be kept: `line` for the player.
    static void TellTrouble(const std::string& line);
    // The player's line for a failed save with this error.
    static std::string TroubleLine(int error);
    // nullptr: back to DefaultFileLayer(). Takes effect at the next Open.
    static void SetFileLayer(std::shared_ptr<FileLayer> files);
};

}  // namespace platform
