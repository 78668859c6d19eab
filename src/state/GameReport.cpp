#include "state/GameReport.h"

#include <utility>
#include <vector>

#include "platform/engine/Program.h"
#include "state/DataCenter.h"
#include "state/G.h"

using namespace platform;

namespace {

std::vector<std::pair<std::string, GameReport::Part>>& Parts() {
    static std::vector<std::pair<std::string, GameReport::Part>> parts;
    return parts;
}

// The report's members in the order they are written (null until their part fills them in); parts
// under other keys follow in the order they were added.
constexpr const char* kOrder[] = {"phase", "level",  "layout", "money", "paused", "music",    "result",
                                  "player", "ship", "ladder", "beasts", "hud",   "joystick", "attempts"};

const bool kInstalled = [] {
    SetReportWriter([] { return GameReport::Text(); });
    GameReport::AddPart("money", [] { return JsonValue(G::dc().GetMoney()); });
    return true;
}();

}  // namespace

void GameReport::AddPart(const std::string& key, Part part) {
    for (auto& [k, p] : Parts())
        if (k == key) {
            p = std::move(part);
            return;
        }
    Parts().emplace_back(key, std::move(part));
}

JsonValue GameReport::Build() {
    JsonValue r = JsonValue::object();
    for (const char* key : kOrder) r[key] = nullptr;
    for (auto& [k, part] : Parts()) r[k] = part();
    return r;
}

std::string GameReport::Text() { return Build().dump(2); }
