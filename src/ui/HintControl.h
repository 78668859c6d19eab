// The new player's hints: short toasts that explain the game on the first levels, each shown once,
// when its moment comes:
//
//   "Walk into a tree to chop it"   when the first level is ready to play
//   "Bring the wood to the ship"    when the lumberjack first carries wood on the first level
//   "Step on a net to set a trap"   when he first comes near a net that is not set (any level)
//
// What has been shown is kept in the preference store ("Hints", one bit per hint), so a hint never
// comes back, not after a retry, a new level or a new start of the game. A hint whose lesson the
// player has already shown he knows is not shown at all: a player past the first level has chopped
// and handed in wood, and one who has set a net knows nets.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class TrapNet;

class HintControl : public platform::Behaviour {
public:
    enum Hint { Chop = 0, Wood = 1, Net = 2 };
    static inline const std::string kSeenKey = "Hints";
    static const char* Text(Hint h);

    float holdSeconds = 2.5f;  // how long each hint stays up between its fades
    float netDistance = 6;     // metres from the lumberjack at which a net gets its hint

    static void Declare(platform::Fields<HintControl>& f) {
        f.Field("holdSeconds", &HintControl::holdSeconds).Field("netDistance", &HintControl::netDistance);
    }

    void FrameStep() override;

    static bool Seen(Hint h);
    static void MarkSeen(Hint h);

private:
    void Queue(Hint h);
    std::vector<Hint> queue_;
    std::vector<TrapNet*> nets_;  // kept from frame to frame
};
