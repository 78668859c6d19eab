/*
 * Turns a camera object's pose and lens fields into view and projection matrices, and uses those
 * same matrices to convert between world points and screen pixels. Enabled cameras stand in one
 * shared list, which OnEnable and OnDisable keep up to date and main() searches by tag.
 * ScreenPointToRay inverts the product that WorldToScreenPoint applies, so a change to either
 * matrix reaches both directions.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Screen.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace platform {
namespace {
std::vector<Camera*>& List() {
    static std::vector<Camera*> list;
    return list;
}
void Remove(Camera* c) {
    auto& l = List();
    l.erase(std::remove(l.begin(), l.end(), c), l.end());
}
// Our world is left-handed and GL's eye space right-handed: mirror z between them.
const Mat4 kFlipZ = glm::scale(Mat4(1), Vec3(1, 1, -1));
}  // namespace

// The list holds plain pointers, so a camera destroyed while still enabled has to leave it here or
// main() would read freed memory.
Camera::~Camera() { Remove(this); }

void Camera::Declare(Fields<Camera>& f) {
    f.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearColor", &Camera::clearColor)
        .Field("fog", &Camera::fog)
        .Field("fogStart", &Camera::fogStart)
        .Field("fogEnd", &Camera::fogEnd)
        .Field("lensShift", &Camera::lensShift);
}

SceneObject* MainCameraObject() {
    // The camera list is short; a walk over the scene for the tag is the fallback.
    if (Camera* c = Camera::main()) return c->objectPtr();
    return FindWithTag("MainCamera");
}

Camera* Camera::main() {
    for (Camera* c : List())
        if (c->object().CompareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return List(); }

void Camera::OnEnable() {
    // Taken out first, so enabling twice can't list the camera twice. It rejoins at the end,
    // behind other cameras with the tag.
    Remove(this);
    List().push_back(this);
}

void Camera::OnDisable() { Remove(this); }

Mat4 Camera::ViewMatrix() const {
    const SceneObject& o = object();
    // The inverse of the object's pose: move by minus its position, then turn back by the
    // conjugate, which is the inverse of a unit quaternion. The object's scale plays no part.
    Mat4 worldToCamera = glm::mat4_cast(glm::conjugate(o.rotation())) * glm::translate(Mat4(1), -o.position());
    return kFlipZ * worldToCamera;
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f) * math::kDeg2Rad;
    float n = std::max(nearClipPlane, 0.001f);
    // Keeps far beyond near, since the projection divides by their difference: near 0.3 with far
    // 0.1 gives far 0.3003.
    float f = std::max(farClipPlane, n * 1.001f);
    const Mat4 p = glm::perspective(fov, aspect > 0 ? aspect : 1.0f, n, f);
    if (lensShift == Vec2(0) || !std::isfinite(lensShift.x + lensShift.y)) return p;
    // Normalised device coordinates span 2 across the screen.
    return glm::translate(Mat4(1), Vec3(lensShift * 2.0f, 0)) * p;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, int width, int height) const {
    Vec4 eye = ViewMatrix() * Vec4(world, 1);
    Vec4 clip = ProjectionMatrix(static_cast<float>(width) / std::max(height, 1)) * eye;
    float depth = -eye.z;
    // A point level with the camera has w near 0 and no place on the screen; the centre stands in
    // for it instead of a division by zero.
    if (std::abs(clip.w) < 1e-9f) return {width * 0.5f, height * 0.5f, depth};
    Vec3 ndc = Vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, depth};
}

ViewRay Camera::ScreenPointToRay(Vec2 screen, int width, int height) const {
    Mat4 inv = glm::inverse(ProjectionMatrix(static_cast<float>(width) / std::max(height, 1)) * ViewMatrix());
    // Pixels to -1..1: on a screen 800 wide, x 0 gives -1, 400 gives 0 and 800 gives 1.
    float x = screen.x / std::max(width, 1) * 2 - 1, y = screen.y / std::max(height, 1) * 2 - 1;
    Vec4 a = inv * Vec4(x, y, -1, 1), b = inv * Vec4(x, y, 1, 1);
    Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
    return {pa, math::Normalized(pb - pa)};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    return WorldToScreenPoint(world, Screen::width(), Screen::height());
}

ViewRay Camera::ScreenPointToRay(Vec2 screen) const {
    return ScreenPointToRay(screen, Screen::width(), Screen::height());
}

}  // namespace platform

AXE_COMPONENT_NAMED(platform::Camera, Camera);
