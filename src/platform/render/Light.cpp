/*
 * Keeps one program-wide list of enabled lights in the order they were enabled, and main() answers
 * with its front. OnEnable appends, while OnDisable and the destructor remove, so the list holds
 * no pointer to a destroyed light.
 */
#include "platform/render/Light.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"

namespace platform {
namespace {
std::vector<Light*>& List() {
    static std::vector<Light*> list;
    return list;
}
void Remove(Light* l) {
    auto& v = List();
    v.erase(std::remove(v.begin(), v.end(), l), v.end());
}
}  // namespace

Light::~Light() { Remove(this); }

void Light::Declare(Fields<Light>& f) {
    f.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambientColor", &Light::ambientColor)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("shadowDistance", &Light::shadowDistance);
}

Light* Light::main() { return List().empty() ? nullptr : List().front(); }

void Light::OnEnable() {
    // Removing first prevents a duplicate; a light enabled twice moves to the back.
    Remove(this);
    List().push_back(this);
}

void Light::OnDisable() { Remove(this); }

}  // namespace platform

AXE_COMPONENT_NAMED(platform::Light, Light);
