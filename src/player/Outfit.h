// What the lumberjack wears: the hat, the axe and the boat he has put on in the shop (Cosmetics),
// drawn on the parts of his model in their colours. Looks only: it changes materials and nothing
// else, so the way he moves, chops, rows and collides is the same whatever he wears. It dresses him
// as it is enabled; the shop's preview dresses him again after each change.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

struct CosmeticItem;

class Outfit : public platform::Behaviour {
public:
    static void Declare(platform::Fields<Outfit>&) {}

    void OnEnable() override { Dress(); }
    // Puts the worn item of every kind on him.
    void Dress();
    // Puts `item` on him (it need not be owned: the shop lets him try one on).
    void Put(const CosmeticItem& item);
};
