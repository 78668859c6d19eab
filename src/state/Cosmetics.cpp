/*
 * Answers what the shop's catalogue holds, what the player owns and what he wears, and carries out
 * buying and putting on. The catalogue comes from the data center's game data, ownership from
 * prices and item amounts, the worn choice from the preferences. Worn checks the saved choice
 * against the other two at each call, so a stale one falls back to a free item.
 */
#include "state/Cosmetics.h"

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/GameReport.h"

using namespace platform;

namespace {

// The shop's part of the report: every item with its price, whether it is owned and worn.
const bool kReportPart = [] {
    // Registered while the program's statics are set up, so no other code has to call for it.
    GameReport::AddPart("shop", [] {
        JsonValue items = JsonValue::array();
        for (const CosmeticItem& c : Cosmetics::All()) {
            const CosmeticItem* worn = Cosmetics::Worn(c.kind);
            items.push_back({{"id", c.id},
                             {"kind", c.kind},
                             {"price", c.price},
                             {"owned", Cosmetics::Owns(c.id)},
                             {"worn", worn && worn->id == c.id}});
        }
        JsonValue shop = JsonValue::object();
        shop["items"] = std::move(items);
        return shop;
    });
    return true;
}();

}  // namespace

const std::vector<std::string>& Cosmetics::Kinds() {
    static const std::vector<std::string> kinds = {"hat", "axe", "boat"};
    return kinds;
}

const std::vector<CosmeticItem>& Cosmetics::All() {
    // Pointers into this list, as Find and Worn return, last only until the game data is loaded
    // again, which replaces gd.
    if (!G::dc().hasGameData) G::dc().LoadGameData();
    return G::dc().gd.shop;
}

const CosmeticItem* Cosmetics::Find(const std::string& id) {
    for (const CosmeticItem& c : All())
        if (c.id == id) return &c;
    return nullptr;
}

bool Cosmetics::Owns(const std::string& id) {
    const CosmeticItem* c = Find(id);
    return c && (c->price <= 0 || G::dc().GetItemAmount(id) > 0);
}

const CosmeticItem* Cosmetics::Worn(const std::string& kind) {
    const std::string saved = Prefs::GetString(WornKey(kind), "");
    const CosmeticItem* s = Find(saved);
    if (s && s->kind == kind && Owns(saved)) return s;
    for (const CosmeticItem& c : All())
        if (c.kind == kind && c.price <= 0) return &c;
    return nullptr;
}

Cosmetics::Purchase Cosmetics::Buy(const std::string& id) {
    const CosmeticItem* c = Find(id);
    if (!c) return Purchase::Unknown;
    if (Owns(id)) return Purchase::AlreadyOwned;
    // Owns has ruled out prices of 0 or less, so the amount is positive: 100 coins pay a price of
    // 100 and leave 0, while 99 stay untouched.
    if (!G::dc().UseItem(G::MONEY, c->price)) return Purchase::NotEnoughMoney;
    G::dc().AddItem(id, 1);
    // Set before Save, whose flush then covers the worn choice too.
    Prefs::SetString(WornKey(c->kind), id);
    G::dc().Save();  // the coins paid and the item kept reach the disk together
    log::Info("bought ", id, " for ", c->price, " coins");
    return Purchase::Bought;
}

bool Cosmetics::Wear(const std::string& id) {
    const CosmeticItem* c = Find(id);
    if (!c || !Owns(id)) return false;
    Prefs::SetString(WornKey(c->kind), id);
    Prefs::Flush();
    return true;
}
