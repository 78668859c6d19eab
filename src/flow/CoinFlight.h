// The coin flight: a few coins fly from where a reward shows to the HUD's money icon, scattered a
// little at their start; once they have landed the money counter pulses and the reward counts.
#pragma once

#include <functional>
#include <memory>

#include "platform/core/Math.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Object.h"
#include "platform/scene/Template.h"

class PlayUI;

class CoinFlight {
public:
    // `count` instances of `coin` (each with a FlyCoin) fly over the screen's interface canvas from
    // `startPos` to the money icon of `hud` in G::FLY_COINS_DURATION of real time (the level behind the
    // result screen is held); the counter pulses, and 0.1 s later `landed` runs and the coins go, each
    // with a light vibration. Run it as a routine of the behaviour it belongs to.
    static platform::Routine Fly(std::shared_ptr<platform::Template> coin, platform::Ref<PlayUI> hud, int count,
                                 platform::Vec3 startPos, std::function<void()> landed);
};
