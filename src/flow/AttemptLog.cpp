/*
 * Keeps one record per level start, fills it in as play events are reported, and hands the list to
 * the game report as its "attempts" part. Events go to the newest record, so LevelStarted has to
 * come first; before it they change no record. The first bite, escape or shown result fixes the
 * moment of decision, which also ends the per-frame distance sampling.
 */
#include "flow/AttemptLog.h"

#include "beasts/BeastBase.h"
#include "platform/core/Time.h"
#include "platform/engine/Program.h"
#include "platform/scene/World.h"
#include "player/PlayerControl.h"
#include "state/GameReport.h"

using namespace platform;

AXE_ENGINE_SYSTEM(AttemptLog, 50, AttemptLog);

namespace {

// The constant exists for its initializer, which registers the part during static initialization.
// The log is looked up only when the part is requested, and without one the part is an empty
// array.
const bool kReportPart = [] {
    GameReport::AddPart("attempts", []() -> JsonValue {
        AttemptLog* log = AttemptLog::Current();
        return log ? log->ReportPart() : JsonValue::array();
    });
    return true;
}();

}  // namespace

AttemptLog::AttemptLog(Engine& engine) : engine_(engine) {}

AttemptLog* AttemptLog::Current() { return Engine::HasCurrent() ? Engine::Current().GetSystem<AttemptLog>() : nullptr; }

// Points into the vector, so the next LevelStarted may invalidate it; fetch it anew for each
// event.
AttemptLog::Attempt* AttemptLog::Running() { return attempts_.empty() ? nullptr : &attempts_.back(); }

void AttemptLog::LevelStarted(int level, int layout) {
    AttemptLog* log = Current();
    if (!log) return;
    Attempt a;
    a.level = level;
    a.layout = layout;
    a.startedAt = Time::time();
    log->attempts_.push_back(a);
}

void AttemptLog::WoodThrown(int pieces) {
    AttemptLog* log = Current();
    if (Attempt* a = log ? log->Running() : nullptr) a->woodChopped += pieces;
}

void AttemptLog::Spotted() {
    AttemptLog* log = Current();
    if (Attempt* a = log ? log->Running() : nullptr) a->sightings += 1;
}

void AttemptLog::Lured() {
    AttemptLog* log = Current();
    if (Attempt* a = log ? log->Running() : nullptr) a->lured += 1;
}

void AttemptLog::Bitten() {
    AttemptLog* log = Current();
    Attempt* a = log ? log->Running() : nullptr;
    if (!a) return;
    a->bites += 1;
    // Later bites still count but leave the time alone.
    if (!a->decidedAt) a->decidedAt = Time::time();
}

void AttemptLog::Escaped() {
    AttemptLog* log = Current();
    Attempt* a = log ? log->Running() : nullptr;
    if (a && !a->decidedAt) a->decidedAt = Time::time();
}

void AttemptLog::ResultShown(bool won) {
    AttemptLog* log = Current();
    if (!log) return;
    // A repeated result cannot overturn the attempt's first one, yet it still counts towards the
    // limit below.
    if (Attempt* a = log->Running(); a && !a->won) {
        a->won = won;
        if (!a->decidedAt) a->decidedAt = Time::time();
    }
    log->resultsShown_ += 1;
    // With a limit of 3 the third result requests the quit; zero or less never does.
    int limit = CurrentAppOptions().results;
    if (limit > 0 && log->resultsShown_ >= limit) log->engine_.RequestQuit();
}

void AttemptLog::EndFrame() {
    Attempt* a = Running();
    if (!a || a->decidedAt || !World::HasCurrent()) return;
    SceneObject* player = FindWithTag("Player");
    if (!player) return;
    World::Current().FindAllComponents<BeastBase>(beasts_);
    for (BeastBase* beast : beasts_) {
        if (!beast->object().activeInHierarchy()) continue;
        float d = math::DistanceXZ(beast->object().position(), player->position());
        if (!a->closestBeast || d < *a->closestBeast) a->closestBeast = d;
    }
}

JsonValue AttemptLog::ReportPart() const {
    JsonValue list = JsonValue::array();
    for (const Attempt& a : attempts_) {
        JsonValue j = JsonValue::object();
        j["level"] = a.level;
        j["layout"] = a.layout;
        j["result"] = a.won ? JsonValue(*a.won ? "won" : "lost") : JsonValue(nullptr);
        // Started at 10 and bitten at 52.5, a lost attempt reports 42.5, however late its result
        // appears. Until then it stays null.
        j["seconds"] = a.won && a.decidedAt ? JsonValue(*a.decidedAt - a.startedAt) : JsonValue(nullptr);
        j["woodChopped"] = a.woodChopped;
        j["closestBeast"] = a.closestBeast ? JsonValue(*a.closestBeast) : JsonValue(nullptr);
        j["sightings"] = a.sightings;
        j["lured"] = a.lured;
        j["bites"] = a.bites;
        list.push_back(j);
    }
    return list;
}
