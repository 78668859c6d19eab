// What the ship and the ladder share: a build that grows stage by stage as wood comes in, and their
// part of the game report. Both keep the same named fields (upgradeCount, currnetUpgrade,
// partValue, upgradeEdge, needWood, currentWood, isOver).
#pragma once

#include "flow/GameReport.h"
#include "platform/json/Json.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace build_stages {

// Shows the next stage (stages already shown stay) and sets the count at which the one after shows:
// the whole need when that one is the last, otherwise the next multiple of partValue.
template <class T>
void Upgrade(T& t, platform::SceneObject* holder) {
    if (!holder || t.currnetUpgrade >= t.upgradeCount) return;
    holder->child(static_cast<size_t>(t.currnetUpgrade))->SetActive(true);
    t.currnetUpgrade += 1;
    t.upgradeEdge = t.currnetUpgrade == t.upgradeCount - 1 ? t.needWood : t.partValue * t.currnetUpgrade;
}

// Counts the stages (the holder's children), hides them all and shows the first.
template <class T>
void Init(T& t, platform::SceneObject* holder) {
    t.upgradeCount = holder ? static_cast<int>(holder->childCount()) : 0;
    t.currnetUpgrade = 0;
    t.partValue = t.upgradeCount > 1 ? t.needWood / (t.upgradeCount - 1) : 0;
    if (holder)
        for (platform::SceneObject* stage : holder->children()) stage->SetActive(false);
    Upgrade(t, holder);
}

// Registers the report part `key`: the first T of the running level with its need, its count and
// whether it is complete, or null.
template <class T>
bool AddReportPart(const char* key) {
    GameReport::AddPart(key, []() -> platform::JsonValue {
        T* t = platform::World::HasCurrent() ? platform::World::Current().FindComponent<T>() : nullptr;
        if (!t) return platform::JsonValue(nullptr);
        platform::JsonValue j = platform::JsonValue::object();
        j["needWood"] = t->needWood;
        j["currentWood"] = t->currentWood;
        j["complete"] = t->isOver;
        return j;
    });
    return true;
}

}  // namespace build_stages
