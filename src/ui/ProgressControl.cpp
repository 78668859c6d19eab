/*
 * Shows a count against a total as a fill and a text. InitProgress sets the total and empties the
 * bar; UpdateProgress then stores each new count and starts a routine that eases the fill towards
 * it. The routine and its callers share curProgress and totalValue.
 */
#include "ui/ProgressControl.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/scene/ComponentRegistry.h"

using namespace platform;

AXE_COMPONENT(ProgressControl);

void ProgressControl::Declare(Fields<ProgressControl>& f) {
    f.Field("progressImg", &ProgressControl::progressImg)
        .Field("progressText", &ProgressControl::progressText)
        .Field("labelText", &ProgressControl::labelText)
        .Field("curProgress", &ProgressControl::curProgress)
        .Field("totalValue", &ProgressControl::totalValue)
        .Method("Show", &ProgressControl::Show)
        .Method("Hide", &ProgressControl::Hide);
}

namespace {
std::string ValueText(float v) {
    // Whole-number values print without decimals.
    if (std::floor(v) == v && std::abs(v) < 1e9f) return std::to_string(static_cast<long long>(v));
    // Six decimals are printed and the padding cut: 2.5 becomes "2.500000", then "2.5".
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // A whole value of 1e9 or more also comes this way; its zeros go as far as the point, which
    // must then go too.
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

void ProgressControl::OnCreate() { Hide(); }

void ProgressControl::Show() { object().SetActive(true); }
void ProgressControl::Hide() { object().SetActive(false); }

void ProgressControl::InitProgress(int total) {
    // An ease toward the last build's count must not land on the new one.
    StopAllRoutines();
    curProgress = 0;
    totalValue = total;
    if (progressImg) progressImg->SetFillAmount(0);
    if (progressText) progressText->SetText("0/" + std::to_string(total));
}

void ProgressControl::SetLabel(const std::string& label) {
    if (labelText) labelText->SetText(label);
}

void ProgressControl::UpdateProgress(int value) {
    curProgress = static_cast<float>(value);
    // On a hidden bar only the count is stored: Show does not redraw, so fill and text wait for
    // the next update.
    if (object().activeInHierarchy()) StartRoutine(ShowProgress());
}

Routine ProgressControl::ShowProgress() {
    float timer = 0;
    const float duration = 0.3f;
    // A total of 0 would divide by zero: the bar then shows full.
    float target = totalValue != 0 ? curProgress / static_cast<float>(totalValue) : 1.0f;
    // Easing from the fill on the image keeps the bar from jumping when the routine starts.
    float start = progressImg ? progressImg->fillAmount() : 0;
    for (;;) {
        // Setting the exact target here replaces the last eased value, whose timer / duration may
        // have passed 1.
        if (timer >= duration) {
            if (progressImg) progressImg->SetFillAmount(target);
            if (progressText) progressText->SetText(ValueText(curProgress) + "/" + std::to_string(totalValue));
            co_return;
        }
        timer += Time::unscaledDelta();
        if (timer > 0 && progressImg) progressImg->SetFillAmount(start + (timer / duration) * (target - start));
        co_await EndOfFrame();
    }
}
