// The interface system: lays out the canvases, answers which widget a screen point is over, turns
// presses and releases into button clicks once per frame (after the input snapshot), and hands the
// renderer the frame's interface triangles.
//
// Widgets draw in hierarchy order, depth first: later siblings on top, canvases by sortingOrder.
// Inactive objects, disabled widgets and everything below a disabled Canvas are neither drawn nor
// hit; an opacity group with alpha 0 or blocksRaycasts off keeps its widgets from being hit.
// Only screen canvases are hit. What counts as "over the interface" are the interactive widgets:
// buttons, and pictures or texts marked raycastTarget; decorations let touches through to the
// game.
//
// World labels that keep on screen (Canvas::keepOnScreen) are placed when the frame is drawn, after
// everything has moved: each is drawn shifted across the view, as little as it takes, to lie
// inside the screen's safe area, off the screen widgets marked keepClear and off the labels of
// higher priority.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/UiDraw.h"
#include "platform/scene/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LabelPlacer.h"

namespace platform {
class Camera;
}

namespace platform::ui {

class UiSystem : public EngineSystem, public UiSource {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    // The current engine's interface system, or nullptr.
    static UiSystem* Current();

    struct Hit {
        Behaviour* widget = nullptr;  // the Button or Graphic on top at the point
        Button* button = nullptr;     // the button it belongs to, if any
        bool interactable = false;    // that button is enabled for clicks (itself and its groups)
        explicit operator bool() const { return widget != nullptr; }
    };
    // The topmost interactive widget at a screen point (pixels, bottom-left origin).
    Hit Raycast(Vec2 screenPos);
    bool IsOverWidget(Vec2 screenPos) { return static_cast<bool>(Raycast(screenPos)); }

    // Places every canvas and every UIRect below them now.
    void Layout();

    // Where the world labels that keep on screen are drawn this frame, as seen through the main
    // camera on the game's screen, most important first (by labelPriority, then by age).
    struct LabelPlacement {
        Canvas* canvas = nullptr;
        Rect natural;           // screen pixels where its object puts it (at its drawn size)
        Rect placed;            // screen pixels where it is drawn
        float scale = 1;        // drawn at this size (below 1 when it would be too big)
        Vec3 worldCentre{0};    // the point it is scaled about
        Vec3 worldShift{0};     // the world move that then takes it there
        // The drawing's matrix: applied before the canvas object's own.
        Mat4 Transform() const;
    };
    const std::vector<LabelPlacement>& PlaceWorldLabels();
    // Whether a world label kept on screen that lies in `o` (on it or below it) is drawn this frame
    // as the main camera sees it now: one such is among what PlaceWorldLabels places. Answered
    // without laying out the interface.
    bool WorldLabelShownIn(const SceneObject& o);
    // The screen rectangles (pixels) that world labels keep off, from the latest layout.
    const std::vector<Rect>& keepClearRects() const { return keepClear_; }
    // The root canvases that draw, in drawing order.
    std::vector<Canvas*> canvases();

    void BeginFrame(float dt) override;
    void BuildDrawList(UiDrawList& out, int screenWidth, int screenHeight) override;

    void Register(Canvas* c);
    void Unregister(Canvas* c);

private:
    struct Element {
        bool isButton = false;
        Graphic* graphic = nullptr;
        Button* button = nullptr;  // itself, or the button the graphic belongs to
        Canvas* canvas = nullptr;
        Mat4 world{1};     // as drawn (a held button shrinks its widgets)
        Mat4 hitWorld{1};  // as placed
        Rect rect;
        float alpha = 1;
        bool blocks = true;
        bool interactable = true;
        Color tint;
    };
    struct WalkState;
    void Collect(std::vector<Element>& out, bool screenOnly);
    // `top` is the canvas's first Canvas when o is the canvas's own object (else null); parent is
    // the rectangle of o's parent (UIRect::RectOf), known from the walk.
    void Walk(SceneObject& o, WalkState st, Canvas& canvas, std::vector<Element>& out, const Canvas* top,
              const Canvas* first, const Rect& parent);
    void ProcessPointers();
    // The topmost interactive widget of a screen canvas at a point, among laid-out elements.
    Hit HitAmong(const std::vector<Element>& els, Vec2 screenPos) const;
    const std::vector<Canvas*>& SortedCanvases();
    // Into placements_ (replaced), which it returns.
    const std::vector<LabelPlacement>& PlaceLabelsNow();
    // A world label's corners on a screen of w x h pixels through `cam`: the rectangle they span
    // and their mean depth. False when one lies before the near plane (nothing to keep in view).
    static bool InView(const Canvas& c, const Camera& cam, int w, int h, Vec2& lo, Vec2& hi, float& depth);

    struct Press {
        int pointer = 0;
        Ref<Button> button;
        Vec2 pos{0};
    };
    std::vector<Ref<Canvas>> canvases_;
    uint64_t nextOrder_ = 1;
    std::vector<Press> presses_;
    std::vector<Ref<Button>> pressedLooks_;
    std::vector<Rect> keepClear_;
    UiSource* previousSource_ = nullptr;
    // Kept for their storage from frame to frame.
    std::vector<Canvas*> canvasList_;
    std::vector<Element> layoutElements_, hitElements_, drawElements_;
    std::vector<DrawPart> drawParts_;
    // The labels' placing, kept between frames.
    std::vector<LabelPlacement> placements_;
    std::vector<Canvas*> labelCanvases_;
    std::vector<LabelRequest> labelRequests_;
    std::vector<float> labelDepths_;
    std::vector<Vec2> labelMoves_;
    LabelScratch labelScratch_;
    std::vector<Ref<Button>> clicks_;
    std::vector<int> fingers_;
};

}  // namespace platform::ui
