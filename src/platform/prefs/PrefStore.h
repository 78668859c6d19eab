// The preference store: integers and strings by key, with defaults for absent keys, kept in the file
// prefs.json of the data folder.
//
//   prefs.json = one JSON object, key -> value: a number for an integer, a string for a text, e.g.
//   {"Level": 6, "Audio": 1, "data_center": "{\"keys\":[\"Money\"],\"values\":[1500]}"}
//
// Writes stay in memory until Flush, which replaces the file atomically: the whole store is written to
// prefs.json.tmp, synced to the disk, then renamed over prefs.json (and the folder synced). A crash at
// any moment leaves either the old file or the new one, whole. A file that cannot be read or parsed is
// kept aside as prefs.json.corrupt-<n> (logged) and the store starts empty; a member that is neither a
// 32-bit whole number nor a string is dropped (logged, the file copied aside the same way).
//
// Reading a key with the other type (an int stored under a key read as a string, or the reverse)
// returns the default and logs once per key. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

class PrefStore {
public:
    // Called during a flush once the temporary file is written and synced, just before the rename.
    // Returning false breaks the flush off there, as a crash would (tests).
    using FlushHook = std::function<bool()>;

    static constexpr const char* kFileName = "prefs.json";

    // A store in memory only: flushing keeps everything and writes nothing.
    PrefStore() = default;
    // A store on `folder`/prefs.json, read at once (a missing file is an empty store).
    explicit PrefStore(std::filesystem::path folder);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, const std::string& defaultValue = "") const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string value);
    // True when the key holds a value of either type.
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store to its file when it has unsaved changes. False (logged, changes kept in memory
    // for the next try) when the file cannot be written.
    bool Flush();
    bool dirty() const { return dirty_; }

    // The folder of the file; empty for a store in memory only.
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path file() const { return folder_ / kFileName; }

    void SetFlushHook(FlushHook hook) { hook_ = std::move(hook); }

    // The file's text for the current values (what Flush writes).
    std::string ToText() const;

private:
    using Value = std::variant<int, std::string>;

    void Read();
    // Moves (or copies) the file aside under the first free prefs.json.corrupt-<n>; returns its name.
    std::filesystem::path KeepAside(bool copy);

    std::filesystem::path folder_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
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
    // Points the store at `folder` (its prefs.json is read). Unsaved changes of the previous store
    // are flushed first when it had a file.
    static void Open(const std::filesystem::path& folder);
    // Back to an empty store in memory only, dropping unsaved changes (tests).
    static void Reset();
};

}  // namespace platform
