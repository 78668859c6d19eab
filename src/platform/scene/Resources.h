// Resources by path. "Level/Level3" names data/Level/Level3.json for a template; each resource kind
// has its loader (registered by the layer that defines the kind) and its file extension. Paths resolve
// only inside the resource folder: absolute paths, paths with ".." and paths that a symbolic link
// inside the folder leads out of it are refused with a log line.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Resources {
public:
    // Builds a resource of one kind from its resolved path; on failure returns nullptr and fills
    // `error` with a message that names the file and what is wrong.
    using Loader = std::function<std::shared_ptr<void>(const std::string& resourcePath,
                                                       const std::filesystem::path& file, std::string& error)>;

    // The folder resources are read from (default: the game's data folder).
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    // The file for a resource path with the given extension (".json"), or nothing when the path is
    // absolute, climbs out with "..", leads out through a link, or is empty (logged).
    static std::optional<std::filesystem::path> Resolve(std::string_view path, std::string_view extension);
    // The same without the log line: the reason goes to `error`.
    static std::optional<std::filesystem::path> Resolve(std::string_view path, std::string_view extension,
                                                        std::string& error);

    static void RegisterLoader(std::string kind, std::string extension, Loader loader);

    // Loads (once; later calls return the cached resource) or returns nullptr after logging. A load
    // that failed is tried again at the next request (a file that could not be read may be readable
    // now); the same failure is logged once.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadKind(T::kResourceKind, path));
    }
    static std::shared_ptr<void> LoadKind(const std::string& kind, std::string_view path);
    // Like LoadKind, but a failure is not logged: its message goes to `error`. For loaders that load
    // other resources and fold the message into their own (one log line per failed load).
    static std::shared_ptr<void> TryLoadKind(const std::string& kind, std::string_view path, std::string& error);
    // Last error of a failed load (for tests and tools).
    static const std::string& LastError();

    // Puts an in-memory resource under a path (tests, generated resources).
    template <class T>
    static void Put(std::string path, std::shared_ptr<T> r) {
        PutKind(T::kResourceKind, std::move(path), std::static_pointer_cast<void>(std::move(r)));
    }
    static void PutKind(const std::string& kind, std::string path, std::shared_ptr<void> r);
    // Forgets every cached resource (the next load reads the files again).
    static void ClearCache();
};

}  // namespace platform

// Registers a loader at start-up: AXE_RESOURCE_LOADER(template, "template", ".json", fn)
#define AXE_RESOURCE_LOADER(ID, KIND, EXT, FN)                                      \
    static const bool axe_resource_loader_##ID = [] {                               \
        ::platform::Resources::RegisterLoader(KIND, EXT, FN);                       \
        return true;                                                                \
    }()
