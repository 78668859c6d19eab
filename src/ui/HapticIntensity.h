/*
 * Defines the three vibration strengths and the names they are listed under.
 */
#pragma once

#include <cstdint>

#include "platform/scene/Fields.h"

/* Haptics::LevelOf casts 0 to 2 straight to this type, so the values must stay in step with it. */
enum class HapticIntensity : int32_t { Light = 0, Medium = 1, Heavy = 2 };

template <>
struct platform::EnumInfo<HapticIntensity> {
    static constexpr EnumEntry entries[] = {{"Light", 0}, {"Medium", 1}, {"Heavy", 2}};
};
