// What the ship and the ladder share: the one hand-in. While the lumberjack's body stands in its
// trigger volume, a build target takes the wood off his back at its pace, counts down the pieces it
// still lacks on its display, shows its build growing stage by stage (the children of its stage
// holder, in order), and once it holds all it needs it is complete. The ship and the ladder say where
// a piece flies, what a new stage and the completion bring; their data keeps the same field names.
#pragma once

#include <functional>

#include "platform/json/Json.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Text.h"
#include "state/G.h"
#include "state/GameReport.h"

class PlayerControl;

class BuildTarget : public platform::Behaviour {
public:
    // What a build asks when the need the data gives it is outside 1 .. G::MAX_NEED_WOOD (a need it
    // never meets, or one that takes nothing to meet): the ladder template's own need. The ship's
    // need is the level's, handed to it at the start.
    static constexpr int kFallbackNeedWood = 6;

    int needWood = 0;                                // pieces the build takes in all, 1 .. G::MAX_NEED_WOOD in the data
    platform::Ref<platform::SceneObject> canvas;     // the display over the target, holding woodText
    platform::Ref<platform::ui::Text> woodText;      // pieces still missing
    platform::Ref<PlayerControl> player;
    float addWoodTimer = 0;
    float addWoodSpeed = 0;  // takes per second
    int currentWood = 0;
    bool isOver = false;     // complete
    int upgradeCount = 0;    // stages (the stage holder's children)
    int currnetUpgrade = 0;  // stages shown
    int partValue = 0;       // pieces between two stages
    int upgradeEdge = 0;     // the count at which the next stage shows

    // Who follows the build (the HUD's bar follows the ship's): told when the level starts and with
    // every piece taken; it reads needWood and currentWood.
    std::function<void(const BuildTarget&)> onBuildStarted;
    std::function<void(const BuildTarget&)> onWoodTaken;

    void OnTriggerStay(platform::Collider& other) override;

    // The target's part of the game report: its need, its count and whether it is complete.
    platform::JsonValue ReportPart() const;
    // Registers the report part `key`: that of the first T of the running level, or null.
    template <class T>
    static bool AddReportPart(const char* key) {
        GameReport::AddPart(key, []() -> platform::JsonValue {
            T* t = platform::World::HasCurrent() ? platform::World::Current().FindComponent<T>() : nullptr;
            return t ? t->ReportPart() : platform::JsonValue(nullptr);
        });
        return true;
    }

protected:
    // Its own field names in the data: needWood, canvas and woodText.
    template <class T>
    static void DeclareBuild(platform::Fields<T>& f) {
        f.Field("needWood", &BuildTarget::needWood)
            .Within(1, G::MAX_NEED_WOOD, kFallbackNeedWood)
            .Field("canvas", &BuildTarget::canvas)
            .Field("woodText", &BuildTarget::woodText);
    }

    // Finds the lumberjack, sets the pace and shows the first stage (the first frame).
    void InitBuild(float speed);
    // Shows the count and the display (the level's start).
    void StartBuild();
    void ShowCount();

    // The stage holder: its children are the stages, in order.
    virtual platform::SceneObject* Stages() const = 0;
    // Where a handed piece flies.
    virtual platform::SceneObject* PieceTarget() = 0;
    // A piece was taken and counted; `staged` when it showed a new stage.
    virtual void PieceTaken(bool /*staged*/) {}
    // Every step of a hand-in, after the take (the ship's sound keeps its time here).
    virtual void HandInStep() {}
    // The build is complete (once).
    virtual void Completed() = 0;

private:
    void AddWood();
    // Shows the next stage (stages already shown stay) and sets the count at which the one after
    // shows: the whole need when that one is the last, otherwise the next multiple of partValue.
    void Upgrade();
};
