// A beast's view area: shows the view cone white while the beast searches and red once it has seen
// the lumberjack, and hands the first sighting to the beast.
#pragma once

#include <memory>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class FieldOfView;
class BeastBase;

class Patrol : public platform::Behaviour {
public:
    platform::Ref<platform::MeshRenderer> showArea;  // draws the cone's mesh
    platform::Ref<platform::MeshRenderer> dot;       // always in the cone's material
    std::shared_ptr<platform::Material> veiwMaterialRed;
    std::shared_ptr<platform::Material> veiwMaterialWhite;
    platform::Ref<FieldOfView> fieldOfView;  // on the same object
    platform::Ref<BeastBase> beast;          // on this object or the nearest parent

    static void Declare(platform::Fields<Patrol>& f) {
        f.Field("showArea", &Patrol::showArea)
            .Field("dot", &Patrol::dot)
            .Field("veiwMaterialRed", &Patrol::veiwMaterialRed)
            .Field("veiwMaterialWhite", &Patrol::veiwMaterialWhite)
            .Method("Show", &Patrol::Show)
            .Method("Hide", &Patrol::Hide);
    }

    void OnCreate() override;
    void OnFirstFrame() override;
    void FrameStep() override;

    // Deactivates the view area: the search and the drawing stop.
    void Hide();
    // White, active and searching again.
    void Show();

    bool IsFindPlayer() const;
    void ViewWhite();
    void ViewRed();

private:
    void FindPlayerStatus();
    void SetMaterial(const std::shared_ptr<platform::Material>& m);
};
