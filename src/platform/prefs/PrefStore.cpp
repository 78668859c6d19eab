#include "platform/prefs/PrefStore.h"

#include <cerrno>
#include <memory>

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
    unread_ = !Read(values_);
}

bool PrefStore::Read(Values& out) {
    out.clear();
    haveText_ = false;
    copy_.reset();
    const std::filesystem::path f = file();
    FileLayer::Kind kind = FileLayer::Kind::File;
    uint64_t size = 0;
    files::Fault fault;
    if (int e = files_->Stat(f, kind, size)) {
        if (Missing(e)) return true;
        fault = {"stat", e};
    }
    std::string text;
    if (!fault && kind != FileLayer::Kind::File) {
        // A folder or a device where the file belongs is no one's preferences; out of the way it goes,
        // or nothing could ever be saved.
        auto aside = FreeAsideName();
        int e = aside ? files_->Rename(f, *aside) : EEXIST;
        if (e == 0) files_->SyncFolder(folder_);
        log::Error("prefs: cannot read ", f.string(), ": it is not a file; ",
                   e == 0 ? "moved aside as " + aside->filename().string() : "it cannot be moved aside (" + FileErrorText(e) + ")",
                   ", starting with no preferences");
        return true;
    }
    if (!fault) fault = files::ReadAll(*files_, f, size, text);
    if (fault) {
        if (!unreadLogged_) {
            unreadLogged_ = true;
            log::Error("prefs: cannot read ", f.string(), " now (", fault.Text(),
                       "); it is left as it is and nothing is saved over it; playing with defaults in memory, "
                       "the load is tried again at the next flush");
        }
        return false;
    }

    JsonValue j;
    Result r = JsonParse(text, j);
    if (r && !j.is_object()) r = Result::Fail("expected one object of keys and values, found " + JsonTypeName(j));
    if (!r) {
        auto aside = MoveAside(text);
        if (!aside) {
            // Neither moved nor copied: the only copy of what was saved must not be written over.
            if (!unreadLogged_) {
                unreadLogged_ = true;
                log::Error("prefs: ", f.string(), " is damaged (", r.error,
                           ") and cannot be kept aside; it is left as it is and nothing is saved over it");
            }
            return false;
        }
        log::Error("prefs: ", f.string(), " is damaged (", r.error, "); kept aside as ", aside->filename().string(),
                   ", starting with no preferences");
        return true;
    }

    readText_ = std::move(text);
    haveText_ = true;
    std::string dropped;
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string why;
        int i = 0;
        if (it->is_string()) {
            out[it.key()] = it->get<std::string>();
        } else if (it->is_number() && JsonGetInt(*it, i, why)) {
            out[it.key()] = i;
        } else {
            dropped += (dropped.empty() ? "" : ", ") + std::string("'") + it.key() + "'";
        }
    }
    if (!dropped.empty()) {
        auto aside = KeepCopy();
        log::Error("prefs: ", f.string(), " holds values that are neither 32-bit whole numbers nor strings (",
                   dropped, "); they are dropped",
                   aside ? ", the file is copied aside as " + aside->filename().string() : std::string());
    }
    return true;
}

bool PrefStore::RetryLoad() {
    Values fromFile;
    if (!Read(fromFile)) return false;
    unread_ = false;
    // The file holds the player's progress; what this run set while it could not be read only
    // fills the keys the file lacks.
    std::string kept;
    bool added = false;
    for (auto& [k, v] : values_) {
        if (fromFile.count(k)) continue;
        fromFile.emplace(k, std::move(v));
        kept += (kept.empty() ? "" : ", ") + std::string("'") + k + "'";
        added = true;
    }
    values_ = std::move(fromFile);
    warned_.clear();
    dirty_ = added;
    log::Info("prefs: ", file().string(), " can be read again; its values are back",
              kept.empty() ? std::string() : " (kept from this run: " + kept + ")");
    if (options_.loaded) options_.loaded(*this);
    return true;
}

std::optional<std::filesystem::path> PrefStore::FreeAsideName() {
    const std::filesystem::path f = file();
    std::filesystem::path target;
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        target = f;
        target += ".corrupt-" + std::to_string(n);
        FileLayer::Kind kind;
        uint64_t size;
        int e = files_->Stat(target, kind, size);
        if (Missing(e)) return target;
        if (e) {
            log::Error("prefs: cannot look for a free name beside ", f.string(), " (", target.filename().string(),
                       ": ", FileErrorText(e), ")");
            return std::nullopt;
        }
    }
    return target;
}

std::optional<std::filesystem::path> PrefStore::MoveAside(const std::string& text) {
    auto target = FreeAsideName();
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
    auto target = FreeAsideName();
    if (!target) return std::nullopt;
    files::Fault fault = files::WriteAll(*files_, *target, text);
    if (!fault)
        if (int e = files_->SyncFolder(folder_)) fault = {"folder sync", e};
    if (fault) {
        log::Error("prefs: cannot keep a copy of ", file().string(), " as ", target->filename().string(), " (",
                   fault.Text(), ")");
        files_->Remove(*target);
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
    if (it != values_.end() && it->second == Value(value)) return;
    values_.insert_or_assign(std::string(key), value);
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

bool PrefStore::Flush() {
    if (folder_.empty()) {
        dirty_ = false;
        return true;
    }
    if (unread_ && !RetryLoad()) return false;
    if (!dirty_) return true;

    const std::filesystem::path target = file();
    std::filesystem::path tmp = target;
    tmp += ".tmp";
    auto failed = [&](const files::Fault& fault, const std::filesystem::path& what) {
        log::Error("prefs: cannot save ", what.string(), " (", fault.Text(), ")",
                   fault.error == ENOSPC ? ": the disk is full" : "",
                   "; the changes stay in memory and are saved at the next flush");
        return false;
    };
    if (int e = files_->MakeFolder(folder_)) return failed({"create folder", e}, folder_);
    const std::string text = ToText() + "\n";
    if (files::Fault fault = files::WriteAll(*files_, tmp, text)) {
        files_->Remove(tmp);
        return failed(fault, tmp);
    }
    // Broken off here, the old file is still whole and the temporary one is overwritten next time.
    if (hook_ && !hook_()) return false;
    if (int e = files_->Rename(tmp, target)) {
        files_->Remove(tmp);
        return failed({"rename", e}, target);
    }
    // The new file is in place; until its name is durable the flush does not count as done.
    if (int e = files_->SyncFolder(folder_)) return failed({"folder sync", e}, target);
    dirty_ = false;
    readText_ = text;
    haveText_ = true;
    copy_.reset();
    if (options_.durable) options_.durable(target);
    return true;
}

// ---------------------------------------------------------------- the game's store

namespace {

struct GameStore {
    std::unique_ptr<PrefStore> store = std::make_unique<PrefStore>();
    PrefStore::Options options;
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
    g.store = std::make_unique<PrefStore>(folder, o);
    g.store->SetLoadedHook(g.options.loaded);
    if (!g.store->loadPending() && g.options.loaded) g.options.loaded(*g.store);
}

void Prefs::Reset() {
    GameStore& g = Global();
    g.store = std::make_unique<PrefStore>();
}

void Prefs::SetLoadedHook(PrefStore::LoadedHook hook) {
    Global().options.loaded = hook;
    Global().store->SetLoadedHook(std::move(hook));
}

void Prefs::SetDurableHook(PrefStore::DurableHook hook) {
    Global().options.durable = hook;
    Global().store->SetDurableHook(std::move(hook));
}

void Prefs::SetFileLayer(std::shared_ptr<FileLayer> files) { Global().options.files = std::move(files); }

}  // namespace platform

// Early, so that the other parts can read preferences when they start, and stopped last.
AXE_APP_MODULE(prefs, -100, ::platform::PrefsModule);
