#include "state/GameData.h"

#include "platform/core/Log.h"
#include "state/TreeType.h"

void GameData::Init() {
    for (const LevelData& l : levels) levelDict[l.id] = l;
    for (int v : adsConfig.retryAdSeq)
        if (v > maxRetryAdSeqId) maxRetryAdSeqId = v;
    // Every tree kind needs a tree type of that name: trees and wood find their pools by it.
    std::vector<TreeConfig> kept;
    for (const TreeConfig& t : trees) {
        TreeType type;
        if (platform::EnumFromName(t.nameStr, type))
            kept.push_back(t);
        else
            platform::log::Warn("game data: tree kind '", t.nameStr, "' is not a tree type (TreeHeight, TreeMid, TreeShort); skipped");
    }
    trees = std::move(kept);
}

LevelData GameData::GetLevelData(int curLevel) const {
    if (curLevel >= 1 && static_cast<size_t>(curLevel) <= levels.size()) return levels[static_cast<size_t>(curLevel) - 1];
    return FakeLevelData(curLevel);
}

LevelData GameData::FakeLevelData(int) { return LevelData{0, 0}; }

GameData GameData::BuiltIn() {
    GameData d;
    for (int i = 1; i <= 5; ++i) d.levels.push_back(LevelData{i, 0});
    d.adsConfig.masterSwitch = 0;
    d.userConfig = UserConfig{5, 200};
    d.trees = {{"TreeHeight", 0}, {"TreeMid", 0}, {"TreeShort", 0}};
    // The starters alone: he is dressed as ever, and the shop has nothing to sell.
    d.shop = {{"hat.straw", "hat", "Straw Hat", 0, "#e0a526", "#7f1d1d"},
              {"axe.iron", "axe", "Iron Axe", 0, "#b8c2cc", "#9c6b3c"},
              {"boat.oak", "boat", "Oak Boat", 0, "#a0522d", "#deb887"}};
    return d;
}
