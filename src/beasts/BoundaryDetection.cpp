#include "beasts/BoundaryDetection.h"

#include <cmath>

#include "platform/scene/ComponentRegistry.h"

using namespace platform;

AXE_COMPONENT(BoundaryDetection);

void BoundaryDetection::OnFirstFrame() {
    maskColors.clear();
    textureWidth = textureHeight = 0;
    if (!edgemask || !edgemask->image()) return;
    const Image& img = *edgemask->image();
    textureWidth = img.width();
    textureHeight = img.height();
    maskColors.reserve(static_cast<size_t>(textureWidth) * textureHeight);
    for (int row = 0; row < textureHeight; ++row)
        for (int col = 0; col < textureWidth; ++col) maskColors.push_back(img.GetPixel(col, row));
}

int BoundaryDetection::PositionToIndex(Vec3 pos) const {
    if (XLength <= 0 || ZLength <= 0 || textureWidth <= 0 || textureHeight <= 0) return -1;
    // Column 0 is the edge at x = +XLength/2 and row 0 the edge at z = +ZLength/2.
    int column = static_cast<int>(std::abs(pos.x - XLength / 2) * (textureWidth / XLength));
    int row = static_cast<int>(std::abs(pos.z - ZLength / 2) * (textureHeight / ZLength));
    // The mapping holds only inside the rectangle: anything else would read another row's pixel or
    // past the end of the mask.
    if (pos.x > XLength / 2 || pos.z > ZLength / 2 || column < 0 || row < 0 || column >= textureWidth || row >= textureHeight)
        return -1;
    return textureWidth * row + column;
}

bool BoundaryDetection::IsEdge(Vec3 position) const {
    int i = PositionToIndex(position);
    if (i < 0 || static_cast<size_t>(i) >= maskColors.size()) return true;
    const Color& c = maskColors[static_cast<size_t>(i)];
    return !(c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1);
}
