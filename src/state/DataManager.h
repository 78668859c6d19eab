// Turns text resources into typed records.
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/scene/Resources.h"

class DataManager {
public:
    static DataManager& GetInstance() {
        static DataManager m;
        return m;
    }

    // Reads the JSON text resource at `filename` ("game_data" is data/game_data.json) into a new
    // record. Nothing (after a log line naming the file and the fault) when the file is missing,
    // leaves the data folder, or does not fit the record. What the read mended (a key given twice,
    // a number outside its member's range) is one line each naming the file and the key: added to
    // `notes` when given, else logged as warnings.
    template <class T>
    std::optional<T> ReadObject(const std::string& filename, platform::JsonNotes* notes = nullptr) {
        auto file = platform::Resources::Resolve(filename, ".json");
        if (!file) return std::nullopt;
        std::ifstream in(*file);
        if (!in) {
            platform::log::Error("cannot read '", file->string(), "'");
            return std::nullopt;
        }
        std::stringstream text;
        text << in.rdbuf();
        T record{};
        platform::JsonNotes found;
        // A key given twice keeps its last value, as the parse does.
        for (const std::string& key : platform::JsonDuplicateKeys(text.str()))
            found.push_back("the key '" + key + "' is given more than once; the last one is used");
        platform::Result r = platform::JsonRead(text.str(), record, &found);
        if (!r) {
            platform::log::Error(file->string(), ": ", r.error);
            return std::nullopt;
        }
        for (std::string& note : found) {
            note = file->string() + ": " + note;
            if (!notes) platform::log::Warn(note);
        }
        if (notes) notes->insert(notes->end(), found.begin(), found.end());
        return record;
    }

private:
    DataManager() = default;
};
