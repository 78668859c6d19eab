/*
 * Turns a kind and a relative path into a shared, cached object. A request goes from LoadKind to
 * TryLoadKind, which looks in the cache, finds the loader registered for the kind, has Resolve
 * turn the path into a file inside the root, and runs the loader. The root, loaders, cache and
 * remembered failures live in one State behind S(). A kind's loader must be registered before its
 * first load, unless PutKind has supplied the object.
 */
#include "platform/scene/Resources.h"

#include <optional>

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
    // The root as it really is (links followed), worked out once per root: every resolved path is
    // checked against it.
    std::optional<std::filesystem::path> realRoot;
    std::map<std::string, KindEntry> kinds;
    // Keyed by kind and the path text as requested, so "a" and "a.json" are separate entries even
    // when they resolve to one file.
    std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> cache;
    // The last failure of each resource that has not loaded since: a request tries again (the file
    // may be readable now), but the same failure is logged once.
    std::map<std::pair<std::string, std::string>, std::string> failed;
    std::string lastError;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void Resources::SetRoot(std::filesystem::path root) {
    S().root = std::move(root);
    // The followed root belongs to the old folder, and cache keys hold no root, so both must go or
    // old objects would answer for the new root.
    S().realRoot.reset();
    ClearCache();
}

const std::filesystem::path& Resources::Root() { return S().root; }

std::optional<std::filesystem::path> Resources::Resolve(std::string_view path, std::string_view extension) {
    std::string error;
    auto file = Resolve(path, extension, error);
    if (!file) log::Error(error);
    return file;
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view path, std::string_view extension,
                                                        std::string& error) {
    std::string p(path);
    if (p.empty()) {
        error = "resource path is empty";
        return std::nullopt;
    }
    std::filesystem::path rel(p);
    // Drive letters and backslashes are tested by hand because is_absolute follows the platform's
    // own rules: on Linux "C:\x" counts as relative.
    if (rel.is_absolute() || p.front() == '/' || p.front() == '\\' || (p.size() > 1 && p[1] == ':')) {
        error = "resource path '" + p + "' is absolute; resources resolve only inside the data folder";
        return std::nullopt;
    }
    for (const auto& part : rel) {
        if (part == "..") {
            error = "resource path '" + p + "' leaves the data folder ('..' is refused)";
            return std::nullopt;
        }
    }
    std::filesystem::path file = S().root / rel;
    // Appends instead of replacing: with ".json", "physics" becomes "physics.json" and "a.b"
    // becomes "a.b.json", while "physics.json" stays as it is.
    if (!extension.empty() && file.extension() != extension) file += std::string(extension);
    // A link inside the folder may lead anywhere: where the path really ends up must lie inside too.
    std::error_code ec;
    if (!S().realRoot) {
        // Stored only on success, so a root that cannot be followed now is tried again by the next
        // call.
        std::filesystem::path r = std::filesystem::weakly_canonical(S().root, ec);
        if (!ec) S().realRoot = std::move(r);
    }
    const std::filesystem::path realRoot = S().realRoot.value_or(std::filesystem::path());
    std::filesystem::path real;
    // The weak form accepts a path whose last parts do not exist, so a missing file still resolves
    // and callers must check for it themselves.
    if (!ec) real = std::filesystem::weakly_canonical(file, ec);
    if (ec) {
        error = "resource path '" + p + "' cannot be followed to its file (" + ec.message() + ")";
        return std::nullopt;
    }
    // With the root at /g/data, /g/data/x.json gives "x.json" and passes, while /g/other/x.json
    // gives "../other/x.json" and is refused. An empty result means that no relative path exists
    // between the two.
    const std::filesystem::path inside = real.lexically_relative(realRoot);
    if (inside.empty() || *inside.begin() == "..") {
        error = "resource path '" + p + "' leaves the data folder through a link (it leads to " + real.string() +
                "); links out of the data folder are refused";
        return std::nullopt;
    }
    return file;
}

void Resources::RegisterLoader(std::string kind, std::string extension, Loader loader) {
    S().kinds[std::move(kind)] = KindEntry{std::move(extension), std::move(loader)};
}

std::shared_ptr<void> Resources::LoadKind(const std::string& kind, std::string_view path) {
    State& s = S();
    auto key = std::make_pair(kind, std::string(path));
    auto it = s.failed.find(key);
    // Copied before the attempt, because TryLoadKind overwrites the remembered failure with the
    // new one.
    const std::string before = it == s.failed.end() ? std::string() : it->second;
    std::string error;
    std::shared_ptr<void> r = TryLoadKind(kind, path, error);
    // A failure is logged once; the same failure again is quiet.
    if (!r && error != before) log::Error(error);
    return r;
}

std::shared_ptr<void> Resources::TryLoadKind(const std::string& kind, std::string_view path, std::string& error) {
    State& s = S();
    auto key = std::make_pair(kind, std::string(path));
    // Checked before the loader and the file, so an object stored by PutKind needs neither.
    // Callers that ask for the same key share one object.
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto k = s.kinds.find(kind);
    if (k == s.kinds.end()) {
        // Not remembered as failed: the loader may be registered later.
        s.lastError = error = "no loader for resources of kind '" + kind + "' (wanted '" + std::string(path) + "')";
        return nullptr;
    }
    std::string why;
    auto file = Resolve(path, k->second.extension, why);
    if (!file) {
        s.lastError = error = why;
        s.failed[key] = error;
        return nullptr;
    }
    std::string loadError;
    std::shared_ptr<void> r = k->second.loader(std::string(path), *file, loadError);
    if (!r) {
        // Makes sure a failure has text even if the loader gave none; LoadKind compares texts and
        // would take an empty one for no change.
        s.lastError = error = loadError.empty() ? "cannot load " + kind + " '" + std::string(path) + "'" : loadError;
        s.failed[key] = error;
        return nullptr;
    }
    // Forgets the old failure, so that if the resource fails again after a cache clear, it is
    // logged anew.
    s.failed.erase(key);
    s.cache[key] = r;
    return r;
}

const std::string& Resources::LastError() { return S().lastError; }

void Resources::PutKind(const std::string& kind, std::string path, std::shared_ptr<void> r) {
    S().cache[std::make_pair(kind, std::move(path))] = std::move(r);
}

void Resources::ClearCache() {
    // Drops only the cache's own references; objects still held elsewhere live on, and the next
    // request loads a new one.
    S().cache.clear();
    S().failed.clear();
}

}  // namespace platform
