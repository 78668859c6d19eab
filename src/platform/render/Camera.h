// A perspective camera. It looks along its object's +z with +y up (left-handed world). The main
// camera is the enabled camera on an active object tagged "MainCamera"; the renderer draws the
// scene through it.
//
//   {"type": "Camera", "fields": {"fieldOfView": 60, "clearColor": "#8fd3f4", "fog": true}}
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

namespace platform {

// A ray from a screen point into the world (origin on the near plane, unit direction).
struct ViewRay {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
};

class Camera : public Behaviour {
public:
    float fieldOfView = 60;      // vertical opening in degrees, kept within 1..179 when drawing
    float nearClipPlane = 0.3f;  // metres
    float farClipPlane = 500;    // metres
    Color clearColor{0.56f, 0.80f, 0.95f, 1};  // the sky; fog fades towards it
    bool fog = false;
    float fogStart = 30;  // metres from the camera where fog begins
    float fogEnd = 120;   // metres where only the fog colour is left
    // The picture moved across the screen as a whole, in shares of the screen's width and height
    // (x -0.25: a quarter of the width to the left), with no change of perspective: what stood in
    // the middle stands there, looking as it did in the middle. 0 0: centred.
    Vec2 lensShift{0, 0};

    ~Camera() override;
    static void Declare(Fields<Camera>& f);

    // The enabled camera on an active object tagged "MainCamera" (the first such), or nullptr.
    static Camera* main();
    // Every enabled camera on an active object.
    static const std::vector<Camera*>& allCameras();

    // World to eye space of OpenGL (right-handed, looking down -z): what the shaders use.
    Mat4 ViewMatrix() const;
    // Perspective projection for a screen of aspect width / height, lens shift included.
    Mat4 ProjectionMatrix(float aspect) const;

    // Screen pixels from the bottom-left of a `width` x `height` screen; z is the distance in metres
    // in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world, int width, int height) const;
    // The ray through a screen point (pixels from the bottom-left).
    ViewRay ScreenPointToRay(Vec2 screen, int width, int height) const;
    // The same on the game's screen (Screen::width() x Screen::height()).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    ViewRay ScreenPointToRay(Vec2 screen) const;

    void OnEnable() override;
    void OnDisable() override;
};

// The main camera's scene object: the object of Camera::main(), or else the first active object
// tagged "MainCamera" (one that carries the tag without a camera, as scenes made in tests do), or
// nullptr.
SceneObject* MainCameraObject();

}  // namespace platform
