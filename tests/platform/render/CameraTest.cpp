// Camera maths the interface and the game use: screen points from world points and back, and
// which camera is the main one.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/World.h"

using namespace platform;

namespace {

TEST(CameraMath, WorldToScreenFollowsTheLeftHandedAxes) {
    Engine engine;
    SceneObject* o = NewObject("cam");
    o->SetPosition({0, 0, -10});
    auto* cam = o->AddComponent<Camera>();
    const int w = 540, h = 960;
    // The result is in pixels with y growing upwards, and z is the distance along the view: from
    // -10 to 0 is 10.
    Vec3 centre = cam->WorldToScreenPoint({0, 0, 0}, w, h);
    EXPECT_NEAR(centre.x, w / 2.0f, 1e-3f);
    EXPECT_NEAR(centre.y, h / 2.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    Vec3 right = cam->WorldToScreenPoint({1, 0, 0}, w, h);
    Vec3 up = cam->WorldToScreenPoint({0, 1, 0}, w, h);
    EXPECT_GT(right.x, centre.x);
    EXPECT_GT(up.y, centre.y);
    // 60 degrees of vertical view: a point at tan(30) * distance above the axis is on the top edge.
    Vec3 top = cam->WorldToScreenPoint({0, std::tan(30 * math::kDeg2Rad) * 10, 0}, w, h);
    EXPECT_NEAR(top.y, h, 0.05f);
    // The point lies 10 behind the camera, so its depth is negative; x and y alone would not show
    // that.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -20}, w, h).z, 0);  // behind

    // Turned by yaw 90 it looks along +x, and +z is then on its left.
    o->SetPosition({0, 0, 0});
    o->SetEulerAngles({0, 90, 0});
    EXPECT_NEAR(cam->WorldToScreenPoint({5, 0, 0}, w, h).x, w / 2.0f, 1e-3f);
    EXPECT_LT(cam->WorldToScreenPoint({5, 0, 1}, w, h).x, w / 2.0f);
}

TEST(CameraMath, ScreenPointToRayGoesBackThroughTheWorldPoint) {
    Engine engine;
    SceneObject* o = NewObject("cam");
    o->SetPosition({6.4f, 8.44f, -6.62f});
    o->SetEulerAngles({48.064f, 0, 0});
    auto* cam = o->AddComponent<Camera>();
    cam->fieldOfView = 50;
    // Each point goes to the screen and back as a ray. The depth is lost on the way, so only the
    // direction can be compared: the dot product of two unit vectors is 1 when they agree.
    for (Vec3 p : {Vec3(6, 0, 0), Vec3(2, 1, 4), Vec3(9, -1, -2)}) {
        Vec3 s = cam->WorldToScreenPoint(p, 1080, 1920);
        ViewRay r = cam->ScreenPointToRay({s.x, s.y}, 1080, 1920);
        Vec3 toP = glm::normalize(p - r.origin);
        EXPECT_NEAR(glm::dot(toP, r.direction), 1, 1e-4f);
    }
    // Half of 1080 by 1920, so this ray must run along the camera's own forward axis.
    ViewRay mid = cam->ScreenPointToRay({540, 960}, 1080, 1920);
    EXPECT_NEAR(glm::dot(mid.direction, o->forward()), 1, 1e-5f);
}

TEST(CameraMath, ALensShiftMovesThePictureWholeAndRaysFollowIt) {
    Engine engine;
    SceneObject* o = NewObject("cam");
    o->SetPosition({0, 2, -8});
    o->SetEulerAngles({20, 0, 0});
    auto* cam = o->AddComponent<Camera>();
    const int w = 1280, h = 720;
    const Vec3 points[] = {{0, 0, 0}, {1, 1.5f, 2}, {-2, 0, -3}};
    Vec3 before[3];
    // Taken before the shift is set, as the reference for the comparison below.
    for (int i = 0; i < 3; ++i) before[i] = cam->WorldToScreenPoint(points[i], w, h);
    // The shift is a fraction of the picture's size: -0.25 of 1280 moves every point 320 pixels
    // left, and 0.1 of 720 moves it 72 pixels up. Depth does not change, so near and far points
    // move by the same amount.
    cam->lensShift = {-0.25f, 0.1f};
    for (int i = 0; i < 3; ++i) {
        const Vec3 after = cam->WorldToScreenPoint(points[i], w, h);
        EXPECT_NEAR(after.x, before[i].x - 0.25f * w, 0.05f);
        EXPECT_NEAR(after.y, before[i].y + 0.1f * h, 0.05f);
        EXPECT_NEAR(after.z, before[i].z, 1e-4f);
        // The ray is cast from the shifted pixel and must still meet the original world point, so
        // both directions have to apply the shift.
        const ViewRay r = cam->ScreenPointToRay({after.x, after.y}, w, h);
        EXPECT_NEAR(glm::dot(glm::normalize(points[i] - r.origin), r.direction), 1, 1e-4f);
    }
}

TEST(CameraMath, TheMainCameraIsTheEnabledOneTaggedMainCamera) {
    Engine engine;
    SceneObject* other = NewObject("other");
    other->AddComponent<Camera>();
    // An enabled camera without the tag is not taken as a substitute; the result is null.
    EXPECT_EQ(Camera::main(), nullptr);
    SceneObject* a = NewObject("a");
    a->SetTag("MainCamera");
    auto* ca = a->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), ca);
    // Turning off the component and turning off its object each take the camera out, and undoing
    // either brings the same camera back with no further call.
    ca->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    ca->SetEnabled(true);
    a->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    a->SetActive(true);
    EXPECT_EQ(Camera::main(), ca);
    // The list goes by more than the tag: the untagged camera counts too.
    EXPECT_EQ(Camera::allCameras().size(), 2u);
}

}  // namespace
