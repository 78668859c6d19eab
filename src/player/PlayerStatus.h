/*
 * Fixes the four player states to the integers 0 to 3 and pairs each with its name.
 */
#pragma once

#include <cstdint>

#include "platform/scene/Fields.h"

enum class PlayerStatus : int32_t { Idle = 0, Walk = 1, Run = 2, Climb = 3 };

template <>
struct platform::EnumInfo<PlayerStatus> {
    static constexpr EnumEntry entries[] = {{"Idle", 0}, {"Walk", 1}, {"Run", 2}, {"Climb", 3}};
};
