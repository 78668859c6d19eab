// Short vibrations through the view that shows the game, honouring the player's "Haptics" switch.
#pragma once

#include "ui/HapticIntensity.h"

class Haptics {
public:
    // Light below 0.33, medium up to 0.66, heavy from there (by the absolute value).
    static void Feedback(float intensity = 0.5f);
    static void Feedback(HapticIntensity hapticIntensity);
    // The level an intensity maps to.
    static HapticIntensity LevelOf(float intensity);

    // The view's constants, fetched on the first vibration that passes the switch.
    static inline bool androidInited = false;
    static inline int HapticFeedbackLight = 0;
    static inline int HapticFeedbackMedium = 0;
    static inline int HapticFeedbackHeavy = 0;

private:
    static void SetVibratorAndroid(HapticIntensity intensityLevel);
    static void InitVibratorAndroid();
};
