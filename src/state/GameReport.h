// The state of the game written by --report at exit: phase, level, layout, money, whether play is
// paused (the settings screen is open), whether the music plays, the result shown, one part per actor
// of the level, the HUD, the stick and the attempts played. Each floor adds its own parts with AddPart
// (the controller the phase, the level and the HUD, the world its actors); the members keep one fixed
// order, and a part whose object the level does not have is written as null.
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
