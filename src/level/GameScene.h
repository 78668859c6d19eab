// The play scene's holder of the level: sets up one tree pool and one wood pool per tree kind of the
// game data, instantiates the level layout, and can rescan the navigation graph.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class LevelControl;

class GameScene : public platform::Behaviour {
public:
    static inline platform::Ref<GameScene> instance;

    // Tree pool names, one per tree kind, in the order of the game data's tree kinds.
    std::vector<std::string> treePoolList;
    platform::Ref<LevelControl> level;
    // The navigation graph to rescan (a NavScanner in the scene), or none.
    platform::Ref<platform::SceneObject> navScanner;

    static void Declare(platform::Fields<GameScene>& f);

    void OnCreate() override;
    void OnEnable() override;
    // Instantiates the level layout "Level/Level" + value under this object.
    // Makes the level layout `value` (1 .. `layouts`). One that cannot be read (missing, damaged, a
    // value out of range, no LevelControl on its root) is logged once a run, naming its file, and the
    // next layout that can be read stands in for it. The layout made, or 0 when none can be.
    int CreateScene(int value, int layouts = 0);
    // The resource path of layout `value`: "Level/Level3".
    static std::string LayoutPath(int value);
    // The ship's need `need` as the level made last can surely meet it: a layout whose trees never
    // grow again yields at least one piece a blow of the trees it starts with (a blow throws one to
    // three), less what its ladder takes first. A need above that is said in the log and lowered
    // to it, so that no level can be left that no player could ever finish.
    int WinnableNeed(int need) const;
    void UpdateNavGraph();
    void GameStart();

private:
    void InitObjPool();
    // The wood the level's trees are sure to give, or none when they grow again (no bound).
    std::optional<long long> SureWood() const;
};
