/*
 * Builds a JSON snapshot of the game from the controller, the money store, the audio manager and
 * the HUD. The values read here go in first, then the registered parts are called and write theirs
 * into the same object. A static initializer hands Text to the program as its report writer, so
 * the report needs no call from the game's own flow.
 */
#include "flow/GameReport.h"

#include <map>

#include "flow/DataCenter.h"
#include "flow/G.h"
#include "flow/GameManager.h"
#include "platform/engine/Program.h"
#include "ui/AudioManager.h"
#include "ui/PlayUI.h"
#include "ui/ResultUI.h"

using namespace platform;

namespace {

// A function-local static is created on first use, so AddPart may be called from other files'
// static initializers, whatever order those run in.
std::vector<std::pair<std::string, GameReport::Part>>& Parts() {
    static std::vector<std::pair<std::string, GameReport::Part>> parts;
    return parts;
}

// The constant exists for its initializer, which installs the writer during static initialization.
const bool kInstalled = [] {
    SetReportWriter([] { return GameReport::Text(); });
    return true;
}();

}  // namespace

void GameReport::AddPart(const std::string& key, Part part) {
    for (auto& [k, p] : Parts())
        if (k == key) {
            // Replacing in place keeps the key's position in the calling order.
            p = std::move(part);
            return;
        }
    Parts().emplace_back(key, std::move(part));
}

JsonValue GameReport::Build() {
    JsonValue r = JsonValue::object();
    GameManager* gm = GameManager::instance.get();
    r["phase"] = gm ? EnumName(gm->gp) : std::string("Prepare");
    r["level"] = gm ? gm->curLevel : 0;
    r["layout"] = gm ? gm->datalevel : 0;
    r["money"] = G::dc().GetMoney();
    r["paused"] = gm ? gm->IsPaused() : false;
    r["music"] = AudioManager::instance && AudioManager::instance->BgmPlaying();
    // A negative shown means that no result is up; 1 is a win and other values from 0 a loss.
    if (gm && gm->resultUI && gm->resultUI->shown >= 0)
        r["result"] = gm->resultUI->shown == 1 ? "won" : "lost";
    else
        r["result"] = nullptr;
    // These keys are set before the parts run, so an actor that registered no part still appears,
    // as null or as an empty list. Done after the loop below, this would wipe what the parts
    // wrote.
    for (const char* key : {"player", "ship", "ladder"}) r[key] = nullptr;
    r["beasts"] = JsonValue::array();
    // Beyond the parts above: what the HUD shows and the joystick's state.
    if (gm && gm->playUI) {
        JsonValue hud = JsonValue::object();
        hud["level"] = gm->playUI->levelText ? gm->playUI->levelText->text : "";
        hud["money"] = gm->playUI->coinText ? gm->playUI->coinText->text : "";
        // The "Build the ship" bar while it shows: its fill (0 to 1) and its count.
        ProgressControl* bar = gm->playUI->progress.get();
        if (bar && bar->object().activeInHierarchy()) {
            JsonValue p = JsonValue::object();
            p["fill"] = bar->progressImg ? bar->progressImg->fillAmount() : 0.0f;
            p["text"] = bar->progressText ? bar->progressText->text : "";
            hud["progress"] = p;
        } else {
            hud["progress"] = nullptr;
        }
        r["hud"] = hud;
    } else {
        r["hud"] = nullptr;
    }
    if (gm) {
        JsonValue j = JsonValue::object();
        j["value"] = gm->GetRockerValue();
        j["direction"] = JsonValue::array({gm->GetRockerDirection().x, gm->GetRockerDirection().y});
        j["steering"] = gm->IsSteering();
        r["joystick"] = j;
    } else {
        r["joystick"] = nullptr;
    }
    // A part runs on each Build and overwrites an earlier value under its key.
    for (auto& [k, part] : Parts()) r[k] = part();
    return r;
}

std::string GameReport::Text() { return Build().dump(2); }
