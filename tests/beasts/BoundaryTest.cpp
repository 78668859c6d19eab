/*
 * Checks how a position is mapped to a mask pixel and judged edge or not, and which lines outline
 * a round area. The boundary tests set the fields through Make, run one frame, then query points
 * whose height plays no part. The area test calls DrawLines without running a frame.
 */
#include <gtest/gtest.h>

#include "beasts/BoundaryDetection.h"
#include "beasts/ShowArea.h"
#include "platform/core/Image.h"
#include "platform/engine/Engine.h"

using namespace platform;

namespace {

BoundaryDetection* Make(std::shared_ptr<Image> mask, float x, float z) {
    auto* b = NewObject("Bounds")->AddComponent<BoundaryDetection>();
    b->edgemask = std::make_shared<ui::Sprite>(std::move(mask));
    b->XLength = x;
    b->ZLength = z;
    return b;
}

TEST(Boundary, PositionsMapToMaskPixels) {
    Engine engine;
    auto mask = std::make_shared<Image>(100, 100, Color::White());
    BoundaryDetection* b = Make(mask, 10, 10);
    engine.RunFrame(0.02f);
    struct Case {
        Vec3 pos;
        int col, row;
    } cases[] = {{{5, 3, 5}, 0, 0}, {{0, 0, 0}, 50, 50}, {{-4.95f, 0, 4.95f}, 99, 0}, {{4.95f, 0, -4.95f}, 0, 99}};
    // Columns and rows count down from the positive sides: x = -4.95 gives (5 + 4.95) / 10 * 100 =
    // 99.5, so column 99, while x = -5 gives 100, one past the last.
    for (auto& c : cases) EXPECT_EQ(b->PositionToIndex(c.pos), 100 * c.row + c.col);
    // Outside the rectangle (and on its far edges) there is no pixel: those count as edge.
    for (Vec3 p : {Vec3(-5, 0, 0), Vec3(0, 0, -5), Vec3(6, 0, 0), Vec3(0, 0, 7)}) {
        EXPECT_EQ(b->PositionToIndex(p), -1);
        EXPECT_TRUE(b->IsEdge(p));
    }
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(4, 9, -4), Vec3(-4.9f, 0, 4.9f)}) EXPECT_FALSE(b->IsEdge(p));
}

TEST(Boundary, NonWhitePixelsAreEdge) {
    Engine engine;
    auto mask = std::make_shared<Image>(10, 10, Color::White());
    mask->SetPixel(0, 0, Color(0, 0, 0, 1));        // the corner at x = +5, z = +5
    mask->SetPixel(5, 5, Color(1, 1, 1, 0.5f));      // not fully opaque: not white
    BoundaryDetection* b = Make(mask, 10, 10);
    engine.RunFrame(0.02f);
    // Pixels are one unit wide here: 4.9 falls in pixel (0, 0), -0.1 in (5, 5), and 2 in (3, 3),
    // which is still white.
    EXPECT_TRUE(b->IsEdge({4.9f, 0, 4.9f}));
    EXPECT_TRUE(b->IsEdge({-0.1f, 0, -0.1f}));
    EXPECT_FALSE(b->IsEdge({2, 0, 2}));
    // Rows of maskColors go from the picture's bottom row up.
    EXPECT_EQ(b->maskColors[0], Color(0, 0, 0, 1));
}

TEST(AreaLines, ASquareForFourVertices) {
    Engine engine;
    SceneObject* o = NewObject("Area");
    o->SetPosition({1, 2, 3});
    auto* a = o->AddComponent<ShowArea>();
    a->VertexCount = 4;
    a->Radius = 2;
    auto lines = a->DrawLines();
    // Four vertices take a fifth line, which ends where the first did.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].from, Vec3(1, 2, 3));
    EXPECT_NEAR(lines[0].to.x, 3, 1e-5f);
    // The rim end lies 0.1 above the object's y of 2, where the line starts.
    EXPECT_NEAR(lines[0].to.y, 2.1f, 1e-5f);
    EXPECT_NEAR(lines[1].to.z, 5, 1e-5f);  // a quarter turn
    EXPECT_NEAR(glm::distance(lines[4].to, lines[0].to), 0, 1e-4f);  // the rim closes
    EXPECT_EQ(lines[2].color, Color(1, 0, 0, 1));
}

}  // namespace
