// Scenes as data: the scene "PlayScene" is the file data/Scenes/PlayScene.json, {"objects": [...]}
// with the top-level objects in the format of DataTemplate.h. InstallSceneFiles makes a world load
// scenes by name from these files (the program does it at start-up).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DataNode;
class SceneObject;
class World;

class SceneFile {
public:
    static constexpr const char* kResourceKind = "scene";

    SceneFile();
    ~SceneFile();

    // Reads a scene from text; `file` is shown in messages. Returns nullptr with the message in `error`.
    static std::shared_ptr<SceneFile> Parse(std::string_view text, const std::string& file, std::string& error);

    const std::string& file() const { return file_; }
    size_t objectCount() const { return objectCount_; }

    // Builds the objects at the top level of the world's active scene, then runs OnCreate and
    // OnEnable of their behaviours, one top-level object after the other. Returns them in order.
    std::vector<SceneObject*> Build(World& world) const;

private:
    std::unique_ptr<DataNode> root_;
    std::string file_;
    size_t objectCount_ = 0;
};

// The resource path of a scene's file ("PlayScene" -> "Scenes/PlayScene").
std::string SceneResourcePath(std::string_view sceneName);

// Makes `world` load scenes by name from data/Scenes/<Name>.json. A scene that cannot be read is
// logged (naming the file and the place in it) and left empty.
void InstallSceneFiles(World& world);

}  // namespace platform
