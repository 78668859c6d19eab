// The one who fells the trees and takes their wood, as the trees and the wood see him: where he
// stands, and the stacking of a piece that has flown to him. The lumberjack is the one.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"

namespace platform {
class SceneObject;
}

class Woodcutter : public platform::Behaviour {
public:
    // Where he stands, seen from above (world x, z).
    virtual platform::Vec2 GetPositionXZ() const = 0;
    // A piece picked up has reached him: he stacks one on his back (`woodt` is the arriving piece).
    virtual void AddWood(platform::SceneObject* woodt) = 0;
};
