/*
 * Turns a scene's JSON text into a tree of entries and builds world objects from it on request. A
 * load by name runs through the resource system to LoadSceneFile and Parse, and the builder handed
 * to the world calls Build later. Building has a fixed order: all objects first, then their field
 * values and links, then waking.
 */
#include "platform/scene/data/SceneFile.h"

#include "platform/core/Log.h"
#include "platform/scene/data/DataNode.h"
#include "platform/scene/Resources.h"
#include "platform/scene/World.h"

namespace platform {

namespace data {
bool ReadText(const std::filesystem::path& file, std::string& text, std::string& error);
}

SceneFile::SceneFile() : root_(std::make_unique<DataNode>()) {}
SceneFile::~SceneFile() = default;

std::shared_ptr<SceneFile> SceneFile::Parse(std::string_view text, const std::string& file, std::string& error) {
    auto s = std::make_shared<SceneFile>();
    s->file_ = file;
    // A null result leaves the message in error; the half-read scene is dropped with its shared
    // pointer.
    if (!data::ReadFile(text, file, true, "", *s->root_, s->objectCount_, error)) return nullptr;
    return s;
}

std::vector<SceneObject*> SceneFile::Build(World& world) const {
    std::vector<SceneObject*> tops;
    for (const DataNode& n : root_->children) tops.push_back(data::BuildObjects(world, n, nullptr));
    // Links resolve against the whole top level, so values wait until every object exists; an
    // earlier object may link to a later one.
    const data::LinkRoot links{nullptr, &tops};
    for (size_t i = 0; i < tops.size(); ++i) data::ApplyValues(root_->children[i], tops[i], links);
    // Refs notice a destroyed object, which the raw pointers in tops cannot.
    std::vector<Ref<SceneObject>> alive(tops.begin(), tops.end());
    for (auto& o : alive)
        if (o) world.Awaken(o.get());  // an earlier object's OnCreate may have destroyed a later one
    return tops;
}

std::string SceneResourcePath(std::string_view sceneName) { return "Scenes/" + std::string(sceneName); }

void InstallSceneFiles(World& world) {
    world.SetSceneLoader([](const std::string& name) -> World::SceneBuild {
        auto scene = Resources::Load<SceneFile>(SceneResourcePath(name));
        if (!scene) return nullptr;
        // The captured shared pointer keeps the parsed scene alive until the world runs the
        // builder.
        return [scene, name](World& w) {
            log::Info("loading scene \"", name, "\" from ", scene->file());
            scene->Build(w);
        };
    });
}

namespace {

std::shared_ptr<void> LoadSceneFile(const std::string&, const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!data::ReadText(file, text, error)) return nullptr;
    return SceneFile::Parse(text, file.string(), error);
}

}  // namespace
}  // namespace platform

AXE_RESOURCE_LOADER(scene, ::platform::SceneFile::kResourceKind, ".json", ::platform::LoadSceneFile);
