// The kinds of tree. Their member names are also the tree kind names of the game data and of the
// pools ("TreePool_TreeMid", "WoodPool_TreeMidWood").
#pragma once

#include <cstdint>

#include "platform/scene/Fields.h"

enum class TreeType : int32_t { TreeHeight = 0, TreeMid = 1, TreeShort = 2 };

template <>
struct platform::EnumInfo<TreeType> {
    static constexpr EnumEntry entries[] = {{"TreeHeight", 0}, {"TreeMid", 1}, {"TreeShort", 2}};
};
