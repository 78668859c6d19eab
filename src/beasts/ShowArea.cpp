/*
 * Builds the circle as a chain in which each line starts where the one before it ended; a
 * VertexCount of zero or less gives no lines.
 */
#include "beasts/ShowArea.h"

#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

AXE_COMPONENT(ShowArea);

std::vector<ShowArea::Line> ShowArea::DrawLines() const {
    std::vector<Line> lines;
    if (VertexCount <= 0) return lines;
    Vec3 centre = object().position();
    float step = 2 * math::kPi / static_cast<float>(VertexCount);
    Vec3 from = centre;
    float angle = 0;
    // A VertexCount of 4 gives 5 lines: the spoke to angle 0, then four chords, the last closing
    // the rim.
    for (int i = 0; i < VertexCount + 1; ++i) {
        Vec3 to = centre + Vec3(Radius * std::cos(angle), 0.1f, Radius * std::sin(angle));
        lines.push_back({from, to, color});
        from = to;
        angle += step;
    }
    return lines;
}
