/*
 * Turns an intensity into one of three levels, and the level into a constant that the host view
 * performs. Both Feedback overloads end in the one that reads the player's switch, so with it off
 * the call returns before any constant is fetched.
 */
#include "ui/Haptics.h"

#include <algorithm>
#include <cmath>

#include "platform/haptics/HostView.h"
#include "platform/prefs/PrefStore.h"
#include "state/G.h"

HapticIntensity Haptics::LevelOf(float intensity) {
    // A value that is not a number vibrates lightly instead of converting undefined behaviour.
    float a = std::abs(intensity);
    if (!std::isfinite(a)) return std::isinf(a) ? HapticIntensity::Heavy : HapticIntensity::Light;
    // Each level spans 0.33: 0.5 / 0.33 is about 1.5 and truncates to 1, Medium, while 1.0 gives
    // 3, capped at 2, Heavy.
    int level = std::min(2, static_cast<int>(a / 0.33f));
    return static_cast<HapticIntensity>(level);
}

void Haptics::Feedback(float intensity) { Feedback(LevelOf(intensity)); }

void Haptics::Feedback(HapticIntensity hapticIntensity) {
    if (platform::Prefs::GetInt(G::HAPTICS, 1) == 0) return;
    SetVibratorAndroid(hapticIntensity);
}

void Haptics::SetVibratorAndroid(HapticIntensity intensityLevel) {
    if (!androidInited) InitVibratorAndroid();
    int constant = intensityLevel == HapticIntensity::Light    ? HapticFeedbackLight
                   : intensityLevel == HapticIntensity::Medium ? HapticFeedbackMedium
                                                               : HapticFeedbackHeavy;
    platform::HostView::Current().performHapticFeedback(constant);
}

void Haptics::InitVibratorAndroid() {
    androidInited = true;
    HapticFeedbackLight = platform::HapticFeedbackConstants::LONG_PRESS;
    HapticFeedbackMedium = platform::HapticFeedbackConstants::VIRTUAL_KEY;
    HapticFeedbackHeavy = platform::HapticFeedbackConstants::KEYBOARD_TAP;
}
