#include "platform/ui/UIRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Screen.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace platform::ui {

void UIRect::Declare(Fields<UIRect>& f) {
    f.Field("anchorMin", &UIRect::anchorMin)
        .Field("anchorMax", &UIRect::anchorMax)
        .Field("pivot", &UIRect::pivot)
        .Field("sizeDelta", &UIRect::sizeDelta)
        .Field("anchoredPosition", &UIRect::anchoredPosition)
        .Field("keepClear", &UIRect::keepClear)
        .Field("safeArea", &UIRect::safeArea)
        .Field("fitBox", &UIRect::fitBox)
        .Field("landscape", &UIRect::landscape);
}

bool UIPlacement::any() const {
    for (const Vec2* v : {&anchorMin, &anchorMax, &pivot, &sizeDelta, &anchoredPosition, &fitBox})
        if (!std::isnan(v->x)) return true;
    return false;
}

void UIRect::Orient() {
    const bool turned = Screen::width() > Screen::height() && landscape.any();
    if (turned == turned_) return;
    Vec2* own[] = {&anchorMin, &anchorMax, &pivot, &sizeDelta, &anchoredPosition, &fitBox};
    Vec2* aside[] = {&aside_.anchorMin, &aside_.anchorMax, &aside_.pivot, &aside_.sizeDelta, &aside_.anchoredPosition,
                     &aside_.fitBox};
    if (!asideSet_) {
        // The first turn: the landscape placement is the upright one with the members given changed.
        const Vec2* given[] = {&landscape.anchorMin, &landscape.anchorMax, &landscape.pivot, &landscape.sizeDelta,
                               &landscape.anchoredPosition, &landscape.fitBox};
        for (size_t i = 0; i < std::size(own); ++i) *aside[i] = std::isnan(given[i]->x) ? *own[i] : *given[i];
        asideSet_ = true;
    }
    for (size_t i = 0; i < std::size(own); ++i) std::swap(*own[i], *aside[i]);
    turned_ = turned;
}

namespace {

Rect ParentRectOf(const SceneObject& o) {
    const SceneObject* p = o.parent();
    return p ? UIRect::RectOf(*p) : Rect{};
}

}  // namespace

Rect UIRect::RectOf(const SceneObject& o) {
    if (const Canvas* c = o.GetComponent<Canvas>(); c && c->isRoot()) return c->rect();
    if (const UIRect* r = o.GetComponent<UIRect>()) return r->rect();
    return ParentRectOf(o);
}

Rect UIRect::rect() const { return RectIn(ParentRectOf(object())); }

Rect UIRect::LayoutSpace(const Rect& parent) const {
    const ScreenInsets& in = Screen::insets();
    if (!safeArea || in == ScreenInsets{} || !objectPtr()) return parent;
    const SceneObject* p = object().parent();
    const Canvas* root = nullptr;
    for (const SceneObject* a = p; a; a = a->parent())
        if (const Canvas* c = a->GetComponent<Canvas>(); c && c->isRoot()) root = c;
    if (!p || !root || !root->isScreenSpace()) return parent;
    // The safe area in screen pixels, brought into the parent's own space (a screen canvas's world
    // space is the screen's pixels); the parent's rectangle is cut to it.
    const Mat4 toParent = p->worldToLocal();
    const Vec2 lo = Vec2(toParent * Vec4(in.left, in.bottom, 0, 1));
    const Vec2 hi = Vec2(toParent * Vec4(Screen::width() - in.right, Screen::height() - in.top, 0, 1));
    const Vec2 a = glm::max(parent.min(), glm::min(lo, hi)), b = glm::min(parent.max(), glm::max(lo, hi));
    if (!(b.x > a.x && b.y > a.y)) return parent;
    return Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

float UIRect::FitScale(const Rect& space) const {
    if (!(fitBox.x > 0 && fitBox.y > 0 && space.width > 0 && space.height > 0)) return 1;
    const float k = std::min({1.0f, space.width / fitBox.x, space.height / fitBox.y});
    return std::isfinite(k) ? std::max(0.1f, k) : 1.0f;
}

Rect UIRect::RectIn(const Rect& whole) const {
    const Rect parent = LayoutSpace(whole);
    Vec2 s = (anchorMax - anchorMin) * parent.size() + sizeDelta;
    s = glm::max(s, Vec2(0));
    return Rect{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 UIRect::AnchorReference(const Rect& parent) const {
    // With no offset the pivot sits at the same fractions of the anchored span.
    Vec2 a0 = parent.min() + parent.size() * anchorMin;
    Vec2 a1 = parent.min() + parent.size() * anchorMax;
    // For a parent from -400 to 400, x anchors 0 and 1 and pivot 0.25, this gives -400 + 800 *
    // 0.25 = -200.
    return a0 + (a1 - a0) * pivot;
}

Rect UIRect::worldRect() const {
    Rect r = rect();
    const Mat4& m = object().localToWorld();
    Vec2 lo(1e30f), hi(-1e30f);
    // All four corners are needed, since under a rotation any of them can be the outermost.
    for (Vec2 c : {r.min(), r.max(), Vec2(r.xMin(), r.yMax()), Vec2(r.xMax(), r.yMin())}) {
        Vec4 w = m * Vec4(c, 0, 1);
        lo = glm::min(lo, Vec2(w));
        hi = glm::max(hi, Vec2(w));
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void UIRect::Apply() {
    if (!objectPtr()) return;
    SceneObject& o = object();
    if (const Canvas* c = o.GetComponent<Canvas>(); c && c->isRoot()) return;  // the canvas places itself
    // The canvas first: after a screen change in this frame it may not have been placed yet.
    for (SceneObject* p = o.parent(); p; p = p->parent())
        if (Canvas* c = p->GetComponent<Canvas>(); c && c->isRoot()) {
            c->ApplyTransform();
            break;
        }
    ApplyIn(ParentRectOf(o));
}

void UIRect::ApplyIn(const Rect& whole) {
    Orient();
    SceneObject& o = object();
    const Rect space = LayoutSpace(whole);
    const Vec2 ref = AnchorReference(space);
    const float k = FitScale(space);
    const Vec2 centre = space.min() + space.size() * 0.5f;
    const Vec3 local = o.localPosition();
    if (applied_ && anchoredPosition == lastAnchored_ && Vec2(local) != lastLocal_) {
        // Moved from outside since the last layout: the new place is the new offset.
        anchoredPosition = lastScale_ == 1 ? Vec2(local) - lastRef_ : lastCentre_ + (Vec2(local) - lastCentre_) / lastScale_ - lastRef_;
    }
    // A fitted widget's place shrinks toward the centre with it (k is 1 otherwise).
    const Vec3 want(k == 1 ? ref + anchoredPosition : centre + (ref + anchoredPosition - centre) * k, local.z);
    if (want != local) o.SetLocalPosition(want);
    // A widget fitted in one placement and not in the other goes back to its own size.
    if ((fitBox != Vec2(0) || lastScale_ != 1) && o.localScale() != Vec3(k, k, 1)) o.SetLocalScale(Vec3(k, k, 1));
    applied_ = true;
    lastRef_ = ref;
    lastLocal_ = Vec2(want);
    lastAnchored_ = anchoredPosition;
    lastCentre_ = centre;
    lastScale_ = k;
}

void UIRect::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
    Apply();
}

void UIRect::SetPivot(Vec2 p) {
    pivot = p;
    Apply();
}

void UIRect::SetSizeDelta(Vec2 s) {
    sizeDelta = s;
    Apply();
}

void UIRect::SetAnchoredPosition(Vec2 p) {
    anchoredPosition = p;
    Apply();
}

void UIRect::FillParent() {
    // The pivot is left alone: it changes which point the position stands for, not the area
    // covered.
    anchorMin = Vec2(0);
    anchorMax = Vec2(1);
    sizeDelta = Vec2(0);
    anchoredPosition = Vec2(0);
    Apply();
}

}  // namespace platform::ui

AXE_COMPONENT_NAMED(platform::ui::UIRect, UIRect);
