// The state of the game written by --report at exit: phase, level, layout, money, whether play is
// paused (the settings screen is open), the result shown, and one part per actor of the level. Actors add their part with AddPart; a part whose
// object the level does not have is written as null.
//
//   {"phase": "Play", "level": 1, "layout": 1, "money": 0, "paused": false, "result": null,
//    "player": {...} | null, "ship": {...} | null, "ladder": {...} | null, "beasts": [...]}
#pragma once

#include <functional>
#include <string>

#include "platform/json/Json.h"

class GameReport {
public:
    // A part's value, or null when its object does not exist.
    using Part = std::function<platform::JsonValue()>;
    // Registers the part written under `key` (later registrations of the same key replace it).
    static void AddPart(const std::string& key, Part part);
    // The whole report of the running game.
    static platform::JsonValue Build();
    static std::string Text();
};
