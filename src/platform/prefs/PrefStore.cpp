#include "platform/prefs/PrefStore.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/core/Log.h"
#include "platform/engine/Program.h"
#include "platform/json/Json.h"

namespace platform {
namespace {

// How many prefs.json.corrupt-<n> names are tried before the last one is reused.
constexpr int kMaxAsideNames = 9999;

bool Missing(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

PrefStore::PrefStore(std::filesystem::path folder, Options options)
    : folder_(std::move(folder)), options_(std::move(options)),
      files_(options_.files ? options_.files : DefaultFileLayer()) {
    ReadResult r = Read(values_);
    unread_ = r == ReadResult::Unreadable;
    base_ = values_;
}

bool PrefStore::Parse(std::string_view text, Values& out, std::string& why, std::string& dropped) {
    out.clear();
    dropped.clear();
    JsonValue j;
    Result r = JsonParse(std::string(text), j);
    if (r && !j.is_object()) r = Result::Fail("expected one object of keys and values, found " + JsonTypeName(j));
    if (!r) {
        why = r.error;
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string bad;
        int i = 0;
        if (it->is_string()) {
            out[it.key()] = it->get<std::string>();
        } else if (it->is_number() && JsonGetInt(*it, i, bad)) {
            out[it.key()] = i;
        } else {
            dropped += (dropped.empty() ? "" : ", ") + std::string("'") + it.key() + "'";
        }
    }
    return true;
}

PrefStore::ReadResult PrefStore::Read(Values& out) {
    out.clear();
    haveText_ = false;
    copy_.reset();
    const std::filesystem::path f = file();
    std::string text;
    files::Fault fault;
    // A file that changes while it is read (rewritten in place by something else) is read again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fault = {};
        FileLayer::Kind kind = FileLayer::Kind::File;
        uint64_t size = 0;
        if (int e = files_->Stat(f, kind, size)) {
            if (Missing(e)) return ReadResult::Missing;
            fault = {"stat", e};
            break;
        }
        if (kind != FileLayer::Kind::File) {
            // A folder, a link or a device where the file belongs is no one's preferences; out of the
            // way it goes (a link is moved, never followed), or nothing could ever be saved.
            auto aside = FreeAsideName(f);
            int e = aside ? files_->Rename(f, *aside) : EEXIST;
            if (e == 0) files_->SyncFolder(folder_);
            log::Error("prefs: cannot read ", f.string(), ": it is not a file; ",
                       e == 0 ? "moved aside as " + aside->filename().string()
                              : "it cannot be moved aside (" + FileErrorText(e) + ")",
                       ", starting with no preferences");
            return ReadResult::Damaged;
        }
        fault = files::ReadAll(*files_, f, size, text);
        if (fault.error != files::kEndedEarly) break;
    }
    if (fault) {
        if (!unreadLogged_) {
            unreadLogged_ = true;
            log::Error("prefs: cannot read ", f.string(), " now (", fault.Text(),
                       "); it is left as it is and nothing is saved over it; playing with defaults in memory, "
                       "the load is tried again at the next flush");
        }
        return ReadResult::Unreadable;
    }

    std::string why, dropped;
    if (!Parse(text, out, why, dropped)) {
        auto aside = MoveAside(text);
        if (!aside) {
            // Neither moved nor copied: the only copy of what was saved must not be written over.
            if (!unreadLogged_) {
                unreadLogged_ = true;
                log::Error("prefs: ", f.string(), " is damaged (", why,
                           ") and cannot be kept aside; it is left as it is and nothing is saved over it");
            }
            return ReadResult::Unreadable;
        }
        log::Error("prefs: ", f.string(), " is damaged (", why, "); kept aside as ", aside->filename().string(),
                   ", starting with no preferences");
        return ReadResult::Damaged;
    }
    for (const std::string& key : JsonDuplicateKeys(text))
        if (duplicatesLogged_.insert(key).second)
            log::Warn("prefs: ", f.string(), " holds the key '", key, "' more than once; the last one is used");
    readText_ = std::move(text);
    haveText_ = true;
    if (!dropped.empty()) {
        auto aside = KeepCopy();
        log::Error("prefs: ", f.string(), " holds values that are neither 32-bit whole numbers nor strings (",
                   dropped, "); they are dropped",
                   aside ? ", the file is copied aside as " + aside->filename().string() : std::string());
    }
    return ReadResult::Read;
}

void PrefStore::MergeIn(const Values& kept) {
    auto find = [](const Values& v, const std::string& k) -> const Value* {
        auto it = v.find(k);
        return it == v.end() ? nullptr : &it->second;
    };
    std::set<std::string> keys;
    for (const Values* v : std::initializer_list<const Values*>{&kept, &base_, &values_})
        for (const auto& [k, x] : *v) keys.insert(k);
    Values merged;
    for (const std::string& k : keys) {
        const Value* f = find(kept, k);
        const Value* b = find(base_, k);
        const Value* m = find(values_, k);
        std::optional<Value> r;
        if (auto rule = options_.rules.find(k); rule != options_.rules.end() && rule->second) {
            r = rule->second(f, b, m);
        } else {
            // Unchanged here since the last read or write: the file's value (which another copy may
            // have changed); changed here: this store's, the newer change.
            const bool mineChanged = (m == nullptr) != (b == nullptr) || (m && *m != *b);
            const Value* pick = mineChanged ? m : f;
            if (pick) r = *pick;
        }
        if (r) merged.emplace(k, std::move(*r));
    }
    const bool changed = merged != values_;
    values_ = std::move(merged);
    base_ = kept;
    dirty_ = values_ != base_;
    if (changed) warned_.clear();
    const bool wasUnread = unread_;
    unread_ = false;
    if (wasUnread) log::Info("prefs: ", file().string(), " can be read again; its values are merged with this run's");
    if ((changed || wasUnread) && options_.loaded) options_.loaded(*this);
}

bool PrefStore::MergeText(std::string_view text) {
    Values v;
    std::string why, dropped;
    if (!Parse(text, v, why, dropped)) {
        log::Error("prefs: the kept preferences are damaged (", why, "); this run's values are kept");
        return false;
    }
    MergeIn(v);
    return true;
}

void PrefStore::Committed(std::string_view text) {
    Values v;
    std::string why, dropped;
    if (!Parse(text, v, why, dropped)) return;
    base_ = std::move(v);
    dirty_ = values_ != base_;
}

std::optional<std::filesystem::path> PrefStore::FreeAsideName(const std::filesystem::path& of) {
    std::filesystem::path target;
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        target = of;
        target += ".corrupt-" + std::to_string(n);
        FileLayer::Kind kind;
        uint64_t size;
        int e = files_->Stat(target, kind, size);
        if (Missing(e)) return target;
        if (e) {
            log::Error("prefs: cannot look for a free name beside ", of.string(), " (", target.filename().string(),
                       ": ", FileErrorText(e), ")");
            return std::nullopt;
        }
    }
    return target;
}

std::optional<std::filesystem::path> PrefStore::MoveAside(const std::string& text) {
    auto target = FreeAsideName(file());
    if (!target) return std::nullopt;
    int e = files_->Rename(file(), *target);
    if (e == 0) {
        files_->SyncFolder(folder_);
        return target;
    }
    log::Error("prefs: cannot move ", file().string(), " aside (", FileErrorText(e), "); writing a copy instead");
    return WriteCopy(text);
}

std::optional<std::filesystem::path> PrefStore::WriteCopy(const std::string& text) {
    auto target = FreeAsideName(file());
    if (!target) return std::nullopt;
    files::Fault fault = files::WriteAll(*files_, *target, text);
    if (!fault)
        if (int e = files_->SyncFolder(folder_)) fault = {"folder sync", e};
    if (fault) {
        log::Error("prefs: cannot keep a copy of ", file().string(), " as ", target->filename().string(), " (",
                   fault.Text(), ")");
        // Only a file this call created is removed; a name that was taken meanwhile is someone else's.
        if (!(fault.error == EEXIST && std::string(fault.op) == "open")) files_->Remove(*target);
        return std::nullopt;
    }
    return target;
}

std::optional<std::filesystem::path> PrefStore::KeepCopy() {
    if (copy_) return copy_;
    if (!haveText_ || folder_.empty()) return std::nullopt;
    copy_ = WriteCopy(readText_);
    return copy_;
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const int* i = std::get_if<int>(&it->second)) return *i;
    // insert reports true only for a key not yet in the set, which limits the warning to one per
    // key. GetString shares the same set.
    if (warned_.insert(std::string(key)).second)
        log::Warn("prefs: '", key, "' holds a string but is read as a whole number; using the default ", defaultValue);
    return defaultValue;
}

std::string PrefStore::GetString(std::string_view key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
    if (warned_.insert(std::string(key)).second)
        log::Warn("prefs: '", key, "' holds a whole number but is read as a string; using the default \"",
                  defaultValue, "\"");
    return defaultValue;
}

void PrefStore::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    // Storing an equal value leaves the store clean and saves a flush. The variant also compares
    // types, so the integer 6 replaces the string "6".
    if (it != values_.end() && it->second == Value(value)) return;
    values_.insert_or_assign(std::string(key), value);
    // The new value may have another type, so a mismatch on this key may be logged once more.
    warned_.erase(std::string(key));
    dirty_ = true;
}

void PrefStore::SetString(std::string_view key, std::string value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const std::string* s = std::get_if<std::string>(&it->second); s && *s == value) return;
    }
    values_.insert_or_assign(std::string(key), std::move(value));
    warned_.erase(std::string(key));
    dirty_ = true;
}

bool PrefStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<int> PrefStore::FindInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const int* i = std::get_if<int>(&it->second)) return *i;
    return std::nullopt;
}

void PrefStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PrefStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

std::string PrefStore::ToText() const {
    JsonValue j = JsonValue::object();
    for (const auto& [k, v] : values_) {
        if (const int* i = std::get_if<int>(&v))
            j[k] = *i;
        else
            j[k] = std::get<std::string>(v);
    }
    return JsonDump(j);
}

bool PrefStore::Failed(const files::Fault& fault, const std::filesystem::path& what) {
    log::Error("prefs: cannot save ", what.string(), " (", fault.Text(), ")",
               fault.error == ENOSPC || fault.error == EDQUOT ? ": the disk is full" : "",
               "; the changes stay in memory and are saved at the next flush");
    if (options_.trouble) options_.trouble(fault.error);
    return false;
}

bool PrefStore::TakeLock(FileLayer::Handle& handle, bool& locked) {
    locked = false;
    const std::filesystem::path lockFile = file().string() + ".lock";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs_);
    bool movedAside = false;
    for (;;) {
        const int e = files_->Lock(lockFile, handle);
        if (e == 0) {
            locked = true;
            lockWaitMs_ = kLockWaitMs;
            return true;
        }
        if (e == ENOLCK || e == ENOSYS || e == EOPNOTSUPP) {
            // Nothing to wait for on a file system without locks: saved as a single copy would.
            if (!lockUnsupported_) {
                lockUnsupported_ = true;
                log::Warn("prefs: the data folder offers no file locks (", FileErrorText(e),
                          "); two copies of the game saving at once may undo each other's save");
            }
            return true;
        }
        if (e == EWOULDBLOCK) {
            if (std::chrono::steady_clock::now() >= deadline) {
                lockWaitMs_ = kLockWaitAgainMs;
                log::Warn("prefs: another copy of the game is still saving ", file().string(),
                          "; the changes stay in memory and are saved at the next flush");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // Something else has the lock file's name (a link, a folder): out of the way with it, once.
        FileLayer::Kind kind;
        uint64_t size;
        if (!movedAside && files_->Stat(lockFile, kind, size) == 0 && kind != FileLayer::Kind::File) {
            movedAside = true;
            int r = files_->Remove(lockFile);
            if (r != 0)
                if (auto aside = FreeAsideName(lockFile)) r = files_->Rename(lockFile, *aside);
            if (r == 0) {
                log::Warn("prefs: ", lockFile.string(), " was not a lock file; it is out of the way");
                continue;
            }
        }
        Failed({"lock", e}, lockFile);
        return false;
    }
}

void PrefStore::RemoveLeftovers() {
    // Under the lock no save is on its way, so every temporary file is a leftover of one that
    // stopped (a crash, a kill); the names of the game's earlier versions (".tmp") count too.
    const std::string stem = std::string(kFileName) + ".tmp";
    std::vector<std::string> names;
    if (files_->List(folder_, names) != 0) return;
    for (const std::string& n : names) {
        if (n.compare(0, stem.size(), stem) != 0) continue;
        const int e = files_->Remove(folder_ / n);
        if (e == 0) continue;
        // A folder with something in it is stepped around: no save uses its name again.
        if (leftoversLogged_.insert(n).second)
            log::Warn("prefs: cannot remove the leftover ", (folder_ / n).string(), " (", FileErrorText(e),
                      "); saves go on beside it");
    }
}

bool PrefStore::Flush() {
    if (folder_.empty()) {
        dirty_ = false;
        base_ = values_;
        return true;
    }
    if (options_.sync) return options_.sync(*this);
    if (!dirty_ && !unread_ && !nameUnsynced_) return true;
    if (flushing_) return false;  // a hook that saves again from inside a flush waits for the next one
    flushing_ = true;
    struct Done {
        bool& f;
        ~Done() { f = false; }
    } done{flushing_};

    const std::filesystem::path target = file();
    if (int e = files_->MakeFolder(folder_)) return Failed({"create folder", e}, folder_);
    FileLayer::Handle lock = -1;
    bool locked = false;
    if (!TakeLock(lock, locked)) return false;
    struct Unlock {
        FileLayer& files;
        FileLayer::Handle h;
        bool on;
        ~Unlock() {
            if (on) files.Close(h);
        }
    } unlock{*files_, lock, locked};

    RemoveLeftovers();
    Values fromFile;
    switch (Read(fromFile)) {
        case ReadResult::Unreadable: return false;
        case ReadResult::Damaged: fromFile = base_; break;  // nothing new from it: this run's values stand
        case ReadResult::Read:
        case ReadResult::Missing: break;
    }
    MergeIn(fromFile);
    if (!dirty_) {
        // The file holds it all already; a name an earlier flush put in place is made durable.
        if (nameUnsynced_) {
            if (int e = files_->SyncFolder(folder_)) return Failed({"folder sync", e}, target);
            nameUnsynced_ = false;
        }
        return true;
    }

    const std::string text = ToText() + "\n";
    std::filesystem::path tmp;
    if (files::Fault fault = files::WriteNew(*files_, target, text, tmp)) {
        if (!(fault.error == EEXIST && std::string(fault.op) == "open")) files_->Remove(tmp);
        return Failed(fault, tmp);
    }
    // Broken off here, the old file is still whole and the temporary one is removed by a later save.
    if (hook_ && !hook_()) return false;
    if (int e = files_->Rename(tmp, target)) {
        files_->Remove(tmp);
        return Failed({"rename", e}, target);
    }
    // The new file is in place: it is the base of the next merge whatever follows (counting its
    // values again would count them twice). Until its name is durable the flush is not done.
    base_ = values_;
    dirty_ = false;
    readText_ = text;
    haveText_ = true;
    copy_.reset();
    nameUnsynced_ = true;
    if (int e = files_->SyncFolder(folder_)) return Failed({"folder sync", e}, target);
    nameUnsynced_ = false;
    if (options_.durable) options_.durable(target);
    return true;
}

// ---------------------------------------------------------------- the game's store

namespace {

struct GameStore {
    std::unique_ptr<PrefStore> store = std::make_unique<PrefStore>();
    PrefStore::Options options;
    std::function<void(const std::string&)> troubleListener;
    bool told = false;  // the player heard of the trouble this run
};

GameStore& Global() {
    static GameStore g;
    return g;
}

// Reads the store from the data folder at start-up, saves it when the program may be stopped soon
// (it lost focus, went to the background, is asked to quit) and flushes what is pending at a clean exit.
class PrefsModule : public AppModule {
public:
    bool Start(Engine&, const AppOptions& options) override {
        Prefs::Open(options.dataDir);
        return true;
    }
    void Save(Engine&, const AppOptions&) override { Prefs::Flush(); }
    void Stop(Engine&, const AppOptions&) override { Prefs::Flush(); }
};

}  // namespace

PrefStore& Prefs::Store() { return *Global().store; }

void Prefs::Open(const std::filesystem::path& folder) {
    GameStore& g = Global();
    if (!g.store->folder().empty() && g.store->dirty()) g.store->Flush();
    PrefStore::Options o = g.options;
    o.loaded = nullptr;  // run below, once the new store is the game's
    o.trouble = [](int error) { Prefs::TellTrouble(Prefs::TroubleLine(error)); };
    g.store = std::make_unique<PrefStore>(folder, o);
    g.store->SetLoadedHook(g.options.loaded);
    if (!g.store->loadPending() && g.options.loaded) g.options.loaded(*g.store);
}

void Prefs::Reset() {
    GameStore& g = Global();
    g.store = std::make_unique<PrefStore>();
    g.told = false;
}

void Prefs::SetLoadedHook(PrefStore::LoadedHook hook) {
    Global().options.loaded = hook;
    Global().store->SetLoadedHook(std::move(hook));
}

void Prefs::SetDurableHook(PrefStore::DurableHook hook) {
    Global().options.durable = hook;
    Global().store->SetDurableHook(std::move(hook));
}

void Prefs::SetSyncHook(PrefStore::SyncHook hook) {
    Global().options.sync = hook;
    Global().store->SetSyncHook(std::move(hook));
}

void Prefs::SetMergeRule(const std::string& key, PrefStore::MergeRule rule) {
    Global().options.rules[key] = rule;
    Global().store->SetMergeRule(key, std::move(rule));
}

void Prefs::SetTroubleListener(std::function<void(const std::string&)> listener) {
    Global().troubleListener = std::move(listener);
}

void Prefs::TellTrouble(const std::string& line) {
    GameStore& g = Global();
    if (g.told) return;
    g.told = true;
    log::Warn("prefs: the player is told: ", line);
    if (g.troubleListener) g.troubleListener(line);
}

std::string Prefs::TroubleLine(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return "Progress can't be saved: the disk is full";
        case EROFS:
        case EACCES:
        case EPERM: return "Progress can't be saved: the folder is read-only";
        default: return "Progress can't be saved right now";
    }
}

void Prefs::SetFileLayer(std::shared_ptr<FileLayer> files) { Global().options.files = std::move(files); }

}  // namespace platform

// Early, so that the other parts can read preferences when they start, and stopped last.
AXE_APP_MODULE(prefs, -100, ::platform::PrefsModule);
