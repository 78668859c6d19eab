// Placement of a widget in its parent's rectangle.
//
// The anchors are fractions of the parent rectangle (0,0 = its bottom-left corner, 1,1 = its
// top-right one). With both anchors at one point the widget keeps `sizeDelta` as its size and sits
// `anchoredPosition` away from that point; with anchors apart it stretches with the parent, its
// size being the anchored span plus `sizeDelta`. `pivot` is the widget's own point (fractions of
// its rectangle) that its object's position stands for.
//
// A UIRect sets its object's local x and y. Moving the object otherwise (a tween, a routine, a
// world position) moves the rectangle: the next layout reads the new place into anchoredPosition.
// Objects without a UIRect use their parent's rectangle.
//
// A widget may be placed otherwise on a landscape screen (wider than tall): `landscape` gives the
// members that change there, e.g. {"anchorMin": [0.5, 0], "anchorMax": [1, 1], "fitBox": [1000, 900]}.
#pragma once

#include <cmath>
#include <limits>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/ui/UiGeometry.h"

namespace platform::ui {

// The members of a widget's placement that a landscape screen may change (see UIRect). A member
// left out (not a number) keeps the upright placement's value.
struct UIPlacement {
    static constexpr float kSame = std::numeric_limits<float>::quiet_NaN();
    Vec2 anchorMin{kSame};
    Vec2 anchorMax{kSame};
    Vec2 pivot{kSame};
    Vec2 sizeDelta{kSame};
    Vec2 anchoredPosition{kSame};
    Vec2 fitBox{kSame};
    // Some member is given.
    bool any() const;

    static void Declare(RecordFields<UIPlacement>& r) {
        r.Field("anchorMin", &UIPlacement::anchorMin)
            .Field("anchorMax", &UIPlacement::anchorMax)
            .Field("pivot", &UIPlacement::pivot)
            .Field("sizeDelta", &UIPlacement::sizeDelta)
            .Field("anchoredPosition", &UIPlacement::anchoredPosition)
            .Field("fitBox", &UIPlacement::fitBox);
    }
};

class UIRect : public Behaviour {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};
    // Under a screen canvas: labels drawn in the world keep off this rectangle (the HUD's counters
    // and buttons, which a label must never hide behind).
    bool keepClear = false;
    // Under a screen canvas: laid out in the part of its parent's rectangle inside the screen's
    // safe area (Screen::insets()), so that it and everything below it stays clear of a status
    // bar, a notch or a home indicator. The whole parent where the screen has no insets.
    bool safeArea = false;
    // Canvas units; 0 x 0: off. When a box of this size centred on the layout space does not fit
    // in it (a panel on a short landscape screen), the widget is scaled down about that centre,
    // its place with it, until the box fits. Widgets that share one box (a panel and the buttons
    // placed around it) keep their arrangement. Scaled at most down to a tenth.
    Vec2 fitBox{0, 0};
    // Under a screen canvas: the placement on a landscape screen. The members above always hold
    // the placement in use: when the screen turns, the layout puts the other one in their place
    // (keeping aside the one they held, with whatever code or a move made of it). Read from here
    // the first time the screen is landscape; nothing changes when no member is given.
    UIPlacement landscape;

    static void Declare(Fields<UIRect>& f);

    // The rectangle in the object's own space (its pivot at the origin). Sizes are at least 0.
    Rect rect() const;
    // The same, in a parent rectangle already known (the parent's RectOf).
    Rect RectIn(const Rect& parent) const;
    Vec2 size() const { return rect().size(); }
    // The rectangle of any object: a root Canvas's, a UIRect's, or else its parent's (an empty one
    // at the origin for a top-level object without either).
    static Rect RectOf(const SceneObject& o);
    // The smallest world-axis rectangle around this rectangle's corners, x and y only: screen
    // pixels under a screen canvas.
    Rect worldRect() const;

    // Setters that lay the object out at once.
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 p);
    void SetSizeDelta(Vec2 s);
    void SetAnchoredPosition(Vec2 p);
    // Anchors at the parent's corners, no size difference, no offset: the parent's whole rectangle.
    void FillParent();

    // Places the object from the fields (done by the interface system every frame, on enable and
    // by the setters).
    void Apply();
    // Apply's placing, in a parent rectangle already known (the parent's RectOf), once its root
    // canvas has been placed: for a layout walking down from the canvas.
    void ApplyIn(const Rect& parent);

    void OnEnable() override { Apply(); }

private:
    // The point in the parent's space the anchors and pivot put the object at, before the offset.
    Vec2 AnchorReference(const Rect& parent) const;
    // The parent's rectangle this one is laid out in: `parent`, or its part inside the safe area.
    Rect LayoutSpace(const Rect& parent) const;
    // The scale fitBox asks for in `space` (1 when it fits or is off).
    float FitScale(const Rect& space) const;

    // Puts the placement for the screen's shape in use (see `landscape`).
    void Orient();

    bool turned_ = false;   // the landscape placement is in use
    bool asideSet_ = false;
    UIPlacement aside_;     // the placement not in use, every member given
    bool applied_ = false;
    Vec2 lastRef_{0};
    Vec2 lastLocal_{0};
    Vec2 lastAnchored_{0};
    Vec2 lastCentre_{0};
    float lastScale_ = 1;
};

}  // namespace platform::ui
