/*
 * Builds filled, plain and nine-slice rectangle meshes and checks them by measurement: signed
 * triangle areas are summed, the box around the vertices is taken, and texture coordinates are
 * compared with positions. The mesh tests start from an empty UiMesh, let an Add function append
 * to it, then pass it to Area and Bounds. Area also checks the winding, so a shape with the right
 * total but a flipped triangle still fails. Positions have y upwards while texture v runs down
 * from the top edge, and the expected values depend on that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/Image.h"
#include "platform/ui/UiGeometry.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Half the cross product of edges ab and ac, so the sign gives the winding. With y up, (0,0),
// (2,0), (0,2) gives 0.5 * (2 * 2 - 0 * 0) = 2, and swapping the last two corners gives -2. t
// counts triangles, not indices, and must stay below indices.size() / 3.
float SignedArea(const UiMesh& m, size_t t) {
    Vec3 a = m.vertices[m.indices[t * 3]].pos, b = m.vertices[m.indices[t * 3 + 1]].pos,
         c = m.vertices[m.indices[t * 3 + 2]].pos;
    return 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// Total area, checking on the way that every triangle winds anticlockwise (no flipped ones).
float Area(const UiMesh& m) {
    float sum = 0;
    for (size_t t = 0; t < m.indices.size() / 3; ++t) {
        float a = SignedArea(m, t);
        // The small tolerance lets through slivers whose area rounds just below zero. It has to be
        // EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_GE(a, -1e-3f) << "triangle " << t << " winds clockwise";
        sum += a;
    }
    return sum;
}

Rect Bounds(const UiMesh& m) {
    // Starts inside out so that the first vertex replaces both corners. An empty mesh would keep
    // these values and give a huge negative size, so call this only when geometry is expected.
    // Vertices that no triangle uses count too.
    Vec2 lo(1e9f), hi(-1e9f);
    for (auto& v : m.vertices) {
        lo = glm::min(lo, Vec2(v.pos));
        hi = glm::max(hi, Vec2(v.pos));
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// The edges are x 10 to 210 and y 20 to 120, the centre is (110, 70) and the area 20000; the
// literal numbers in the tests come from these.
const Rect kRect{10, 20, 200, 100};  // not square: radial quarters must still be quadrants

}  // namespace

TEST(FillAmount, IsClampedToZeroOne) {
    // Comparisons with NaN are false, so a plain min/max clamp may let it through depending on
    // argument order. It has to come out as 0, an empty bar.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in, out;
    } cases[] = {{-1, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {1.5f, 1}, {nan, 0}, {std::numeric_limits<float>::infinity(), 1}};
    for (auto c : cases) {
        EXPECT_FLOAT_EQ(ClampFill(c.in), c.out) << c.in;
        ui::Image img;
        img.SetFillAmount(c.in);
        EXPECT_FLOAT_EQ(img.fillAmount(), c.out) << c.in;
    }
}

TEST(FillGeometry, HorizontalFillCoversItsShareFromTheOrigin) {
    // xMin and xMax are positions, not shares: 0.25 from the left ends at 10 + 0.25 * 200 = 60,
    // and from the right starts at 210 - 50 = 160. Default must act like Left, and an amount of 2
    // like a full bar.
    struct Case {
        float amount;
        FillOrigin origin;
        float xMin, xMax;
    } cases[] = {
        {0, FillOrigin::Left, 0, 0},         {0.25f, FillOrigin::Left, 10, 60},   {0.5f, FillOrigin::Left, 10, 110},
        {1, FillOrigin::Left, 10, 210},      {0.25f, FillOrigin::Right, 160, 210}, {0.5f, FillOrigin::Right, 110, 210},
        {0.25f, FillOrigin::Default, 10, 60}, {2, FillOrigin::Right, 10, 210},
    };
    for (auto c : cases) {
        UiMesh m;
        AddFilled(m, kRect, UvRect{}, Color::White(), FillMethod::Horizontal, c.origin, true, c.amount);
        SCOPED_TRACE(testing::Message() << "amount " << c.amount << " origin " << static_cast<int>(c.origin));
        // Nothing filled means no triangles at all, and leaving here keeps Bounds away from an
        // empty mesh.
        if (c.amount <= 0) {
            EXPECT_TRUE(m.indices.empty());
            continue;
        }
        EXPECT_NEAR(Area(m), kRect.width * kRect.height * std::min(c.amount, 1.0f), 1e-2f);
        Rect b = Bounds(m);
        EXPECT_NEAR(b.xMin(), c.xMin, 1e-3f);
        EXPECT_NEAR(b.xMax(), c.xMax, 1e-3f);
        EXPECT_NEAR(b.height, kRect.height, 1e-3f);
        // The picture is cut, not squeezed: texture u follows x across the whole rectangle.
        for (auto& v : m.vertices) EXPECT_NEAR(v.uv.x, (v.pos.x - kRect.x) / kRect.width, 1e-5f);
    }
}

TEST(FillGeometry, RadialFillTurnsClockwiseFromTheTop) {
    const Vec2 c = kRect.center();
    const float full = kRect.width * kRect.height;
    {
        UiMesh m;
        AddFilled(m, kRect, UvRect{}, Color::White(), FillMethod::Radial360, FillOrigin::Default, true, 0);
        EXPECT_TRUE(m.indices.empty());
    }
    // An eighth must be 2500 of 20000, so its cut runs from the centre to the top-right corner,
    // halving the 100 x 50 quadrant. A true 45 degree ray would leave through the top edge after
    // 50 units and cover only 1250.
    struct Case {
        float amount, area;
    } cases[] = {{0.125f, full / 8}, {0.25f, full / 4}, {0.5f, full / 2}, {0.75f, full * 3 / 4}, {1, full}};
    for (auto k : cases) {
        UiMesh m;
        AddFilled(m, kRect, UvRect{}, Color::White(), FillMethod::Radial360, FillOrigin::Top, true, k.amount);
        SCOPED_TRACE(testing::Message() << "amount " << k.amount);
        EXPECT_NEAR(Area(m), k.area, 0.05f);
        Rect b = Bounds(m);
        if (k.amount == 0.25f) {  // the top-right quadrant
            EXPECT_NEAR(b.xMin(), c.x, 1e-3f);
            EXPECT_NEAR(b.yMin(), c.y, 1e-3f);
            EXPECT_NEAR(b.xMax(), kRect.xMax(), 1e-3f);
            EXPECT_NEAR(b.yMax(), kRect.yMax(), 1e-3f);
        }
        if (k.amount == 0.5f) {  // the right half
            EXPECT_NEAR(b.xMin(), c.x, 1e-3f);
            EXPECT_NEAR(b.height, kRect.height, 1e-3f);
        }
        if (k.amount == 1) {
            EXPECT_EQ(b, kRect);
        }
        for (auto& v : m.vertices) {
            // The expected value comes from the vertex's own position, so a radial cut has to trim
            // the picture and not bend it into the wedge.
            Vec2 uv = UvAt(kRect, UvRect{}, Vec2(v.pos));
            EXPECT_NEAR(v.uv.x, uv.x, 1e-5f);
            EXPECT_NEAR(v.uv.y, uv.y, 1e-5f);
        }
    }
}

TEST(FillGeometry, RadialFillAnticlockwiseTakesTheTopLeftQuarterFirst) {
    UiMesh m;
    // The false reverses the turn. A clockwise quarter has the same area of 5000, so only the
    // bounds below tell the two apart.
    AddFilled(m, kRect, UvRect{}, Color::White(), FillMethod::Radial360, FillOrigin::Top, false, 0.25f);
    Rect b = Bounds(m);
    EXPECT_NEAR(Area(m), kRect.width * kRect.height / 4, 0.05f);
    EXPECT_NEAR(b.xMin(), kRect.xMin(), 1e-3f);
    EXPECT_NEAR(b.xMax(), kRect.center().x, 1e-3f);
    EXPECT_NEAR(b.yMin(), kRect.center().y, 1e-3f);
}

TEST(FillGeometry, TextureRowsRunFromTheTop) {
    UiMesh m;
    AddQuad(m, kRect, UvRect{}, Color::White());
    for (auto& v : m.vertices) {
        // The top edge shows texture row 0 (v = 0), the bottom edge the last row (v = 1).
        EXPECT_FLOAT_EQ(v.uv.y, v.pos.y == kRect.yMax() ? 0.0f : 1.0f);
    }
}

TEST(FillGeometry, NineSliceKeepsCornersAndCutsWithTheFill) {
    UiMesh m;
    const Vec4 border(10, 10, 10, 10), uvBorder(0.25f, 0.25f, 0.25f, 0.25f);
    AddSliced(m, kRect, UvRect{}, border, uvBorder, Color::White(), kRect);
    // Nine cells of two triangles each. The last argument of AddSliced is the rectangle to cut
    // against, and passing kRect itself cuts nothing away.
    EXPECT_EQ(m.indices.size(), 9u * 6u);
    EXPECT_NEAR(Area(m), kRect.width * kRect.height, 1e-2f);
    bool sawInnerCorner = false;
    // Looks for the vertex at (20, 30), where the left and bottom borders meet. Its v is 1 - 0.25
    // = 0.75 because v runs downwards. Without the flag, a mesh lacking that vertex would pass
    // unchecked.
    for (auto& v : m.vertices)
        if (v.pos.x == kRect.xMin() + 10 && v.pos.y == kRect.yMin() + 10) {
            sawInnerCorner = true;
            EXPECT_FLOAT_EQ(v.uv.x, 0.25f);
            EXPECT_FLOAT_EQ(v.uv.y, 0.75f);
        }
    EXPECT_TRUE(sawInnerCorner);

    // Borders larger than the rectangle shrink to fit instead of folding over.
    UiMesh small;
    // Two borders of 20 ask for 40 units where there are 10. Cells that folded over would show up
    // as clockwise triangles in Area.
    AddSliced(small, Rect{0, 0, 10, 10}, UvRect{}, Vec4(20), Vec4(0.5f), Color::White(), Rect{0, 0, 10, 10});
    EXPECT_NEAR(Area(small), 100, 1e-3f);
    EXPECT_EQ(Bounds(small), (Rect{0, 0, 10, 10}));

    // A horizontal fill of a panel cuts it at the fill line.
    UiMesh half;
    AddSliced(half, kRect, UvRect{}, border, uvBorder, Color::White(),
              FillClipRect(kRect, FillMethod::Horizontal, FillOrigin::Left, 0.5f));
    EXPECT_NEAR(Area(half), kRect.width * kRect.height / 2, 1e-2f);
    EXPECT_NEAR(Bounds(half).xMax(), kRect.center().x, 1e-3f);
}
