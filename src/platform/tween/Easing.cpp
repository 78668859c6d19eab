/*
 * Maps linear progress to eased progress and finds curves by name. The accelerating curves are
 * written out once; Out and InOut derive the other forms by mirroring, so a change to one base
 * curve changes its family. The two-sided back curve has its own formula instead.
 */
#include "platform/tween/Easing.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"

namespace platform {
namespace {

constexpr float kBack = 1.70158f;
// With this larger value the two-sided curve also dips to about -0.1; half of BackIn would reach
// just -0.05.
constexpr float kBackInOut = kBack * 1.525f;

// Plays the base curve at half size, then its mirror image. With QuadIn, t = 0.25 gives 0.125 and
// t = 0.75 gives 0.875; the halves meet at 0.5 because in(1) is 1.
float InOut(float (*in)(float), float t) { return t < 0.5f ? in(t * 2) * 0.5f : 1 - in((1 - t) * 2) * 0.5f; }
float Out(float (*in)(float), float t) { return 1 - in(1 - t); }

float QuadIn(float t) { return t * t; }
float CubicIn(float t) { return t * t * t; }
float QuartIn(float t) { return t * t * t * t; }
float SineIn(float t) { return 1 - std::cos(t * math::kPi / 2); }
float CircIn(float t) { return 1 - std::sqrt(std::max(0.0f, 1 - t * t)); }
// 2^-10 is about 0.001, not 0, so the start needs its own case.
float ExpoIn(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1)); }
float BackIn(float t) { return t * t * ((kBack + 1) * t - kBack); }

}  // namespace

float Evaluate(Ease e, float t) {
    // Pins both ends exactly and clamps progress outside the range.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return QuadIn(t);
        case Ease::OutQuad: return Out(QuadIn, t);
        case Ease::InOutQuad: return InOut(QuadIn, t);
        case Ease::InCubic: return CubicIn(t);
        case Ease::OutCubic: return Out(CubicIn, t);
        case Ease::InOutCubic: return InOut(CubicIn, t);
        case Ease::InQuart: return QuartIn(t);
        case Ease::OutQuart: return Out(QuartIn, t);
        case Ease::InOutQuart: return InOut(QuartIn, t);
        case Ease::InSine: return SineIn(t);
        case Ease::OutSine: return Out(SineIn, t);
        case Ease::InOutSine: return InOut(SineIn, t);
        case Ease::InCirc: return CircIn(t);
        case Ease::OutCirc: return Out(CircIn, t);
        case Ease::InOutCirc: return InOut(CircIn, t);
        case Ease::InExpo: return ExpoIn(t);
        case Ease::OutExpo: return Out(ExpoIn, t);
        case Ease::InOutExpo: return InOut(ExpoIn, t);
        case Ease::InBack: return BackIn(t);
        case Ease::OutBack: return Out(BackIn, t);
        case Ease::InOutBack: {
            // The in-out back curve overshoots more than two halves of the plain one.
            float s = kBackInOut;
            float u = t * 2;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
    }
    return t;
}

// Matches the exact spelling, case included, and leaves out untouched on failure. A new curve
// needs a row here and a case in Evaluate.
bool EaseFromName(std::string_view name, Ease& out) {
    static constexpr std::pair<std::string_view, Ease> kNames[] = {
        {"Linear", Ease::Linear},       {"InQuad", Ease::InQuad},       {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic},     {"OutCubic", Ease::OutCubic},
        {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},   {"OutQuart", Ease::OutQuart},
        {"InOutQuart", Ease::InOutQuart}, {"InSine", Ease::InSine},     {"OutSine", Ease::OutSine},
        {"InOutSine", Ease::InOutSine}, {"InCirc", Ease::InCirc},       {"OutCirc", Ease::OutCirc},
        {"InOutCirc", Ease::InOutCirc}, {"InExpo", Ease::InExpo},       {"OutExpo", Ease::OutExpo},
        {"InOutExpo", Ease::InOutExpo}, {"InBack", Ease::InBack},       {"OutBack", Ease::OutBack},
        {"InOutBack", Ease::InOutBack},
    };
    for (auto& [n, e] : kNames)
        if (n == name) {
            out = e;
            return true;
        }
    return false;
}

}  // namespace platform
