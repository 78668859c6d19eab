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
    // leaves the data folder, or does not fit the record.
    template <class T>
    std::optional<T> ReadObject(const std::string& filename) {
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
        // A key given twice keeps its last value, as the parse does; each is said once a read.
        for (const std::string& key : platform::JsonDuplicateKeys(text.str()))
            platform::log::Warn(file->string(), ": the key '", key, "' is given more than once; the last one is used");
        platform::Result r = platform::JsonRead(text.str(), record);
        if (!r) {
            platform::log::Error(file->string(), ": ", r.error);
            return std::nullopt;
        }
        return record;
    }

private:
    DataManager() = default;
};
