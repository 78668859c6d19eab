// What every level attempt of a run came to: the level, the result, the game seconds from the level's
// load to the moment the result was decided (the escape or the fatal bite), the wood pieces the trees
// threw, the closest a beast came to the lumberjack, the times a beast spotted him, how many of
// those beasts he then led into a net, and the bites he took. It lives as long as the engine, across
// scene loads, and writes the report's "attempts" list:
//
//   "attempts": [{"level": 3, "layout": 3, "result": "won", "seconds": 71.4, "woodChopped": 24,
//                 "closestBeast": 4.2, "sightings": 1, "lured": 1, "bites": 0}]
//
// "result" and "seconds" are null while the attempt is undecided, "closestBeast" when the level has no
// beast. With --results N the run ends once N result screens have shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/json/Json.h"

class BeastBase;

class AttemptLog : public platform::EngineSystem {
public:
    struct Attempt {
        int level = 0;
        int layout = 0;
        double startedAt = 0;                // game time of the level's load
        std::optional<double> decidedAt;     // the escape, or the bite that killed him
        std::optional<bool> won;             // the result the result screen showed
        int woodChopped = 0;
        std::optional<float> closestBeast;   // metres in the ground plane, before the result was decided
        int sightings = 0;                   // times a beast spotted him (each alert it began)
        int lured = 0;                       // beasts a net caught while alerted by him or chasing him
        int bites = 0;
    };

    explicit AttemptLog(platform::Engine& engine);

    // The log of the running engine, or nullptr (engines made without the game's systems).
    static AttemptLog* Current();

    // Hooks of the game: each does nothing when there is no log or no attempt running.
    static void LevelStarted(int level, int layout);
    static void WoodThrown(int pieces);
    static void Spotted();
    static void Lured();
    static void Bitten();
    static void Escaped();
    static void ResultShown(bool won);

    const std::vector<Attempt>& attempts() const { return attempts_; }
    platform::JsonValue ReportPart() const;

    // Measures the closest beast of the frame.
    void EndFrame() override;

private:
    Attempt* Running();

    platform::Engine& engine_;
    std::vector<Attempt> attempts_;
    int resultsShown_ = 0;
    std::vector<BeastBase*> beasts_;  // EndFrame's list, kept from frame to frame
};
