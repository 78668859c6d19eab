#include "platform/prefs/PrefStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/prefs/StoreSync.h"

namespace platform {
namespace {

// How many prefs.json.corrupt-<n> names are tried before the last one is reused.
constexpr int kMaxAsideNames = 9999;

std::string Errno() { return std::strerror(errno); }

bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

PrefStore::PrefStore(std::filesystem::path folder) : folder_(std::move(folder)) { Read(); }

void PrefStore::Read() {
    values_.clear();
    dirty_ = false;
    const std::filesystem::path f = file();
    std::error_code ec;
    if (!std::filesystem::exists(f, ec)) return;

    std::string text;
    bool readable = std::filesystem::is_regular_file(f, ec);
    if (readable) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        readable = in.good() || in.eof();
        text = s.str();
        if (!in.is_open()) readable = false;
    }
    if (!readable) {
        auto aside = KeepAside(false);
        log::Error("prefs: cannot read ", f.string(), "; kept aside as ", aside.filename().string(),
                   ", starting with no preferences");
        return;
    }

    JsonValue j;
    JsonResult r = JsonParse(text, j);
    if (r && !j.is_object()) r = JsonResult::Fail("expected one object of keys and values, found " + JsonTypeName(j));
    if (!r) {
        auto aside = KeepAside(false);
        log::Error("prefs: ", f.string(), " is damaged (", r.error, "); kept aside as ", aside.filename().string(),
                   ", starting with no preferences");
        return;
    }

    std::string dropped;
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string why;
        int i = 0;
        if (it->is_string()) {
            values_[it.key()] = it->get<std::string>();
        } else if (it->is_number() && JsonGetInt(*it, i, why)) {
            values_[it.key()] = i;
        } else {
            dropped += (dropped.empty() ? "" : ", ") + std::string("'") + it.key() + "'";
        }
    }
    if (!dropped.empty()) {
        auto aside = KeepAside(true);
        log::Error("prefs: ", f.string(), " holds values that are neither 32-bit whole numbers nor strings (",
                   dropped, "); they are dropped, the file is copied aside as ", aside.filename().string());
    }
}

std::filesystem::path PrefStore::KeepAside(bool copy) {
    const std::filesystem::path f = file();
    std::filesystem::path target;
    std::error_code ec;
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        target = f;
        target += ".corrupt-" + std::to_string(n);
        if (!std::filesystem::exists(target, ec)) break;
    }
    if (copy)
        std::filesystem::copy_file(f, target, std::filesystem::copy_options::overwrite_existing, ec);
    else
        std::filesystem::rename(f, target, ec);
    if (ec) log::Error("prefs: cannot keep ", f.string(), " aside as ", target.string(), ": ", ec.message());
    return target;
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
    if (!dirty_) return true;

    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::filesystem::path target = file();
    std::filesystem::path tmp = target;
    tmp += ".tmp";
    const std::string text = ToText() + "\n";

    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::Error("prefs: cannot write ", tmp.string(), ": ", Errno(), "; the changes stay in memory");
        return false;
    }
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    std::string why = ok ? "" : Errno();
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = Errno();
    }
    if (!ok) {
        log::Error("prefs: cannot write ", tmp.string(), ": ", why, "; the changes stay in memory");
        ::unlink(tmp.c_str());
        return false;
    }
    // Broken off here, the old file is still whole and the temporary one is overwritten next time.
    if (hook_ && !hook_()) return false;
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        log::Error("prefs: cannot replace ", target.string(), ": ", Errno(), "; the changes stay in memory");
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(folder_);
    dirty_ = false;
    StoreFileSaved(target);
    return true;
}

// ---------------------------------------------------------------- the game's store

namespace {

std::unique_ptr<PrefStore>& Global() {
    static std::unique_ptr<PrefStore> store = std::make_unique<PrefStore>();
    return store;
}

// Reads the store from the data folder at start-up and flushes what is pending at a clean exit.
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

PrefStore& Prefs::Store() { return *Global(); }

void Prefs::Open(const std::filesystem::path& folder) {
    if (!Global()->folder().empty() && Global()->dirty()) Global()->Flush();
    Global() = std::make_unique<PrefStore>(folder);
}

void Prefs::Reset() { Global() = std::make_unique<PrefStore>(); }

}  // namespace platform

// Early, so that the other parts can read preferences when they start, and stopped last.
AXE_APP_MODULE(prefs, -100, ::platform::PrefsModule);
