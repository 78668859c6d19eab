// The sun: a directional light shining along its object's +z, with the ambient light of the sky,
// and soft shadows. The renderer uses the first enabled light on an active object.
//
//   {"type": "Light", "fields": {"color": "#fff1d6", "intensity": 1.1, "ambientColor": "#a9c4e0"}}
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

namespace platform {

class Light : public Behaviour {
public:
    Color color{1.0f, 0.95f, 0.85f, 1};         // warm sunlight
    float intensity = 1.0f;                      // scales `color`; 0..8
    Color ambientColor{0.46f, 0.52f, 0.62f, 1};  // light from the sky; the ground bounces a warmer, darker share
    bool shadows = true;
    float shadowStrength = 0.65f;  // 0: no darkening in shadow, 1: only ambient light left
    float shadowDistance = 45;     // metres from the camera within which shadows are drawn

    ~Light() override;
    static void Declare(Fields<Light>& f);

    // The first enabled light on an active object, or nullptr.
    static Light* main();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
