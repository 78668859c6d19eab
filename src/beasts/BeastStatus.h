// What a beast's animation was last asked to show.
#pragma once

#include "platform/scene/Fields.h"

enum class BeastStatus : int { Idle = 0, Walk = 1, Attack = 2, Eat = 3, Die = 4, Roar = 5, InTrap = 6 };

template <>
struct platform::EnumInfo<BeastStatus> {
    static constexpr EnumEntry entries[] = {{"Idle", 0}, {"Walk", 1},   {"Attack", 2}, {"Eat", 3},
                                            {"Die", 4},  {"Roar", 5}, {"InTrap", 6}};
};
