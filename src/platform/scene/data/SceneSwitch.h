// Loads another scene by name a while after its first frame (the boot scene uses it to move on).
//
//   {"type": "SceneSwitch", "fields": {"scene": "PlayScene", "after": 0}}
#pragma once

#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

namespace platform {

class SceneSwitch : public Behaviour {
public:
    std::string scene;  // the scene to load
    float after = 0;    // seconds of game time from the first frame; the load happens at that frame's end

    static void Declare(Fields<SceneSwitch>& f);

    void FrameStep() override;

private:
    float elapsed_ = 0;
    bool done_ = false;
};

}  // namespace platform
