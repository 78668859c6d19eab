// The preference store: integers and strings by key, with defaults for absent keys, kept in the file
// prefs.json of the data folder.
//
//   prefs.json = one JSON object, key -> value: a number for an integer, a string for a text, e.g.
//   {"Level": 6, "Audio": 1, "data_center": "{\"keys\":[\"Money\"],\"values\":[1500]}"}
//
// Writes stay in memory until Flush, which replaces the file atomically: the whole store is written to
// prefs.json.tmp, synced to the disk, then renamed over prefs.json and the folder synced. A crash at
// any moment leaves either the old file or the new one, whole. Every file operation goes through a
// FileLayer (FileLayer.h).
//
// Reading the file tells two faults apart:
// - The file is there but cannot be read now (its stat, open or read fails: an I/O error, no
//   permission, too many open files). It is left untouched and nothing is saved over it: the store
//   starts empty in memory, logs it once, and tries the load again at each flush. Once the load goes
//   through, the file's values replace what the run set in memory (keys the file lacks are kept)
//   and saving goes on as usual.
// - The file was read and is not valid (not JSON, not one object, or not a file at all). It is moved
//   aside as prefs.json.corrupt-<n> (logged) and the store starts empty. A member that is neither a
//   32-bit whole number nor a string is dropped; the file is then copied aside the same way.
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
    // Called during a flush once the temporary file is written and synced, just before the rename.
    // Returning false breaks the flush off there, as a crash would (tests).
    using FlushHook = std::function<bool()>;

    // Called after each load of the file: at once, and when a load that could not be read is retried
    // at a flush and goes through. The game checks its saved values here.
    using LoadedHook = std::function<void(PrefStore&)>;
    // Called after each flush whose new file is durable (synced, renamed, its folder synced): copies
    // of the file elsewhere (the browser's own store) are brought up to date here.
    using DurableHook = std::function<void(const std::filesystem::path& file)>;

    struct Options {
        std::shared_ptr<FileLayer> files;  // nullptr: DefaultFileLayer()
        LoadedHook loaded;                 // not called for the read in the constructor
        DurableHook durable;
    };

    static constexpr const char* kFileName = "prefs.json";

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

    // Writes the store to its file when it has unsaved changes. False (logged, changes kept in memory
    // for the next try) when the file cannot be written, or when it still cannot be read (then it
    // is never written over).
    bool Flush();
    bool dirty() const { return dirty_; }
    // True while the file exists but could not be read: nothing is written until a load goes through.
    bool loadPending() const { return unread_; }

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

    // The file's text for the current values (what Flush writes).
    std::string ToText() const;

private:
    using Value = std::variant<int, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    // Reads the file into `out` (empty when there is none, or after a damaged file was moved aside).
    // False when the file is there but cannot be read now: it was not touched.
    bool Read(Values& out);
    // Loads the file again after a load that could not read it; true when it went through.
    bool RetryLoad();
    // Moves the damaged file aside (or, when it cannot be moved, writes its text beside it); the
    // name used, or nothing when neither worked.
    std::optional<std::filesystem::path> MoveAside(const std::string& text);
    std::optional<std::filesystem::path> WriteCopy(const std::string& text);
    std::optional<std::filesystem::path> FreeAsideName();

    std::filesystem::path folder_;
    Options options_;
    std::shared_ptr<FileLayer> files_;
    Values values_;
    bool dirty_ = false;
    bool unread_ = false;          // the file exists but could not be read yet
    bool unreadLogged_ = false;    // said once a run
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
    // nullptr: back to DefaultFileLayer(). Takes effect at the next Open.
    static void SetFileLayer(std::shared_ptr<FileLayer> files);
};

}  // namespace platform
