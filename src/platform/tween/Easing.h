// Easing curves: pure functions from progress t in [0, 1] to eased progress (0 at 0, 1 at 1).
#pragma once

#include <string_view>

namespace platform {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InSine, OutSine, InOutSine,
    InCirc, OutCirc, InOutCirc,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
};

// The curve tweens use when none is set.
constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);
// "OutQuad" and the like; false when the name is unknown.
bool EaseFromName(std::string_view name, Ease& out);

}  // namespace platform
