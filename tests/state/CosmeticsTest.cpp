// The shop's rules: what it sells, what a purchase costs and keeps, what he wears.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/prefs/PrefStore.h"
#include "platform/scene/Resources.h"
#include "state/Cosmetics.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/GameReport.h"

using namespace platform;

namespace {

class CosmeticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test programs running at once out of each other's folder;
        // whatever an earlier run with the same id left is deleted first.
        dir = std::filesystem::temp_directory_path() / ("axeoar-shop-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Prefs::Open(dir);
        Resources::SetRoot(AXE_RESOURCE_DIR);
        // The store is opened and the old data dropped before Load, so what is loaded comes from
        // the empty folder.
        G::dc() = DataCenter{};
        G::dc().Load();
    }
    void TearDown() override {
        Prefs::Reset();
        G::dc() = DataCenter{};
        std::filesystem::remove_all(dir);
    }
    // Spends all that is held, then adds the amount. Other items stay, so a purchase made in one
    // case is still owned in the next.
    void SetMoney(int amount) {
        G::dc().UseMoney(G::dc().GetMoney());
        G::dc().AddMoney(amount);
    }
    std::filesystem::path dir;
};

TEST_F(CosmeticsTest, TheShopSellsTwelveItemsOfThreeKindsFromTwoLevelsRewardsToFifteen) {
    std::set<std::string> ids;
    // The lowest price starts far above any real one, so the first item for sale replaces it.
    int forSale = 0, lowest = 1 << 30, highest = 0;
    for (const std::string& kind : Cosmetics::Kinds()) {
        int starters = 0;
        for (const CosmeticItem& c : Cosmetics::All()) {
            if (c.kind != kind) continue;
            // insert reports false for an id already in the set, which catches a duplicate even
            // across kinds.
            EXPECT_TRUE(ids.insert(c.id).second) << c.id << " twice";
            // Searching backwards from position 0 can match only at the start, so this asks for a
            // prefix: hat.straw must begin with "hat.".
            EXPECT_EQ(c.id.rfind(kind + ".", 0), 0u) << c.id;
            Color col;
            EXPECT_TRUE(Color::FromHex(c.main, col) && Color::FromHex(c.trim, col)) << c.id;
            EXPECT_FALSE(c.name.empty()) << c.id;
            // Price 0 marks the starter. It is left out of the price range, or the lowest price
            // would be 0.
            if (c.price == 0) {
                ++starters;
                EXPECT_TRUE(Cosmetics::Owns(c.id)) << "every player owns the starter " << c.id;
                continue;
            }
            ++forSale;
            lowest = std::min(lowest, c.price);
            highest = std::max(highest, c.price);
        }
        EXPECT_EQ(starters, 1) << kind;
    }
    // Items whose kind is not listed were passed over by the loops above, so the set would be
    // smaller than the whole list.
    EXPECT_EQ(ids.size(), Cosmetics::All().size()) << "an item of no kind the shop shows";
    EXPECT_GE(forSale, 12);
    // A level pays 50 to 99 coins.
    EXPECT_GE(lowest, 2 * 50);
    // The cheapest item must cost 100 to 198 coins, the dearest 750 to 1485.
    EXPECT_LE(lowest, 2 * 99);
    EXPECT_GE(highest, 15 * 50);
    EXPECT_LE(highest, 15 * 99);
}

TEST_F(CosmeticsTest, APurchasePaysOnceNeverBelowZeroAndIsOnTheDiskAtOnce) {
    // The rows run in order on one set of data, so moving one can change its expected result.
    struct Case {
        int money;
        const char* id;
        Cosmetics::Purchase expect;
        int moneyAfter;
    } cases[] = {
        {149, "hat.forest", Cosmetics::Purchase::NotEnoughMoney, 149},
        {150, "hat.forest", Cosmetics::Purchase::Bought, 0},
        {500, "hat.forest", Cosmetics::Purchase::AlreadyOwned, 500},  // bought in the case before
        {500, "hat.straw", Cosmetics::Purchase::AlreadyOwned, 500},   // the starter
        {500, "hat.nosuch", Cosmetics::Purchase::Unknown, 500},
        {1000, "axe.gold", Cosmetics::Purchase::Bought, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " with " + std::to_string(c.money));
        SetMoney(c.money);
        // Writes the starting money, so that a refused purchase also leaves a file to read.
        G::dc().Save();
        EXPECT_EQ(Cosmetics::Buy(c.id), c.expect);
        EXPECT_EQ(G::dc().GetMoney(), c.moneyAfter);
        // Another reader of the folder sees the money and the item as they are now.
        PrefStore disk(dir);
        const std::string saved = disk.GetString(G::DATA_CENTER);
        EXPECT_NE(saved.find("\"Money\""), std::string::npos);
        if (c.expect == Cosmetics::Purchase::Bought) {
            EXPECT_NE(saved.find("\"" + std::string(c.id) + "\""), std::string::npos) << saved;
            // Money comes first among the saved values and the bought item follows it, hence the
            // bracket before and the comma after: "[0," once 150 coins have paid for a 150 coin
            // hat.
            EXPECT_NE(saved.find("[" + std::to_string(c.moneyAfter) + ","), std::string::npos) << saved;
            EXPECT_EQ(disk.GetString(Cosmetics::WornKey(Cosmetics::Find(c.id)->kind)), c.id) << "a bought item is put on";
        }
    }
    EXPECT_TRUE(Cosmetics::Owns("hat.forest"));
    EXPECT_FALSE(Cosmetics::Owns("hat.sky"));
    // After a restart the items are read back with the money.
    Prefs::Open(dir);
    // The data in memory is thrown away, so ownership below can come only from the saved file.
    G::dc() = DataCenter{};
    G::dc().Load();
    EXPECT_TRUE(Cosmetics::Owns("hat.forest"));
    EXPECT_TRUE(Cosmetics::Owns("axe.gold"));
    EXPECT_EQ(Cosmetics::Worn("axe")->id, "axe.gold");
}

TEST_F(CosmeticsTest, HeWearsOneOwnedItemOfEachKindAndTheStarterOtherwise) {
    for (const std::string& kind : Cosmetics::Kinds()) {
        ASSERT_TRUE(Cosmetics::Worn(kind));
        EXPECT_EQ(Cosmetics::Worn(kind)->price, 0) << kind;
    }
    EXPECT_FALSE(Cosmetics::Wear("boat.royal")) << "not owned";
    EXPECT_EQ(Cosmetics::Worn("boat")->id, "boat.oak");
    // A saved choice he does not own (a hand-edited file), or of another kind, is not worn.
    Prefs::SetString(Cosmetics::WornKey("boat"), "boat.royal");
    EXPECT_EQ(Cosmetics::Worn("boat")->id, "boat.oak");
    // Ownership is an item amount, so adding one of it stands in for a purchase. The hat is then
    // owned but still refused in the boat's place.
    G::dc().AddItem("hat.sky", 1);
    Prefs::SetString(Cosmetics::WornKey("boat"), "hat.sky");
    EXPECT_EQ(Cosmetics::Worn("boat")->id, "boat.oak");
    EXPECT_TRUE(Cosmetics::Wear("hat.sky"));
    EXPECT_EQ(Cosmetics::Worn("hat")->id, "hat.sky");
    // A new store on the same folder reads the file, which shows that Wear saved the choice
    // without a separate Save.
    EXPECT_EQ(PrefStore(dir).GetString(Cosmetics::WornKey("hat")), "hat.sky");
    EXPECT_TRUE(Cosmetics::Wear("hat.straw")) << "the starter can be put on again";
    EXPECT_EQ(Cosmetics::Worn("hat")->id, "hat.straw");

    // The report lists every item with what is owned and worn.
    const JsonValue shop = GameReport::Build()["shop"];
    ASSERT_EQ(shop["items"].size(), Cosmetics::All().size());
    int worn = 0;
    for (const JsonValue& i : shop["items"]) {
        EXPECT_TRUE(i.contains("id") && i.contains("kind") && i.contains("price"));
        // The flag counts as 0 or 1, so the sum is the number of worn items, one for each of hat,
        // axe and boat.
        worn += i["worn"].get<bool>();
        if (i["id"] == "hat.sky") {
            EXPECT_TRUE(i["owned"].get<bool>() && !i["worn"].get<bool>());
        }
        if (i["id"] == "hat.straw") {
            EXPECT_TRUE(i["owned"].get<bool>() && i["worn"].get<bool>());
        }
    }
    EXPECT_EQ(worn, 3) << "one of each kind";
}

}  // namespace
