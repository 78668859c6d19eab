// The program loads its scenes from the data folder: a scene named "PlayScene" is the resource
// "Scenes/PlayScene".
#include "platform/engine/Engine.h"
#include "platform/engine/Program.h"
#include "platform/scene/data/SceneFile.h"

namespace platform {
namespace {

class SceneFilesModule : public AppModule {
public:
    bool Start(Engine& engine, const AppOptions&) override {
        InstallSceneFiles(engine.world());
        return true;
    }
};

}  // namespace
}  // namespace platform

AXE_APP_MODULE(scenefiles, -50, ::platform::SceneFilesModule);
