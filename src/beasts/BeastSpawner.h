// Puts the level's beasts onto free birth points on its first frame: each beast on a birth point of
// its own, picked at random, with that point's patrol path.
#pragma once

#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class BeastSpawner : public platform::Behaviour {
public:
    // The birth points still free (each carries a BirthPoint); only shrinks.
    std::vector<platform::Ref<platform::SceneObject>> birthPointList;
    // The most beasts the data may ask of one spawner (a level of a few metres holds a handful);
    // a count outside 0 .. kMaxBeasts falls back to one.
    static constexpr int kMaxBeasts = 20;

    int startBeast = 1;  // beasts made on the first frame, 0 .. kMaxBeasts

    // The template every beast is made from.
    static constexpr const char* kBeastTemplate = "Beasts/beast02";

    static void Declare(platform::Fields<BeastSpawner>& f) {
        f.Field("birthPointList", &BeastSpawner::birthPointList).Field("startBeast", &BeastSpawner::startBeast).Within(0, kMaxBeasts, 1);
    }

    void OnFirstFrame() override;

    // One beast on a random free birth point, which is then used up. False (with a warning) when
    // no free birth point is left or the beast template does not load.
    bool Spawner();
};
