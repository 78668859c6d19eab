// The cosmetic items the shop sells: hats, axes and boats, each a pair of colours for the parts of
// the lumberjack's model they dress. Looks only: nothing here reaches how a level plays.
//
// What the player owns is data center items (an owned item's key holds 1, saved with the money);
// what he wears, one item of each kind, is the preference "Worn_" + kind (its id). Every kind has a
// starter item of price 0 that every player owns and wears until he puts on another.
#pragma once

#include <string>
#include <vector>

#include "platform/json/Json.h"

struct CosmeticItem {
    std::string id;    // "hat.straw": its kind, a dot, a name; also its data center key
    std::string kind;  // "hat", "axe" or "boat"
    std::string name;  // shown in the shop
    int price = 0;     // coins; 0: the kind's starter
    std::string main;  // colour "#rrggbb" of the item's main parts (a hat's crown, a blade, a hull)
    std::string trim;  // colour of its trim (a hat's band, a handle, a boat's rims and oar blade)

    static void DeclareJson(platform::JsonFields<CosmeticItem>& f) {
        f.Field("id", &CosmeticItem::id)
            .Field("kind", &CosmeticItem::kind)
            .Field("name", &CosmeticItem::name)
            .Field("price", &CosmeticItem::price)
            .Field("main", &CosmeticItem::main)
            .Field("trim", &CosmeticItem::trim);
    }
};

class Cosmetics {
public:
    // The kinds, in the shop's order.
    static const std::vector<std::string>& Kinds();
    // The catalogue of the loaded game data, in its order.
    static const std::vector<CosmeticItem>& All();
    static const CosmeticItem* Find(const std::string& id);

    static bool Owns(const std::string& id);
    // The item of `kind` he wears: the one saved when he owns it, else the kind's starter; nullptr
    // for a kind without items.
    static const CosmeticItem* Worn(const std::string& kind);

    enum class Purchase { Bought, AlreadyOwned, NotEnoughMoney, Unknown };
    // Pays the price and keeps the item, saved at once (money and items in one flush), and puts it
    // on. Money never goes below 0: with too little nothing changes.
    static Purchase Buy(const std::string& id);
    // Puts on an owned item (saved at once); false, nothing changed, for one not owned.
    static bool Wear(const std::string& id);

    // The preference that holds the id worn of `kind`.
    static std::string WornKey(const std::string& kind) { return "Worn_" + kind; }
};
