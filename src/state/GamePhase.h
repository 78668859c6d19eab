// The phases of a level.
#pragma once

#include <cstdint>

#include "platform/scene/Fields.h"

enum class GamePhase : int32_t {
    Prepare = 0,   // level loaded, camera close up, waiting for the start sequence
    Start = 1,     // start sequence done; the first press begins play
    Play = 2,      // the joystick drives the lumberjack
    GameOver = 3,  // the escape has begun; input is no longer read
    DoNothing = 4,
};

template <>
struct platform::EnumInfo<GamePhase> {
    static constexpr EnumEntry entries[] = {{"Prepare", 0}, {"Start", 1}, {"Play", 2}, {"GameOver", 3}, {"DoNothing", 4}};
};
