// A dropped item that bounces on the spot: hops of halving height and length until `count` runs out.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class ItemDrop : public platform::Behaviour {
public:
    platform::Ref<platform::SceneObject> go;  // what bounces: its own object
    float _a = 0;             // quadratic coefficient of the current hop
    float _b = 0;             // linear coefficient of the current hop
    float jumpDuration = 1;   // seconds of the current hop
    float height = 2;         // metres, peak of the current hop
    float _curTime = 0;       // seconds into the current hop
    int count = 2;            // hops still to come after the current one
    platform::Vec3 _homePos{0};
    platform::Vec3 _tempPos{0};

    static void Declare(platform::Fields<ItemDrop>& f) {
        f.Field("jumpDuration", &ItemDrop::jumpDuration).Field("height", &ItemDrop::height).Field("count", &ItemDrop::count);
    }

    void OnFirstFrame() override;
    void FrameStep() override;

private:
    void CalculateAAndB();
};
