// The records of the "game_data" resource: levels, advertising and touch settings, beast entries and
// the tree kinds of the game.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "state/Cosmetics.h"
#include "state/G.h"

struct LevelData {
    // The ids a level may have; Init gives one outside them, or one an earlier level has, the first
    // free id from its place in the list on.
    static constexpr int kMaxId = 1000;

    int id = 0;  // 1 .. kMaxId, each level its own
    int showAd = 0;
    static void DeclareJson(platform::JsonFields<LevelData>& f) { f.Field("id", &LevelData::id).Field("showAd", &LevelData::showAd); }
};

struct AdsConfig {
    int masterSwitch = 0;
    std::vector<int> retryAdSeq;
    int retryAdPeriod = 0;
    int noNextLevelAdsDays = 0;
    int nextLevelSafeDuration = 0;
    static void DeclareJson(platform::JsonFields<AdsConfig>& f) {
        f.Field("masterSwitch", &AdsConfig::masterSwitch)
            .Field("retryAdSeq", &AdsConfig::retryAdSeq)
            .Field("retryAdPeriod", &AdsConfig::retryAdPeriod)
            .Field("noNextLevelAdsDays", &AdsConfig::noNextLevelAdsDays)
            .Field("nextLevelSafeDuration", &AdsConfig::nextLevelSafeDuration);
    }
};

// Touch radii in pixels of the 1080 x 1920 reference screen, 0 .. 2000 (past its longest side).
struct UserConfig {
    float minTouchRadius = 0;
    float maxTouchRadius = 0;
    static void DeclareJson(platform::JsonFields<UserConfig>& f) {
        f.Field("minTouchRadius", &UserConfig::minTouchRadius)
            .Within(0.0f, 2000.0f, 5.0f)
            .Field("maxTouchRadius", &UserConfig::maxTouchRadius)
            .Within(0.0f, 2000.0f, 200.0f);
    }
};

struct BeastConfig {
    static void DeclareJson(platform::JsonFields<BeastConfig>&) {}
};

struct PlayerConfig {};

struct TreeConfig {
    std::string nameStr;
    int count = 0;  // 0 .. G::MAX_TREES
    static void DeclareJson(platform::JsonFields<TreeConfig>& f) {
        f.Field("nameStr", &TreeConfig::nameStr).Field("count", &TreeConfig::count).Within(0, G::MAX_TREES, 0);
    }
};

// The levels past the last layout (LevelPlan): the layouts from firstLayout on, in turn, each
// asking at least minNeed wood and one piece more than the level before, with beasts quicker by
// beastPaceRise (a fraction of their pace) each time round.
struct EndlessConfig {
    int firstLayout = 4;  // 1 .. LevelData::kMaxId
    int minNeed = 40;     // 1 .. G::MAX_NEED_WOOD
    float beastPaceRise = 0.1f;
    float maxBeastPace = 1.5f;
    static void DeclareJson(platform::JsonFields<EndlessConfig>& f) {
        f.Field("firstLayout", &EndlessConfig::firstLayout)
            .Within(1, LevelData::kMaxId, 4)
            .Field("minNeed", &EndlessConfig::minNeed)
            .Within(1, G::MAX_NEED_WOOD, 40)
            .Field("beastPaceRise", &EndlessConfig::beastPaceRise)
            .Field("maxBeastPace", &EndlessConfig::maxBeastPace);
    }
};

struct GameData {
    std::vector<LevelData> levels;
    AdsConfig adsConfig;
    UserConfig userConfig;
    std::vector<BeastConfig> beasts;
    std::vector<TreeConfig> trees;
    std::vector<CosmeticItem> shop;  // what the shop sells (Cosmetics)
    EndlessConfig endless;
    int maxRetryAdSeqId = 0;
    // Built by Init from `levels`, keyed by id; its count is the number of level layouts.
    std::map<int, LevelData> levelDict;

    static void DeclareJson(platform::JsonFields<GameData>& f) {
        f.Field("levels", &GameData::levels)
            .Field("adsConfig", &GameData::adsConfig)
            .Field("userConfig", &GameData::userConfig)
            .Field("beasts", &GameData::beasts)
            .Field("trees", &GameData::trees)
            .Field("shop", &GameData::shop)
            .Field("endless", &GameData::endless)
            .Field("maxRetryAdSeqId", &GameData::maxRetryAdSeqId);
    }

    // Gives every level an id of its own within 1 .. LevelData::kMaxId, indexes the levels by id,
    // raises maxRetryAdSeqId to the largest retry step and drops tree kinds that name no tree type;
    // each mended id and dropped kind is a line ("levels[1].id: -5 is outside 1..1000; 2 is used")
    // added to `notes` when given, else logged as a warning.
    void Init(platform::JsonNotes* notes = nullptr);
    // The entry of level number curLevel (1-based), or an empty entry beyond the list.
    LevelData GetLevelData(int curLevel) const;
    static LevelData FakeLevelData(int curLevel);

    // What the game plays with when the "game_data" resource is missing or unreadable.
    static GameData BuiltIn();
};
