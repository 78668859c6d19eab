// The 3D pass drawn offscreen and checked by colour regions.
#include "RenderFixture.h"

#include <cmath>

namespace rendertest {
namespace {

TEST_F(RenderTest, LitBoxWhereTheCameraLooksAndTheSkyElsewhere) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    AddSun({20, 10, 0});
    AddShape("box", "box", {0, 0, 0}, {1, 1, 1}, Mat(Color(1, 0, 0, 1)));
    Image img = Draw();
    Color centre = img.GetPixel(kW / 2, kH / 2);
    EXPECT_GT(centre.r, 0.6f);
    EXPECT_LT(centre.g, 0.1f);
    EXPECT_LT(centre.b, 0.1f);
    for (auto [x, y] : {std::pair{2, 2}, {kW - 3, kH - 3}, {kW / 2, kH - 10}, {5, kH / 2}})
        ExpectColor(img.GetPixel(x, y), camera->clearColor, 1.5f / 255, "sky at " + std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(display->renderer().stats().opaque, 1);
}

TEST_F(RenderTest, CameraLooksAlongItsPlusZInALeftHandedWorld) {
    // Turned by yaw +90 the camera looks along +x; a box at +x must be in the middle, one at -x unseen,
    // and a box a little towards -z shows on the left (left-handed: -z is to the camera's left here).
    AddCamera({0, 0, 0}, {0, 90, 0});
    AddSun({20, 60, 0});
    AddShape("ahead", "box", {5, 0, 0}, {1, 1, 1}, Mat(Color(1, 0, 0, 1)));
    AddShape("left", "box", {5, 0, 1.5f}, {0.5f, 0.5f, 0.5f}, Mat(Color(0, 1, 0, 1)));
    AddShape("behind", "box", {-5, 0, 0}, {1, 1, 1}, Mat(Color(0, 0, 1, 1)));
    Image img = Draw();
    EXPECT_GT(img.GetPixel(kW / 2, kH / 2).r, 0.5f);
    Vec3 left = camera->WorldToScreenPoint({5, 0, 1.5f}, kW, kH);
    EXPECT_LT(left.x, kW / 2.0f);
    EXPECT_GT(img.GetPixel(static_cast<int>(left.x), static_cast<int>(left.y)).g, 0.5f);
    EXPECT_EQ(display->renderer().stats().culled, 1);  // the box behind
}

TEST_F(RenderTest, TheFaceTowardsTheSunIsBrighterThanTheOneAway) {
    // Looking at a box corner-on: the +x face and the -z face both show; the sun shines along -x.
    AddCamera({3, 0, -3}, {0, -45, 0});
    AddSun({0, -90, 0}, false);
    AddShape("box", "box", {0, 0, 0}, {1, 1, 1}, Mat(Color(1, 1, 1, 1)));
    Image img = Draw();
    Color sunSide = At(img, camera, {0.5f, 0, -0.1f});
    Color awaySide = At(img, camera, {0.1f, 0, -0.5f});
    EXPECT_GT(Luma(sunSide), Luma(awaySide) + 0.3f);
    // The side turned away still gets the sky's light.
    EXPECT_GT(Luma(awaySide), 0.1f);
}

TEST_F(RenderTest, UnlitMaterialShowsItsOwnColour) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    AddSun({60, 0, 0});
    AddShape("box", "box", {0, 0, 0}, {2, 2, 2}, Mat(Color(0.2f, 0.6f, 0.4f, 1), false));
    ExpectColor(Draw().GetPixel(kW / 2, kH / 2), Color(0.2f, 0.6f, 0.4f, 1), 2.0f / 255, "unlit");
}

TEST_F(RenderTest, TranslucentMaterialBlendsOverWhatIsBehindIt) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    AddSun({0, 0, 0}, false);
    // Made first and nearer the camera: drawn after the opaque box all the same, without hiding it.
    AddShape("glass", "box", {0, 0, -2}, {1.5f, 3, 0.1f}, Mat(Color(0, 0, 1, 0.5f), false, true));
    AddShape("box", "box", {0, 0, 0}, {1, 1, 1}, Mat(Color(1, 0, 0, 1), false));
    Image img = Draw();
    ExpectColor(img.GetPixel(kW / 2, kH / 2), Color(0.5f, 0, 0.5f, 1), 3.0f / 255, "glass over the box");
    // Above the box the glass is over the sky.
    Color sky = camera->clearColor;
    Color overSky = At(img, camera, {0, 1.2f, -2});
    ExpectColor(overSky, Color(sky.r * 0.5f, sky.g * 0.5f, sky.b * 0.5f + 0.5f, 1), 3.0f / 255, "glass over the sky");
    EXPECT_EQ(display->renderer().stats().transparent, 1);
}

TEST_F(RenderTest, TranslucentLayersBlendBackToFront) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    AddSun({0, 0, 0}, false);
    // The nearer green pane made before the farther red one: sorted by distance, red goes first.
    AddShape("near", "box", {0, 0, -1}, {2, 2, 0.1f}, Mat(Color(0, 1, 0, 0.5f), false, true));
    AddShape("far", "box", {0, 0, 1}, {2, 2, 0.1f}, Mat(Color(1, 0, 0, 0.5f), false, true));
    Color sky = camera->clearColor;
    Color got = Draw().GetPixel(kW / 2, kH / 2);
    // sky, then red at half, then green at half.
    Color want(0.5f * (0.5f * sky.r + 0.5f), 0.5f * (0.5f * sky.g) + 0.5f, 0.5f * (0.5f * sky.b), 1);
    ExpectColor(got, want, 3.0f / 255, "two panes");
}

struct ShadowCase {
    const char* name;
    bool lightShadows;
    bool receive;
    bool cast;
    bool darker;
};

TEST_F(RenderTest, ShadowIsDarkerThanTheLitGroundOnlyWhenCastAndReceived) {
    const ShadowCase cases[] = {
        {"shadows on", true, true, true, true},
        {"light without shadows", false, true, true, false},
        {"ground does not receive", true, false, true, false},
        {"box does not cast", true, true, false, false},
    };
    AddCamera({0, 6, -6}, {45, 0, 0});
    SceneObject* sunObject = AddSun({90, 0, 0});  // straight down
    (void)sunObject;
    SceneObject* ground = AddShape("ground", "plane", {0, 0, 0}, {20, 1, 20}, Mat(Color(0.9f, 0.9f, 0.9f, 1)));
    SceneObject* box = AddShape("box", "box", {0, 2, 0}, {1.5f, 1.5f, 1.5f}, Mat(Color(1, 0, 0, 1)));
    for (const ShadowCase& c : cases) {
        sun->shadows = c.lightShadows;
        ground->GetComponent<MeshRenderer>()->receiveShadows = c.receive;
        box->GetComponent<MeshRenderer>()->castShadows = c.cast;
        Image img = Draw();
        float under = Luma(At(img, camera, {0, 0, 0}));
        float open = Luma(At(img, camera, {3, 0, 0}));
        if (c.darker) {
            EXPECT_LT(under, open * 0.6f) << c.name;
        } else {
            EXPECT_NEAR(under, open, 0.02f) << c.name;
        }
    }
}

TEST_F(RenderTest, SwappingTheSharedMaterialChangesTheColour) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    AddSun({0, 0, 0}, false);
    auto red = Mat(Color(1, 0, 0, 1), false);
    auto green = Mat(Color(0, 1, 0, 1), false);
    SceneObject* a = AddShape("a", "box", {-1, 0, 0}, {1, 1, 1}, red);
    SceneObject* b = AddShape("b", "box", {1, 0, 0}, {1, 1, 1}, red);
    Image before = Draw();
    EXPECT_GT(At(before, camera, {-1, 0, -0.5f}).r, 0.9f);

    a->GetComponent<MeshRenderer>()->sharedMaterial = green;
    Image after = Draw();
    ExpectColor(At(after, camera, {-1, 0, -0.5f}), Color(0, 1, 0, 1), 2.0f / 255, "swapped");
    ExpectColor(At(after, camera, {1, 0, -0.5f}), Color(1, 0, 0, 1), 2.0f / 255, "untouched");

    // A shared material changed in place changes every renderer that uses it.
    (void)b;
    red->color = Color(0, 0, 1, 1);
    ExpectColor(At(Draw(), camera, {1, 0, -0.5f}), Color(0, 0, 1, 1), 2.0f / 255, "shared colour");
}

TEST_F(RenderTest, InactiveDisabledAndScaledToNothingAreNotDrawn) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    AddSun({0, 0, 0}, false);
    SceneObject* box = AddShape("box", "box", {0, 0, 0}, {1, 1, 1}, Mat(Color(1, 0, 0, 1), false));
    Color sky = camera->clearColor;
    box->SetActive(false);
    ExpectColor(Draw().GetPixel(kW / 2, kH / 2), sky, 1.5f / 255, "inactive");
    box->SetActive(true);
    box->GetComponent<MeshRenderer>()->SetEnabled(false);
    ExpectColor(Draw().GetPixel(kW / 2, kH / 2), sky, 1.5f / 255, "disabled");
    box->GetComponent<MeshRenderer>()->SetEnabled(true);
    box->SetLocalScale(Vec3(0));
    ExpectColor(Draw().GetPixel(kW / 2, kH / 2), sky, 1.5f / 255, "scale zero");
    box->SetLocalScale(Vec3(1));
    EXPECT_GT(Draw().GetPixel(kW / 2, kH / 2).r, 0.9f);
}

int RedWidth(const Image& img, int row) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x) n += img.GetPixel(x, row).r > 0.9f ? 1 : 0;
    return n;
}

TEST_F(RenderTest, OneSidedSurfacesShowTheirFrontMirroredOrNotAndDoubleSidedBoth) {
    AddSun({0, 0, 0}, false);
    auto material = Mat(Color(1, 0, 0, 1), false);
    SceneObject* plane = AddShape("plane", "plane", {0, 0, 0}, {4, 1, 4}, material);
    SceneObject* cam = AddCamera({0, 5, 0}, {90, 0, 0});  // above, looking down at the plane's front
    Color sky = camera->clearColor;
    EXPECT_GT(Draw().GetPixel(kW / 2, kH / 2).r, 0.9f);
    plane->SetLocalScale({-1, 1, 1});  // a mirrored object turns its winding round: still its front
    EXPECT_GT(Draw().GetPixel(kW / 2, kH / 2).r, 0.9f);
    plane->SetLocalScale({1, 1, 1});
    cam->SetPosition({0, -5, 0});
    cam->SetEulerAngles({-90, 0, 0});  // below: the back is culled
    ExpectColor(Draw().GetPixel(kW / 2, kH / 2), sky, 1.5f / 255, "back of a one-sided plane");
    material->doubleSided = true;
    EXPECT_GT(Draw().GetPixel(kW / 2, kH / 2).r, 0.9f);
}

TEST_F(RenderTest, ClearColourOnlyWithoutCameraAndAFieldOfViewChangeZooms) {
    Image empty = Draw();
    EXPECT_FALSE(display->renderer().stats().camera);
    EXPECT_GT(empty.GetPixel(kW / 2, kH / 2).b, 0.5f);  // a sky, not black

    AddCamera({0, 0, -5}, {0, 0, 0});
    AddSun({0, 0, 0}, false);
    AddShape("box", "box", {0, 0, 0}, {1, 1, 1}, Mat(Color(1, 0, 0, 1), false));
    auto redWidth = [&](const Image& img) { return RedWidth(img, kH / 2); };
    camera->fieldOfView = 60;
    int wide = redWidth(Draw());
    camera->fieldOfView = 30;
    int narrow = redWidth(Draw());
    EXPECT_GT(narrow, wide * 3 / 2);
}

TEST_F(RenderTest, FogFadesFarThingsTowardsTheSky) {
    AddCamera({0, 0, -5}, {0, 0, 0}, Color(0.9f, 0.9f, 0.9f, 1));
    AddSun({0, 0, 0}, false);
    SceneObject* box = AddShape("box", "box", {0, 0, 0}, {1, 1, 1}, Mat(Color(1, 0, 0, 1), false));
    camera->fog = true;
    camera->fogStart = 1;
    camera->fogEnd = 9;
    Color near = Draw().GetPixel(kW / 2, kH / 2);
    box->SetPosition({0, 0, 3});
    box->SetLocalScale(Vec3(2));
    Color far = Draw().GetPixel(kW / 2, kH / 2);
    EXPECT_GT(far.g, near.g + 0.2f);  // more of the grey fog
    EXPECT_GT(near.r, far.g);
}

}  // namespace
}  // namespace rendertest

namespace rendertest {
namespace {

TEST_F(RenderTest, PicturesOnMaterialsSitUprightAndRepeatByTheTextureScale) {
    // An 8 x 8 picture in four quadrants; seen from above (+z up on the screen, +x to the right)
    // a plane shows the picture's top row towards +z.
    auto pic = std::make_shared<Image>(8, 8);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            bool top = y >= 4, right = x >= 4;
            pic->SetPixel(x, y, top ? (right ? Color(0, 1, 0, 1) : Color(1, 0, 0, 1))
                                    : (right ? Color(1, 1, 1, 1) : Color(0, 0, 1, 1)));
        }
    AddSun({90, 0, 0}, false);
    auto material = Mat(Color::White(), false);
    material->texture = pic;
    AddShape("plane", "plane", {0, 0, 0}, {4, 1, 4}, material);
    AddCamera({0, 6, 0}, {90, 0, 0});
    Image img = Draw();
    ExpectColor(At(img, camera, {-1, 0, 1}), Color(1, 0, 0, 1), 2.0f / 255, "top left");
    ExpectColor(At(img, camera, {1, 0, 1}), Color(0, 1, 0, 1), 2.0f / 255, "top right");
    ExpectColor(At(img, camera, {-1, 0, -1}), Color(0, 0, 1, 1), 2.0f / 255, "bottom left");
    ExpectColor(At(img, camera, {1, 0, -1}), Color(1, 1, 1, 1), 2.0f / 255, "bottom right");

    // Twice across: a quarter of the way over is already the picture's right half.
    material->textureScale = {2, 1};
    img = Draw();
    ExpectColor(At(img, camera, {-1.5f, 0, 1}), Color(1, 0, 0, 1), 2.0f / 255, "first repeat, left");
    ExpectColor(At(img, camera, {-0.5f, 0, 1}), Color(0, 1, 0, 1), 2.0f / 255, "first repeat, right");
    ExpectColor(At(img, camera, {0.5f, 0, 1}), Color(1, 0, 0, 1), 2.0f / 255, "second repeat, left");

    // The material's colour tints the picture.
    material->textureScale = {1, 1};
    material->color = Color(0.5f, 0.5f, 0.5f, 1);
    ExpectColor(At(Draw(), camera, {1, 0, -1}), Color(0.5f, 0.5f, 0.5f, 1), 2.0f / 255, "tinted");
}

}  // namespace
}  // namespace rendertest
