/*
 * Drives two displays from the player's counters: a badge that reads pieces against a need, and
 * counts that float up from reused labels. ShowNeed pops the badge in and restarts showTimer;
 * FrameStep runs that timer out and hands over to HideNeed. MakeLabels comes first, since it
 * stores the plain look that SetGoal puts back and fills the list that Float draws from.
 */
#include "player/WoodCounts.h"

#include <algorithm>

#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "platform/tween/TweenRunner.h"
#include "player/NumberText.h"
#include "player/PlayerControl.h"

using namespace platform;

void WoodCounts::MakeLabels() {
    // The badge must still be plain here: once WriteCount has darkened it, the dark look would be
    // stored as the plain one.
    plainKept_ = p_.needWoodText && p_.bgImg;
    if (plainKept_) {
        plainColor_ = p_.needWoodText->color;
        plainSprite_ = p_.bgImg->sprite;
    }
    labels_.clear();
    countsShown_ = 0;
    for (int i = 0; i < kLabelsMadeAtStart; ++i)
        if (NumberText* l = MakeLabel()) l->object().SetActive(false);
}

void WoodCounts::ShowNeed() {
    p_.showTimer = 0;
    SceneObject* canvas = p_.needWoodCanvas.get();
    if (!canvas) return;
    if (!p_.isShowNeedWoodCanvas) {
        // A shrink left running would work against the pop-in, so it is ended before the scale
        // starts from 0.
        tween::Complete(canvas);
        canvas->SetLocalScale(Vec3(0));
        tween::Scale(canvas, Vec3(1), 0.3f).SetEase(Ease::OutCirc);
    }
    p_.isShowNeedWoodCanvas = true;
    canvas->SetActive(true);
    WriteCount();
}

void WoodCounts::WriteCount() {
    const int need = p_.badgeNeed > 0 ? p_.badgeNeed : p_.needWood;
    // With badgeNeed 20, badgeCounted 10 and woodCount 27 the badge reads 17/20; the clamp holds
    // it between 0 and 20.
    const int have = p_.badgeNeed > 0 ? std::clamp(p_.woodCount - p_.badgeCounted, 0, need) : p_.woodCount;
    // With a need of 15 the limit is 13.5, so 13 leaves the look alone and 14 darkens it.
    if (static_cast<float>(need) * 0.9f < static_cast<float>(have)) {
        if (p_.needWoodText) p_.needWoodText->color = Color::Black();
        if (p_.bgImg) p_.bgImg->SetSprite(p_.change);
    }
    if (p_.needWoodText) p_.needWoodText->SetText(std::to_string(have) + "/" + std::to_string(need));
}

void WoodCounts::SetGoal(int counted, int need) {
    p_.badgeCounted = counted;
    p_.badgeNeed = need;
    if (plainKept_) {
        p_.needWoodText->color = plainColor_;
        p_.bgImg->SetSprite(plainSprite_);
    }
    // Shown or not, the badge reads the new total: it never comes back with the old one.
    if (p_.isShowNeedWoodCanvas)
        ShowNeed();
    else
        WriteCount();
}

void WoodCounts::HideNeed() {
    SceneObject* canvas = p_.needWoodCanvas.get();
    if (!canvas) return;
    tween::Complete(canvas);
    // A tween whose object has gone ends without its callback, so the display is there whenever
    // this runs (a plain pointer keeps the callback within the tween, without a heap block).
    tween::Scale(canvas, Vec3(0), 0.2f).OnComplete([canvas] { canvas->SetActive(false); });
}

void WoodCounts::FrameStep(float dt) {
    if (!p_.isShowNeedWoodCanvas) return;
    p_.showTimer += dt;
    if (p_.showTimer > p_.showDuration) {
        p_.showTimer = 0;
        // Cleared before the shrink ends, so a ShowNeed in the meantime pops the badge in again.
        p_.isShowNeedWoodCanvas = false;
        HideNeed();
    }
}

NumberText* WoodCounts::MakeLabel() {
    auto tpl = Resources::Load<Template>("NumCanvas");
    SceneObject* o = tpl && p_.numbers ? tpl->Instantiate(p_.numbers.get()) : nullptr;
    NumberText* text = o ? o->GetComponent<NumberText>() : nullptr;
    if (text) labels_.emplace_back(text);
    return text;
}

void WoodCounts::Float(int count) {
    if (count == 0) return;
    NumberText* text = nullptr;
    for (const Ref<NumberText>& l : labels_)
        if (l && !l->object().activeSelf()) {
            text = l.get();
            break;
        }
    if (text) {
        text->Rewind();
        text->object().SetActive(true);
    } else {
        text = MakeLabel();
    }
    if (!text) return;
    text->SetText(count > 0 ? "+" + std::to_string(count) : std::to_string(count));
    // A ring: the 18th count goes to slot 17 % 16 = 1, over the 2nd. Shown then starts at index 2,
    // the oldest left.
    if (text->numtext) shown_[countsShown_++ % kCountsKept] = text->numtext->text;
    text->Fly();
}

std::vector<std::string> WoodCounts::Shown() const {
    std::vector<std::string> out;
    for (size_t i = countsShown_ > kCountsKept ? countsShown_ - kCountsKept : 0; i < countsShown_; ++i)
        out.push_back(shown_[i % kCountsKept]);
    return out;
}
