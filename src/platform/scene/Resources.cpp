#include "platform/scene/Resources.h"

#include "platform/core/Log.h"

namespace platform {
namespace {

struct KindEntry {
    std::string extension;
    Resources::Loader loader;
};

struct State {
    std::filesystem::path root =
#ifdef AXE_RESOURCE_DIR
        AXE_RESOURCE_DIR;
#else
        "data";
#endif
    std::map<std::string, KindEntry> kinds;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> cache;
    std::map<std::pair<std::string, std::string>, std::string> failed;  // logged once, not retried
    std::string lastError;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void Resources::SetRoot(std::filesystem::path root) {
    S().root = std::move(root);
    ClearCache();
}

const std::filesystem::path& Resources::Root() { return S().root; }

std::optional<std::filesystem::path> Resources::Resolve(std::string_view path, std::string_view extension) {
    std::string p(path);
    if (p.empty()) {
        log::Error("resource path is empty");
        return std::nullopt;
    }
    std::filesystem::path rel(p);
    if (rel.is_absolute() || p.front() == '/' || p.front() == '\\' || (p.size() > 1 && p[1] == ':')) {
        log::Error("resource path '", p, "' is absolute; resources resolve only inside the data folder");
        return std::nullopt;
    }
    for (const auto& part : rel) {
        if (part == "..") {
            log::Error("resource path '", p, "' leaves the data folder ('..' is refused)");
            return std::nullopt;
        }
    }
    std::filesystem::path file = S().root / rel;
    if (!extension.empty() && file.extension() != extension) file += std::string(extension);
    return file;
}

void Resources::RegisterLoader(std::string kind, std::string extension, Loader loader) {
    S().kinds[std::move(kind)] = KindEntry{std::move(extension), std::move(loader)};
}

std::shared_ptr<void> Resources::LoadKind(const std::string& kind, std::string_view path) {
    State& s = S();
    auto key = std::make_pair(kind, std::string(path));
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    if (auto it = s.failed.find(key); it != s.failed.end()) {
        s.lastError = it->second;
        return nullptr;
    }
    auto k = s.kinds.find(kind);
    if (k == s.kinds.end()) {
        s.lastError = "no loader for resources of kind '" + kind + "' (wanted '" + std::string(path) + "')";
        log::Error(s.lastError);
        return nullptr;
    }
    auto file = Resolve(path, k->second.extension);
    if (!file) {
        s.lastError = "resource path '" + std::string(path) + "' refused";
        s.failed[key] = s.lastError;
        return nullptr;
    }
    std::string error;
    std::shared_ptr<void> r = k->second.loader(std::string(path), *file, error);
    if (!r) {
        s.lastError = error.empty() ? "cannot load " + kind + " '" + std::string(path) + "'" : error;
        log::Error(s.lastError);
        s.failed[key] = s.lastError;
        return nullptr;
    }
    s.cache[key] = r;
    return r;
}

const std::string& Resources::LastError() { return S().lastError; }

void Resources::PutKind(const std::string& kind, std::string path, std::shared_ptr<void> r) {
    S().cache[std::make_pair(kind, std::move(path))] = std::move(r);
}

void Resources::ClearCache() {
    S().cache.clear();
    S().failed.clear();
}

}  // namespace platform
