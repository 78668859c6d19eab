// Whether a ground position lies on the edge of the play area, read from a mask picture that covers
// XLength x ZLength metres centred on the world origin: white pixels are inside, any other colour is edge.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/ui/Sprite.h"

class BoundaryDetection : public platform::Behaviour {
public:
    float XLength = 0;
    float ZLength = 0;
    std::shared_ptr<platform::ui::Sprite> edgemask;
    int textureWidth = 0;
    int textureHeight = 0;
    // Every pixel, rows from the bottom up, each row left to right.
    std::vector<platform::Color> maskColors;

    static void Declare(platform::Fields<BoundaryDetection>& f) {
        f.Field("XLength", &BoundaryDetection::XLength).Field("ZLength", &BoundaryDetection::ZLength).Field("edgemask", &BoundaryDetection::edgemask);
    }

    void OnFirstFrame() override;
    // True when the mask is not white at the position's x and z. Positions outside the mapped
    // rectangle (or with no mask) count as edge.
    bool IsEdge(platform::Vec3 position) const;
    // Index into maskColors, or -1 outside the rectangle.
    int PositionToIndex(platform::Vec3 pos) const;
};
