// What shows over the lumberjack's head about his wood: the need display ("collected/needed", popped
// in and shrunk away a second after the last change, dark on its second background once the need is
// nearly met) and the floating counts ("+3" as pieces arrive, "-5" as they are handed over) that
// rise and fade. The count labels are made a few at the start and reused once they have flown.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/ui/Sprite.h"

class PlayerControl;
class NumberText;

class WoodCounts {
public:
    // The last counts shown, oldest first, as their labels read (at most kCountsKept).
    static constexpr size_t kCountsKept = 16;

    explicit WoodCounts(PlayerControl& owner) : p_(owner) {}

    // The labels made at the start, hidden.
    void MakeLabels();
    // Shows the need display with the current counts (popping it in when hidden).
    void ShowNeed();
    // The badge counts toward another build from now on (PlayerControl::badgeCounted, badgeNeed):
    // its look starts again from the plain one, and it shows the new count.
    void SetGoal(int counted, int need);
    void HideNeed();
    // Hides the need display a while after it was last shown.
    void FrameStep(float dt);
    // Floats `count` over him ("+n" or "-n"); nothing for 0.
    void Float(int count);
    std::vector<std::string> Shown() const;

private:
    // The badge's text (and its look when the build is nearly full) for the count as it stands.
    void WriteCount();

    static constexpr int kLabelsMadeAtStart = 4;
    NumberText* MakeLabel();

    PlayerControl& p_;
    std::vector<platform::Ref<NumberText>> labels_;
    // The badge's plain look, before the need was nearly met.
    platform::Color plainColor_ = platform::Color::White();
    std::shared_ptr<platform::ui::Sprite> plainSprite_;
    bool plainKept_ = false;
    std::array<std::string, kCountsKept> shown_;
    size_t countsShown_ = 0;
};
