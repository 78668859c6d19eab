// How the renderer gathers its work: renderers of one shape in one instanced call, still geometry
// merged by material, the shadow map only over what the camera sees, and the edge filter that
// smooths an offscreen picture. Checked by the picture and by the frame's counts.
#include "RenderFixture.h"

#include "platform/render/RenderTarget.h"
#include "platform/render/Renderer.h"

namespace rendertest {
namespace {

// The offscreen display smooths its pictures with the edge filter: one more draw call a frame.
constexpr int kFilterPass = 1;

TEST_F(RenderTest, RenderersOfOneShapeDrawInOneCallEachInItsOwnColourAndSize) {
    AddCamera({0, 0, -12}, {0, 0, 0});
    AddSun({0, 0, 0}, false);
    struct Placed {
        Vec3 at;
        float size;
        Color color;
    };
    std::vector<Placed> boxes;
    for (int i = 0; i < 12; ++i) {
        const float t = static_cast<float>(i) / 11;
        Placed p{{-3.0f + static_cast<float>(i % 3) * 3, -4.5f + static_cast<float>(i / 3) * 3, 0}, 0.8f + 0.05f * i,
                 Color(t, 1 - t, static_cast<float>(i % 2), 1)};
        AddShape("box", "box", p.at, Vec3(p.size), Mat(p.color, false));
        boxes.push_back(p);
    }
    // Two cylinders of other sizes: one more call, not two.
    for (float x : {-1.5f, 1.5f}) {
        SceneObject* c = AddShape("cylinder", "cylinder", {x, 6, 0}, Vec3(1), Mat(Color(1, 1, 0, 1), false));
        c->GetComponent<MeshFilter>()->radius = x < 0 ? 0.3f : 0.5f;
    }
    Image img = Draw();
    const Color sky = camera->clearColor;
    for (const Placed& p : boxes) {
        ExpectColor(At(img, camera, p.at), p.color, 2.0f / 255, "a box's own colour");
        ExpectColor(At(img, camera, p.at + Vec3(0.35f * p.size, 0, -p.size / 2)), p.color, 2.0f / 255, "inside its size");
        // Beyond its side away from the middle, where no side face shows.
        const float away = p.at.x > 0 ? 0.7f : -0.7f;
        ExpectColor(At(img, camera, p.at + Vec3(away * p.size, 0, -p.size / 2)), sky, 2.0f / 255, "outside its size");
    }
    const RenderStats& s = display->renderer().stats();
    EXPECT_EQ(s.opaque, 14);
    EXPECT_EQ(s.drawCalls, 2 + kFilterPass);
    EXPECT_EQ(s.programSwitches, 2);  // the surfaces and the filter
}

TEST_F(RenderTest, StillRenderersDrawMergedByMaterialAndFollowWhatChanges) {
    AddCamera({0, 0, -8}, {0, 0, 0});
    AddSun({0, 0, 0}, false);
    auto red = Mat(Color(1, 0, 0, 1), false), blue = Mat(Color(0, 0, 1, 1), false);
    SceneObject* boxes[4];
    const Vec3 at[4] = {{-2, 1.5f, 0}, {-2, -1.5f, 0}, {2, 1.5f, 0}, {2, -1.5f, 0}};
    for (int i = 0; i < 4; ++i) {
        boxes[i] = AddShape("still", i % 3 == 0 ? "box" : "sphere", at[i], Vec3(1), i < 2 ? red : blue);
        boxes[i]->GetComponent<MeshRenderer>()->isStatic = true;
    }
    Image img = Draw();
    for (int i = 0; i < 4; ++i) ExpectColor(At(img, camera, at[i]), i < 2 ? red->color : blue->color, 2.0f / 255, "merged");
    EXPECT_EQ(display->renderer().stats().drawCalls, 2 + kFilterPass);
    EXPECT_EQ(display->renderer().stats().opaque, 2);

    // A material's colour is read as it is drawn; a renderer turned off, a box moved and a box
    // mirrored are merged again.
    red->color = Color(0, 1, 0, 1);
    boxes[1]->GetComponent<MeshRenderer>()->SetEnabled(false);
    boxes[3]->SetPosition({0, 0, 0});
    boxes[2]->SetLocalScale({-1, 1, 1});
    img = Draw();
    ExpectColor(At(img, camera, at[0]), Color(0, 1, 0, 1), 2.0f / 255, "recoloured");
    ExpectColor(At(img, camera, at[1]), camera->clearColor, 2.0f / 255, "turned off");
    ExpectColor(At(img, camera, at[3]), camera->clearColor, 2.0f / 255, "moved away");
    ExpectColor(At(img, camera, {0, 0, 0}), blue->color, 2.0f / 255, "moved here");
    ExpectColor(At(img, camera, at[2]), blue->color, 2.0f / 255, "mirrored, its front still showing");
}

TEST_F(RenderTest, TheShadowMapCoversWhatTheCameraSeesAndCastersOutOfViewStillShadowIt) {
    AddCamera({0, 6, -6}, {45, 0, 0});
    AddSun({45, 90, 0});  // along +x and down
    AddShape("ground", "plane", {0, 0, 0}, {40, 1, 40}, Mat(Color(0.9f, 0.9f, 0.9f, 1)));
    // A pole left of the view throws its shadow 6 m along +x, into the view; a box far off throws
    // its shadow nowhere the camera looks.
    AddShape("pole", "box", {-7, 3, 0}, {0.5f, 6, 0.5f}, Mat(Color(1, 0, 0, 1)));
    AddShape("far", "box", {0, 1, 30}, {1, 2, 1}, Mat(Color(1, 0, 0, 1)));
    Image img = Draw();
    const float shadowed = Luma(At(img, camera, {-2, 0, 0}));
    const float open = Luma(At(img, camera, {2, 0, 0}));
    EXPECT_LT(shadowed, open * 0.6f);
    const RenderStats& s = display->renderer().stats();
    EXPECT_EQ(s.culled, 2);         // both boxes are out of the view
    EXPECT_EQ(s.shadowCasters, 2);  // the ground and the pole, not the far box
    EXPECT_GT(s.shadowMapTexels, 0);
    EXPECT_LT(s.shadowMapTexels, 2048 * 2048 / 4);
}

bool Between(const Color& c, const Color& a, const Color& b) {
    auto inside = [](float v, float x, float y) {
        const float lo = std::min(x, y), hi = std::max(x, y);
        return v > lo + 0.15f * (hi - lo) && v < hi - 0.15f * (hi - lo);
    };
    return inside(c.r, a.r, b.r) && inside(c.b, a.b, b.b);
}

TEST_F(RenderTest, TheEdgeFilterSmoothsASlantedEdgeAndLeavesFlatAreasAlone) {
    AddCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 1, 1));
    AddSun({0, 0, 0}, false);
    SceneObject* box = AddShape("box", "box", {0, 0, 0}, {2, 2, 2}, Mat(Color(1, 0, 0, 1), false));
    box->SetEulerAngles({0, 0, 20});
    // Rows through the box's slanted sides: how many pixels lie between red and blue.
    auto blended = [&](const Image& img) {
        int n = 0;
        for (int y = kH / 2 - 30; y < kH / 2 + 30; ++y)
            for (int x = 0; x < kW; ++x) n += Between(img.GetPixel(x, y), Color(1, 0, 0, 1), Color(0, 0, 1, 1)) ? 1 : 0;
        return n;
    };
    Image filtered = Draw();
    ExpectColor(filtered.GetPixel(kW / 2, kH / 2), Color(1, 0, 0, 1), 1.0f / 255, "inside, untouched");
    ExpectColor(filtered.GetPixel(3, 3), Color(0, 0, 1, 1), 1.0f / 255, "the sky, untouched");

    // The same frame from a renderer that leaves edges to its target, which has no samples.
    Renderer plain;
    RenderTarget target;
    std::string err;
    ASSERT_TRUE(plain.Init(err)) << err;
    ASSERT_TRUE(target.Create(kW, kH, 1, err)) << err;
    plain.Render(target.framebuffer(), kW, kH);
    Image stepped;
    ASSERT_TRUE(target.Read(stepped, err)) << err;
    EXPECT_EQ(blended(stepped), 0);
    EXPECT_GT(blended(filtered), 30);  // of some 120 crossings of the two sides
}

}  // namespace
}  // namespace rendertest
