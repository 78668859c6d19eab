// The player's items (the money) and the loaded game data, for the whole run.
#pragma once

#include <set>
#include <string>

#include "state/GameData.h"
#include "state/TransformDictionary.h"

class DataCenter {
public:
    GameData gd;
    // Amount held of each item key, in the order of first insertion. The game uses "Money" only.
    ItemMap items;
    // True once Load has read (or fallen back to) the game data.
    bool hasGameData = false;

    int GetItemAmount(const std::string& itemKey) const;
    bool HasEnoughItems(const std::string& itemKey, int targetAmount = 1) const;
    // Lowers the amount when enough is held; false (nothing changes) otherwise or for a negative amount.
    bool UseItem(const std::string& itemKey, int amount = 1);
    // Adds to the amount; the sum stops at the limits of a 32-bit integer instead of wrapping.
    void AddItem(const std::string& itemKey, int amount = 1);

    bool HasEnoughMoney(int amount) const;
    int GetMoney() const;
    void AddMoney(int amount);
    void UseMoney(int amount);

    // Writes the items as the "data_center" text and flushes the preference store.
    void Save();
    // Reads the game data (a built-in default when the resource is missing or unreadable) and the
    // saved items.
    void Load();
    // Reads the game data alone. Data that would make a level that can never end (no tree kinds)
    // is an error naming the file, and the built-in part stands in for it. What the read mends (a
    // key given twice, a number outside its range, a level's id) is a warning each, once a run.
    void LoadGameData();
    // Reads the saved items alone: sound entries only; a bad saved amount never replaces a good one
    // in memory. When some cannot be used, the preference file is copied aside first (logged once
    // for each saved text).
    void LoadItems();

private:
    int* Find(const std::string& key);
    std::string unsoundText_;  // the last saved text whose problems were logged
    std::set<std::string> saidNotes_;  // what game data reads have mended, as logged
};
