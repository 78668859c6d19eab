#include "state/GameData.h"

#include <algorithm>
#include <set>

#include "platform/core/Log.h"
#include "state/TreeType.h"

void GameData::Init(platform::JsonNotes* out) {
    platform::JsonNotes notes;
    // The levels' ids count the layouts: an id outside the range, or one an earlier level has, would
    // leave a layout out of the count (never played) or count one past the list.
    const platform::NumberLimits range{1, LevelData::kMaxId, 1};
    std::set<int> listed;  // the ids in range that the list gives
    for (const LevelData& l : levels)
        if (range.Holds(l.id)) listed.insert(l.id);
    std::map<int, size_t> holder;  // id -> the place in `levels` of the level that has it
    for (size_t i = 0; i < levels.size(); ++i) {
        LevelData& l = levels[i];
        const auto earlier = holder.find(l.id);
        if (!range.Holds(l.id) || earlier != holder.end()) {
            // The first id that no level has or is given, from the level's place in the list on
            // (then from 1), so that no later level loses its own to it.
            const int start = static_cast<int>(std::min<size_t>(i + 1, LevelData::kMaxId));
            int free = 0;
            for (int k = 0; k < LevelData::kMaxId && free == 0; ++k)
                if (const int id = (start - 1 + k) % LevelData::kMaxId + 1; !holder.count(id) && !listed.count(id)) free = id;
            const std::string at = "levels[" + std::to_string(i) + "].id: ";
            if (free == 0) {
                notes.push_back(platform::log::Concat(at, l.id, " cannot be mended: every id up to ", LevelData::kMaxId,
                                                      " is another level's; the level is not counted"));
                continue;
            }
            if (!range.Holds(l.id))
                notes.push_back(at + platform::NumberLimits{range.lo, range.hi, static_cast<double>(free)}.Note(l.id));
            else
                notes.push_back(platform::log::Concat(at, l.id, " is the id of levels[", earlier->second, "] too; ", free, " is used"));
            l.id = free;
        }
        holder[l.id] = i;
        levelDict[l.id] = l;
    }
    for (int v : adsConfig.retryAdSeq)
        if (v > maxRetryAdSeqId) maxRetryAdSeqId = v;
    // Every tree kind needs a tree type of that name: trees and wood find their pools by it.
    std::vector<TreeConfig> kept;
    for (const TreeConfig& t : trees) {
        TreeType type;
        if (platform::EnumFromName(t.nameStr, type))
            kept.push_back(t);
        else
            notes.push_back("tree kind '" + t.nameStr + "' is not a tree type (TreeHeight, TreeMid, TreeShort); skipped");
    }
    trees = std::move(kept);
    if (out)
        out->insert(out->end(), notes.begin(), notes.end());
    else
        for (const std::string& note : notes) platform::log::Warn("game data: ", note);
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
