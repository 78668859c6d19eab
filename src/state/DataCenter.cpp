#include "state/DataCenter.h"

#include <algorithm>
#include <limits>

#include "platform/prefs/PrefStore.h"
#include "platform/scene/Resources.h"
#include "state/DataManager.h"
#include "state/G.h"

using namespace platform;

DataCenter& G::dc() {
    static DataCenter center;
    return center;
}

int* DataCenter::Find(const std::string& key) {
    for (auto& [k, v] : items)
        if (k == key) return &v;
    return nullptr;
}

int DataCenter::GetItemAmount(const std::string& itemKey) const {
    for (const auto& [k, v] : items)
        if (k == itemKey) return v;
    return 0;
}

bool DataCenter::HasEnoughItems(const std::string& itemKey, int targetAmount) const { return GetItemAmount(itemKey) >= targetAmount; }

bool DataCenter::UseItem(const std::string& itemKey, int amount) {
    if (amount < 0) return false;  // using a negative amount would add
    if (GetItemAmount(itemKey) < amount) return false;
    if (amount == 0) return true;
    *Find(itemKey) -= amount;
    return true;
}

void DataCenter::AddItem(const std::string& itemKey, int amount) {
    int64_t sum = static_cast<int64_t>(GetItemAmount(itemKey)) + amount;
    sum = std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (int* v = Find(itemKey))
        *v = static_cast<int>(sum);
    else
        items.emplace_back(itemKey, static_cast<int>(sum));
}

bool DataCenter::HasEnoughMoney(int amount) const { return HasEnoughItems(G::MONEY, amount); }
int DataCenter::GetMoney() const { return GetItemAmount(G::MONEY); }
void DataCenter::AddMoney(int amount) { AddItem(G::MONEY, amount); }
void DataCenter::UseMoney(int amount) { UseItem(G::MONEY, amount); }

void DataCenter::Save() {
    Prefs::SetString(G::DATA_CENTER, TransformDictionary(items).ToJson());
    Prefs::Flush();
}

void DataCenter::Load() {
    LoadGameData();
    LoadItems();
}

void DataCenter::LoadGameData() {
    JsonNotes notes;
    if (auto data = DataManager::GetInstance().ReadObject<GameData>("game_data", &notes)) {
        gd = std::move(*data);
        auto file = Resources::Resolve("game_data", ".json");
        JsonNotes mended;
        gd.Init(&mended);
        for (const std::string& m : mended) notes.push_back((file ? file->string() : std::string("game data")) + ": " + m);
        if (gd.trees.empty()) {
            log::Error("game data ", file ? file->string() : std::string("game_data"),
                       " has no tree kinds, so no tree would grow and no level could be won; "
                       "playing with the built-in tree kinds");
            gd.trees = GameData::BuiltIn().trees;
        }
    } else {
        log::Warn("game data could not be read; playing with the built-in levels and tree kinds");
        gd = GameData::BuiltIn();
        gd.Init();
    }
    // Every scene load reads the data again and finds the same: each mend is said once a run.
    for (const std::string& note : notes)
        if (saidNotes_.insert(note).second) log::Warn(note);
    hasGameData = true;
}

void DataCenter::LoadItems() {
    std::string text = Prefs::GetString(G::DATA_CENTER, "");
    if (text.empty()) return;
    TransformDictionary saved;
    std::vector<std::string> problems;
    bool readable = TransformDictionary::FromJson(text, saved, problems);
    if (!problems.empty() && text != unsoundText_) {
        unsoundText_ = text;
        // What cannot be used is replaced at the next save: the file as it was goes aside first.
        auto copy = Prefs::Store().KeepCopy();
        for (const auto& p : problems) log::Warn("saved items: ", p);
        if (copy) log::Warn("saved items: the preference file is copied aside as ", copy->filename().string());
    }
    if (!readable) return;  // keep what is in memory
    ItemMap fresh = saved.ToDictionary();
    if (!problems.empty()) {
        // Some entries were unsound: an amount held in memory is kept for every key the saved text
        // does not soundly give, rather than lost or replaced by a bad value.
        for (const auto& item : items)
            if (std::none_of(fresh.begin(), fresh.end(), [&](const auto& p) { return p.first == item.first; }))
                fresh.push_back(item);
    }
    items = std::move(fresh);
}
