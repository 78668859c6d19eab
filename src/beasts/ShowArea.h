// A design aid for level building: the circle of an area's radius, as lines for the level editor's
// view. The running game never draws it.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class ShowArea : public platform::Behaviour {
public:
    int VertexCount = 50;
    float Radius = 1;
    platform::Color color{1, 0, 0, 1};

    struct Line {
        platform::Vec3 from, to;
        platform::Color color;
    };

    static void Declare(platform::Fields<ShowArea>& f) {
        f.Field("VertexCount", &ShowArea::VertexCount).Field("Radius", &ShowArea::Radius).Field("color", &ShowArea::color);
    }

    // The lines of the circle: one from the centre to the rim, then the closed rim, 0.1 m up.
    std::vector<Line> DrawLines() const;
};
