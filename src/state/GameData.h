// The records of the "game_data" resource: levels, advertising and touch settings, beast entries and
// the tree kinds of the game.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "state/Cosmetics.h"

struct LevelData {
    int id = 0;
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

struct UserConfig {
    float minTouchRadius = 0;
    float maxTouchRadius = 0;
    static void DeclareJson(platform::JsonFields<UserConfig>& f) {
        f.Field("minTouchRadius", &UserConfig::minTouchRadius).Field("maxTouchRadius", &UserConfig::maxTouchRadius);
    }
};

struct BeastConfig {
    static void DeclareJson(platform::JsonFields<BeastConfig>&) {}
};

struct PlayerConfig {};

struct TreeConfig {
    std::string nameStr;
    int count = 0;
    static void DeclareJson(platform::JsonFields<TreeConfig>& f) { f.Field("nameStr", &TreeConfig::nameStr).Field("count", &TreeConfig::count); }
};

// The levels past the last layout (LevelPlan): the layouts from firstLayout on, in turn, each
// asking at least minNeed wood and one piece more than the level before, with beasts quicker by
// beastPaceRise (a fraction of their pace) each time round.
struct EndlessConfig {
    int firstLayout = 4;
    int minNeed = 40;
    float beastPaceRise = 0.1f;
    float maxBeastPace = 1.5f;
    static void DeclareJson(platform::JsonFields<EndlessConfig>& f) {
        f.Field("firstLayout", &EndlessConfig::firstLayout)
            .Field("minNeed", &EndlessConfig::minNeed)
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

    // Indexes the levels by id, raises maxRetryAdSeqId to the largest retry step and drops tree kinds
    // that name no tree type (with a log line).
    void Init();
    // The entry of level number curLevel (1-based), or an empty entry beyond the list.
    LevelData GetLevelData(int curLevel) const;
    static LevelData FakeLevelData(int curLevel);

    // What the game plays with when the "game_data" resource is missing or unreadable.
    static GameData BuiltIn();
};
