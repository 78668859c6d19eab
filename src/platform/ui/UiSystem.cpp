/*
 * Flattens each canvas's object tree into a list of elements in drawing order, then uses that list
 * for both hits and drawing. Hit tests read it backwards, so the last drawn widget wins, while
 * drawing reads it forwards. BeginFrame lays out first and then matches presses with releases
 * against that layout. BuildDrawList collects again, because objects may have moved since, and
 * places the world labels before it emits triangles. Collecting also refills keepClear_, which
 * label placing reads, so a collection has to come before it.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/Screen.h"
#include "platform/engine/Program.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/LabelPlacer.h"
#include "platform/ui/UIRect.h"

namespace platform::ui {
namespace {

// The mouse's key in presses_, a list it shares with finger ids. The sweep for vanished fingers
// has to skip this key, since the mouse is not entered in fingers_.
constexpr int kMousePointer = INT_MIN;

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The point of the widget plane (local z = 0) under a screen point, seen along +z.
bool ToLocal(const Mat4& m, Vec2 screen, Vec2& local) {
    // A matrix that flattens the widget has no inverse, so nothing can be hit there. A uniform
    // scale of 0.0001 gives a determinant of 1e-12, right at the limit.
    if (std::fabs(glm::determinant(m)) < 1e-12f) return false;
    Mat4 inv = glm::inverse(m);
    Vec4 a = inv * Vec4(screen, 0, 1);
    // With w = 0 the translation drops out, which leaves the view direction in the widget's own
    // space.
    Vec4 d = inv * Vec4(0, 0, 1, 0);
    // The widget is seen edge-on and the line runs along its plane. It meets the plane only if its
    // starting point already lies in it.
    if (std::fabs(d.z) < 1e-9f) {
        if (std::fabs(a.z) > 1e-4f) return false;
        local = Vec2(a);
        return true;
    }
    // Solves a.z + t * d.z = 0: with a.z = 6 and d.z = 2, t is -3. A negative t is accepted, so a
    // widget on either side of the screen plane can be hit.
    float t = -a.z / d.z;
    local = Vec2(a) + Vec2(d) * t;
    return std::isfinite(local.x) && std::isfinite(local.y);
}

// A button's element has no graphic, so isButton must be tested before the pointer is followed.
// Whether the widget is interactable is left out on purpose of the test: a disabled button still
// covers what lies under it.
bool Hittable(const auto& e) { return e.blocks && e.alpha > 0 && (e.isButton || e.graphic->raycastTarget); }

// Extends just the last batch, because joining an earlier one would change what covers what:
// textures A, A, B, A make three batches. The reference points into `list`, so a later call that
// adds a batch can invalidate it.
UiBatch& ScreenBatch(UiDrawList& out, std::vector<UiBatch>& list, const std::shared_ptr<const platform::Image>& tex) {
    if (list.empty() || list.back().texture != tex) list.push_back(out.NewBatch(tex));
    return list.back();
}

// Adds a part to the batch, with positions taken through `m` and colours multiplied by `mul`. The
// part's indices count from its own first vertex, so they are raised by the number of vertices the
// batch already held.
void Append(UiBatch& batch, const DrawPart& part, const Mat4& m, Color mul, bool snap) {
    auto base = static_cast<uint32_t>(batch.vertices.size());
    const auto& vs = part.mesh.vertices;
    // Every vertex of the interface, every frame: written out by component, as the browser's build
    // (made for size) keeps glm's vector operators as calls.
    const float m00 = m[0][0], m01 = m[0][1], m02 = m[0][2], m10 = m[1][0], m11 = m[1][1], m12 = m[1][2];
    const float m20 = m[2][0], m21 = m[2][1], m22 = m[2][2], m30 = m[3][0], m31 = m[3][1], m32 = m[3][2];
    batch.vertices.resize(base + vs.size());
    // Taken after the resize, which may move the vertices to new storage.
    UiVertex* out = batch.vertices.data() + base;
    for (const UiVertex& v : vs) {
        const float x = v.pos.x, y = v.pos.y, z = v.pos.z;
        out->pos.x = (m00 * x + m10 * y) + (m20 * z + m30);  // as glm sums a product
        out->pos.y = (m01 * x + m11 * y) + (m21 * z + m31);
        out->pos.z = (m02 * x + m12 * y) + (m22 * z + m32);
        out->uv = v.uv;
        out->color = Mul(v.color, mul);
        ++out;
    }
    // Snapping treats each four vertices as one quad in the order bottom-left, bottom-right,
    // top-right, top-left, as AddQuad's callers must supply for snapped parts. A count that is no
    // multiple of four is left as it is.
    if (snap && vs.size() % 4 == 0) {
        // Quads of atlas pixels that land one to one on screen pixels: put them on whole pixels.
        for (size_t q = base; q + 3 < batch.vertices.size(); q += 4) {
            UiVertex* v = &batch.vertices[q];
            Vec2 lo(std::round(v[0].pos.x), std::round(v[0].pos.y));
            // The size is rounded apart from the corner, so a glyph or icon keeps its width
            // wherever it lands. Edges at 10.4 and 20.6 become 10 and 20, a width of 10 from 10.2;
            // rounding both edges would give 11.
            Vec2 sz(std::round(v[1].pos.x - v[0].pos.x), std::round(v[3].pos.y - v[0].pos.y));
            v[0].pos = Vec3(lo, 0);
            v[1].pos = Vec3(lo.x + sz.x, lo.y, 0);
            v[2].pos = Vec3(lo + sz, 0);
            v[3].pos = Vec3(lo.x, lo.y + sz.y, 0);
        }
    }
    for (uint32_t i : part.mesh.indices) batch.indices.push_back(base + i);
}

// True when one texture pixel covers one screen pixel with no rotation or mirroring: a scale of 2
// with 0.5 units per pixel gives 1. The tolerance of 0.002 lets a 100 pixel wide image be off by
// 0.2 pixels.
bool PixelAligned(const Mat4& m, float unitsPerPixel) {
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(unitsPerPixel > 0)) return false;
    float sx = m[0][0] * unitsPerPixel, sy = m[1][1] * unitsPerPixel;
    return std::fabs(m[1][0]) < 1e-5f && std::fabs(m[0][1]) < 1e-5f && std::fabs(sx - 1) < 2e-3f &&
           std::fabs(sy - 1) < 2e-3f;
}

void Outline(UiDrawList& out, const Mat4& m, const Rect& r, Color c) {
    Vec2 corners[4] = {r.min(), {r.xMax(), r.yMin()}, r.max(), {r.xMin(), r.yMax()}};
    Vec2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = Vec2(m * Vec4(corners[i], 0, 1));
    // Held through the whole loop, which works because nothing in the loop adds another batch to
    // the list.
    UiBatch& b = ScreenBatch(out, out.screen, nullptr);
    for (int i = 0; i < 4; ++i) {
        Vec2 a = p[i], e = p[(i + 1) % 4];
        Vec2 d = e - a;
        float len = glm::length(d);
        // An edge without length has no direction, and the normal below would divide by zero.
        if (len <= 0) continue;
        Vec2 n = Vec2(-d.y, d.x) / len;  // 1 pixel each side
        auto base = static_cast<uint32_t>(b.vertices.size());
        for (Vec2 q : {a - n, e - n, e + n, a + n}) b.vertices.push_back(UiVertex{Vec3(q, 0), Vec2(0), c});
        b.indices.insert(b.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

}  // namespace

// What an object hands down to its children. Walk takes it by value, so a change made for one
// branch does not reach its siblings. `visualPre` gathers the shrinking of held buttons and is
// applied after an object's own placement, for drawing but not for hits.
struct UiSystem::WalkState {
    float alpha = 1;
    bool blocks = true;
    bool interactable = true;
    Button* button = nullptr;
    bool buttonClickable = false;
    Color tint = Color::White();
    Mat4 visualPre{1};
};

UiSystem::UiSystem(Engine&) {
    previousSource_ = GetUiSource();
    SetUiSource(this);
    // The query captures no pointer to this system. It looks the current one up at each call and
    // answers false when there is none, so it can outlive this object.
    Input::SetOverWidgetQuery([](Vec2 p) {
        UiSystem* ui = UiSystem::Current();
        return ui && ui->IsOverWidget(p);
    });
}

UiSystem::~UiSystem() {
    // Puts the former source back only while this one is still installed; a source set later stays
    // in place.
    if (GetUiSource() == this) SetUiSource(previousSource_);
}

UiSystem* UiSystem::Current() { return Engine::HasCurrent() ? Engine::Current().GetSystem<UiSystem>() : nullptr; }

void UiSystem::Register(Canvas* c) {
    if (!c) return;
    // Zero means that no order was given yet. Unregister leaves the number alone, so a canvas that
    // is registered again keeps its place among those of equal sortingOrder.
    if (c->order_ == 0) c->order_ = nextOrder_++;
    for (auto& r : canvases_)
        if (r.get() == c) return;
    canvases_.emplace_back(c);
}

void UiSystem::Unregister(Canvas* c) {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [&](const Ref<Canvas>& r) { return !r || r.get() == c; }),
                    canvases_.end());
}

// Returns a copy, which the caller can keep; the list behind SortedCanvases is rewritten by its
// next call.
std::vector<Canvas*> UiSystem::canvases() { return SortedCanvases(); }

const std::vector<Canvas*>& UiSystem::SortedCanvases() {
    // Dead references go first, since the loop below follows each one without a check.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& r) { return !r; }), canvases_.end());
    std::vector<Canvas*>& out = canvasList_;
    out.clear();
    for (auto& r : canvases_)
        if (r->isActiveAndEnabled() && r->isRoot()) out.push_back(r.get());
    // Every canvas has an order of its own, so this sort is stable as it is (and needs no buffer).
    std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->order() < b->order();
    });
    return out;
}

// Appends the object's button, then its graphics, then its children, which is the order from back
// to front that hits and drawing rely on. The rectangle and the state come down from the parent,
// so nothing is looked up towards the root.
void UiSystem::Walk(SceneObject& o, WalkState st, Canvas& canvas, std::vector<Element>& out, const Canvas* top,
                    const Canvas* first, const Rect& parent) {
    if (!o.activeInHierarchy() || o.destroyRequested()) return;
    // A disabled canvas nested inside this one hides its whole branch. The walk's own canvas is
    // left out, as SortedCanvases has already checked it.
    for (Canvas* c : o.Each<Canvas>())
        if (c != &canvas && !c->enabled()) return;
    for (CanvasGroup* g : o.Each<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // Opacity multiplies down the tree: 0.5 inside 0.5 gives 0.25. A value that is not finite
        // counts as 0 and hides the branch.
        st.alpha *= std::isfinite(g->alpha) ? std::clamp(g->alpha, 0.0f, 1.0f) : 0.0f;
        st.blocks = st.blocks && g->blocksRaycasts;
        st.interactable = st.interactable && g->interactable;
    }
    // The rectangle as UIRect::RectOf finds it, from the parent's: below the top no canvas is a
    // root one (the walk's canvas is above it).
    UIRect* r = o.GetComponent<UIRect>();
    if (r && r->enabled()) {
        // Apply places the canvas first, which Collect has just done (the canvas Apply finds is
        // `first`, the first Canvas of the walk's top object); the canvas's own rectangle is not laid out.
        if (!top) {
            if (first == &canvas)
                r->ApplyIn(parent);
            else
                r->Apply();
        }
        // Read after the layout above, so it is this pass's rectangle. World canvases are left out
        // because labels are compared with these rectangles in screen pixels.
        if (r->keepClear && canvas.isScreenSpace()) keepClear_.push_back(r->worldRect());
    }
    // An object without a UIRect passes its parent's rectangle on, so its graphics fill the parent
    // and its children are laid out against it.
    const Rect rect = top ? top->rect() : r ? r->RectIn(parent) : parent;
    const Mat4& placed = o.localToWorld();

    Button* button = nullptr;
    for (Button* b : o.Each<Button>())
        if (b->enabled()) {
            button = b;
            break;
        }
    if (button) {
        st.button = button;
        // Settled here for everything below the button: a CanvasGroup further down changes
        // st.interactable but not this flag.
        st.buttonClickable = st.interactable && button->interactable;
        if (!st.buttonClickable) {
            st.tint = Mul(st.tint, button->disabledColor);
        } else if (button->pressedLook_) {
            st.tint = Mul(st.tint, button->pressedColor);
            float k = std::isfinite(button->pressedScale) ? std::clamp(button->pressedScale, 0.0f, 4.0f) : 1.0f;
            // The centre is taken with the outer buttons' shrinking included, so that nested held
            // buttons add up correctly.
            Vec3 c = Vec3(st.visualPre * placed * Vec4(rect.center(), 0, 1));
            // Scales about the centre instead of the origin: with the centre at x = 100 and k =
            // 0.5, a point at 120 goes to 20, to 10, and back to 110.
            Mat4 s = glm::translate(Mat4(1), c) * glm::scale(Mat4(1), Vec3(k)) * glm::translate(Mat4(1), -c);
            st.visualPre = s * st.visualPre;
        }
        // The button's own element goes in before its graphics. It is never drawn, but it catches
        // points in the button's rectangle where no raycast graphic lies.
        Element e;
        e.isButton = true;
        e.button = button;
        e.canvas = &canvas;
        e.world = st.visualPre * placed;
        // Hits use the unshrunk placement. Otherwise a pointer near the edge would fall off the
        // button as soon as it was held, and letting go there would not click.
        e.hitWorld = placed;
        e.rect = rect;
        e.alpha = st.alpha;
        e.blocks = st.blocks;
        e.interactable = st.buttonClickable;
        e.tint = st.tint;
        out.push_back(e);
    }
    // Worked out after the button, so that a held button's shrinking also applies to graphics on
    // the same object.
    const Mat4 drawn = st.visualPre * placed;
    for (Graphic* g : o.Each<Graphic>()) {
        if (!g->enabled()) continue;
        Element e;
        e.graphic = g;
        // A graphic below a button carries that button, so touching a picture or text inside it
        // presses the button.
        e.button = st.button;
        e.canvas = &canvas;
        e.world = drawn;
        e.hitWorld = placed;
        e.rect = rect;
        e.alpha = st.alpha;
        e.blocks = st.blocks;
        e.interactable = st.button ? st.buttonClickable : st.interactable;
        e.tint = st.tint;
        out.push_back(e);
    }
    for (size_t i = 0; i < o.childCount(); ++i) Walk(*o.child(i), st, canvas, out, nullptr, first, rect);
}

// Both kinds of pass give the same keepClear_, since just screen canvases add to it. The canvas
// has to be placed before its walk, because the rectangles below build on its transform.
void UiSystem::Collect(std::vector<Element>& out, bool screenOnly) {
    out.clear();
    keepClear_.clear();
    for (Canvas* c : SortedCanvases()) {
        if (screenOnly && !c->isScreenSpace()) continue;
        c->ApplyTransform();
        const Canvas* first = c->object().GetComponent<Canvas>();
        Walk(c->object(), WalkState{}, *c, out, first, first, Rect{});
    }
}

// Fills the list that ProcessPointers reads. Raycast and BuildDrawList have lists of their own, so
// they do not overwrite this one.
void UiSystem::Layout() { Collect(layoutElements_, false); }

Mat4 UiSystem::LabelPlacement::Transform() const {
    // Read from right to left: the centre goes to the origin, the label is scaled, then moved back
    // and shifted. With centre 10, scale 0.5 and shift 3, a point at 14 ends at 15.
    return glm::translate(Mat4(1), worldShift + worldCentre) * glm::scale(Mat4(1), Vec3(scale)) *
           glm::translate(Mat4(1), -worldCentre);
}

const std::vector<UiSystem::LabelPlacement>& UiSystem::PlaceWorldLabels() {
    // Label placing reads keepClear_ and the canvases' transforms, so the layout comes first. The
    // result is a member that the next placing overwrites.
    Layout();
    return PlaceLabelsNow();
}

bool UiSystem::InView(const Canvas& c, const Camera& cam, int w, int h, Vec2& lo, Vec2& hi, float& depth) {
    const Rect r = c.rect();
    const Mat4& m = c.object().localToWorld();
    lo = Vec2(INFINITY);
    hi = Vec2(-INFINITY);
    depth = 0;
    bool visible = true;
    for (Vec2 corner : {r.min(), Vec2(r.xMax(), r.yMin()), r.max(), Vec2(r.xMin(), r.yMax())}) {
        Vec3 s = cam.WorldToScreenPoint(Vec3(m * Vec4(corner, 0, 1)), w, h);
        // A corner before the near plane has no usable projection, so one such corner rejects the
        // label. The bounds and depth are still written but mean nothing when the result is false.
        visible = visible && s.z > cam.nearClipPlane;
        lo = glm::min(lo, Vec2(s));
        hi = glm::max(hi, Vec2(s));
        depth += 0.25f * s.z;
    }
    return visible;
}

bool UiSystem::WorldLabelShownIn(const SceneObject& o) {
    // Whether a label is placed hangs on nothing the layout moves (a world canvas's own object is
    // never placed by it): only on what the label is and where the camera sees it.
    Camera* cam = Camera::main();
    const int w = Screen::width(), h = Screen::height();
    if (!cam || w <= 0 || h <= 0) return false;
    for (const Ref<Canvas>& r : canvases_) {
        const Canvas* c = r.get();
        // The same conditions by which SortedCanvases and PlaceLabelsNow choose labels. A change
        // to one has to be made in the other, or this answer would differ from what is drawn.
        if (!c || c->isScreenSpace() || !c->keepOnScreen || !c->isActiveAndEnabled() || !c->isRoot()) continue;
        bool within = false;
        // Climbs from the canvas's object towards the root until it meets `o`, so a label on `o`
        // itself counts too.
        for (const SceneObject* p = &c->object(); p && !within; p = p->parent()) within = p == &o;
        Vec2 lo, hi;
        float depth = 0;
        if (within && InView(*c, *cam, w, h, lo, hi, depth)) return true;
    }
    return false;
}

const std::vector<UiSystem::LabelPlacement>& UiSystem::PlaceLabelsNow() {
    std::vector<LabelPlacement>& out = placements_;
    out.clear();
    Camera* cam = Camera::main();
    const int w = Screen::width(), h = Screen::height();
    // Without a camera or a screen no label is placed, and labelShift then leaves them where their
    // objects are.
    if (!cam || w <= 0 || h <= 0) return out;
    std::vector<Canvas*>& labels = labelCanvases_;
    labels.clear();
    for (Canvas* c : SortedCanvases())
        if (!c->isScreenSpace() && c->keepOnScreen) labels.push_back(c);
    // Higher priority first, in canvas order within a priority: an insertion sort, which is stable
    // and needs no buffer (there are a few labels).
    for (size_t i = 1; i < labels.size(); ++i)
        for (size_t j = i; j > 0 && labels[j - 1]->labelPriority < labels[j]->labelPriority; --j) std::swap(labels[j - 1], labels[j]);

    // Half the view's height at distance 1: a field of view of 90 degrees gives 1. The clamp keeps
    // the angle away from 0 and 180, where the tangent would be useless.
    const float tanHalf = std::tan(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 179.0f)) * 0.5f);
    const SceneObject& camObj = cam->object();
    std::vector<LabelRequest>& requests = labelRequests_;
    std::vector<float>& depths = labelDepths_;
    requests.clear();
    depths.clear();
    for (Canvas* c : labels) {
        Vec2 lo, hi;
        float depth = 0;
        // A skipped label adds to none of the three lists, so `out`, `requests` and `depths` stay
        // matched by index. `labels` may be longer and must not be indexed with them.
        if (!InView(*c, *cam, w, h, lo, hi, depth)) continue;
        const Rect r = c->rect();
        const Mat4& m = c->object().localToWorld();
        LabelPlacement p;
        p.canvas = c;
        p.natural = Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        p.worldCentre = Vec3(m * Vec4(r.center(), 0, 1));
        Rect fit = p.natural;
        // The limits are given for a screen 1920 pixels high: a limit of 300 on a screen of 960
        // becomes 150. Zero or less turns a limit off.
        const float cap = c->maxScreenHeight * static_cast<float>(h) / 1920.0f;
        // With a least height of 60, a label 40 high is enlarged 1.5 times; one 10 high would need
        // 6 and gets 2.5. The upper limit is tested first and wins if both apply.
        const float least = c->minScreenHeight * static_cast<float>(h) / 1920.0f;
        // Come close to the camera it would fill the screen, far off it would be too small to read:
        // drawn at a readable size about its centre. Enlarged 2.5 times at the most, so that a
        // label shrinking away (scaled to nothing as it hides) still goes.
        if (cap > 0 && p.natural.height > cap)
            p.scale = cap / p.natural.height;
        else if (least > 0 && p.natural.height > 0 && p.natural.height < least)
            p.scale = std::min(2.5f, least / p.natural.height);
        if (p.scale != 1) {
            // The scaling is about the projected world centre, which perspective can move away
            // from the middle of the bounds. With the centre at 500, a left edge at 300 and scale
            // 0.5, the edge lands at 400.
            Vec2 centre = Vec2(cam->WorldToScreenPoint(p.worldCentre, w, h));
            fit = Rect{centre.x + (lo.x - centre.x) * p.scale, centre.y + (lo.y - centre.y) * p.scale,
                       p.natural.width * p.scale, p.natural.height * p.scale};
        }
        p.natural = fit;
        out.push_back(p);
        requests.push_back(LabelRequest{fit, c->labelPriority});
        depths.push_back(depth);
    }
    const float gap = 0.008f * static_cast<float>(std::min(w, h));
    std::vector<Vec2>& moves = labelMoves_;
    // Requests go in by priority, and `moves` is read back by the same index, in pixels.
    PlaceLabels(requests, SafeArea(w, h, Screen::insets()), keepClear_, gap, moves, labelScratch_);
    for (size_t i = 0; i < out.size(); ++i) {
        LabelPlacement& p = out[i];
        p.placed = Rect{p.natural.x + moves[i].x, p.natural.y + moves[i].y, p.natural.width, p.natural.height};
        // At the label's depth one pixel is this many metres across the view.
        const float metresPerPixel = 2 * depths[i] * tanHalf / static_cast<float>(h);
        // Moving along the camera's right and up keeps the depth, so the label does not change
        // size. At depth 10, 90 degrees and a height of 1000, a pixel is 0.02, and a move of 50
        // pixels becomes 1.
        p.worldShift = (camObj.right() * moves[i].x + camObj.up() * moves[i].y) * metresPerPixel;
    }
    return out;
}

// Lays out the screen canvases again on each call, so the answer fits the current state of the
// objects, at the cost of a full walk.
UiSystem::Hit UiSystem::Raycast(Vec2 p) {
    Collect(hitElements_, true);
    return HitAmong(hitElements_, p);
}

UiSystem::Hit UiSystem::HitAmong(const std::vector<Element>& els, Vec2 p) const {
    // From the end, because later elements are drawn on top. The first match ends the search, so a
    // raycast graphic outside a button blocks the button beneath it.
    for (auto it = els.rbegin(); it != els.rend(); ++it) {
        if (!Hittable(*it) || !it->canvas->isScreenSpace()) continue;
        Vec2 local;
        if (!ToLocal(it->hitWorld, p, local) || !it->rect.Contains(local)) continue;
        Hit h;
        h.widget = it->isButton ? static_cast<Behaviour*>(it->button) : static_cast<Behaviour*>(it->graphic);
        h.button = it->button;
        // False without a button, even where the groups allow interaction.
        h.interactable = it->button && it->interactable;
        return h;
    }
    return {};
}

void UiSystem::BeginFrame(float) {
    Layout();
    ProcessPointers();
}

// The hits here are looked up among the widgets as this frame's layout (just before) left them:
// nothing changes them until the clicks, which come last.
void UiSystem::ProcessPointers() {
    // Held looks are worked out afresh each frame: cleared here, then set again below for presses
    // still over their button.
    for (auto& b : pressedLooks_)
        if (b) b->pressedLook_ = false;
    pressedLooks_.clear();

    std::vector<Ref<Button>>& clicks = clicks_;
    clicks.clear();
    auto find = [&](int pointer) {
        for (size_t i = 0; i < presses_.size(); ++i)
            if (presses_[i].pointer == pointer) return static_cast<int>(i);
        return -1;
    };
    auto press = [&](int pointer, Vec2 pos) {
        // A new press replaces one left over from the same pointer, so each pointer has at most
        // one entry.
        if (int i = find(pointer); i >= 0) presses_.erase(presses_.begin() + i);
        Hit h = HitAmong(layoutElements_, pos);
        // A press that starts elsewhere or on a disabled button is not recorded, so sliding onto a
        // button later does not press it.
        if (h.button && h.interactable) presses_.push_back(Press{pointer, Ref<Button>(h.button), pos});
    };
    auto release = [&](int i, Vec2 pos) {
        // Copied before the erase, which would leave a reference pointing at another entry or past
        // the end.
        Press p = presses_[static_cast<size_t>(i)];
        presses_.erase(presses_.begin() + i);
        if (!p.button) return;
        Hit h = HitAmong(layoutElements_, pos);
        // A click needs the release to be over the button where the press began, and that button
        // must still be interactable.
        if (h.button == p.button.get() && h.interactable) clicks.push_back(p.button);
    };

    std::vector<int>& fingers = fingers_;
    fingers.clear();
    for (int t = 0; t < Input::touchCount(); ++t) {
        Touch touch = Input::GetTouch(t);
        fingers.push_back(touch.fingerId);
        int i = find(touch.fingerId);
        switch (touch.phase) {
            case TouchPhase::Began: press(touch.fingerId, touch.position); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (i >= 0) presses_[static_cast<size_t>(i)].pos = touch.position;
                break;
            case TouchPhase::Ended:
                if (i >= 0) release(i, touch.position);
                break;
            case TouchPhase::Canceled:
                // A cancelled touch ends its press without a click.
                if (i >= 0) presses_.erase(presses_.begin() + i);
                break;
        }
    }
    // Fingers that vanished without an end (the input was reset) press nothing any more.
    presses_.erase(std::remove_if(presses_.begin(), presses_.end(),
                                  [&](const Press& p) {
                                      return p.pointer != kMousePointer &&
                                             std::find(fingers.begin(), fingers.end(), p.pointer) == fingers.end();
                                  }),
                   presses_.end());

    const Vec2 mouse = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) {
        press(kMousePointer, mouse);
    } else if (int i = find(kMousePointer); i >= 0) {
        // The press ends in a click attempt on release, is dropped if the button is no longer
        // down, and otherwise follows the mouse.
        if (Input::GetMouseButtonUp(0))
            release(i, mouse);
        else if (!Input::GetMouseButton(0))
            presses_.erase(presses_.begin() + i);
        else
            presses_[static_cast<size_t>(i)].pos = mouse;
    }

    for (Press& p : presses_) {
        if (!p.button) continue;
        // Dragging off the button takes the held look away but keeps the press, so coming back
        // restores the look and can still click.
        if (HitAmong(layoutElements_, p.pos).button == p.button.get()) {
            p.button->pressedLook_ = true;
            pressedLooks_.push_back(p.button);
        }
    }
    // Clicks run after the hit tests because their handlers may change or destroy widgets. Each
    // reference is checked again, as an earlier click may have removed a later button.
    for (auto& b : clicks)
        if (b) b->Click();
}

void UiSystem::BuildDrawList(UiDrawList& out, int screenWidth, int screenHeight) {
    out.Clear();
    std::vector<Element>& els = drawElements_;
    Collect(els, false);
    // The renderer may draw into a target of another size than the screen the layout used.
    const float sx = screenWidth > 0 ? static_cast<float>(screenWidth) / static_cast<float>(Screen::width()) : 1.0f;
    const float sy = screenHeight > 0 ? static_cast<float>(screenHeight) / static_cast<float>(Screen::height()) : 1.0f;
    // Turns screen pixels into target pixels: a 1080 wide screen drawn into a 540 wide target
    // gives sx = 0.5.
    const Mat4 toTarget = glm::scale(Mat4(1), Vec3(sx, sy, 1));

    const std::vector<LabelPlacement>& labels = PlaceLabelsNow();
    auto labelShift = [&](const Canvas* c) {
        for (const LabelPlacement& l : labels)
            if (l.canvas == c) return l.Transform();
        // Canvases that were not placed, ordinary world canvases among them, are drawn where their
        // object stands.
        return Mat4(1);
    };

    std::vector<DrawPart>& parts = drawParts_;
    Canvas* lastWorldCanvas = nullptr;
    Mat4 model{1};
    Mat4 canvasInverse{1};
    bool canvasUsable = false;
    for (const Element& e : els) {
        if (e.isButton || e.alpha <= 0) continue;
        Color mul = Mul(e.tint, Color(1, 1, 1, e.alpha));
        if (mul.a <= 0) continue;
        parts.clear();
        DrawContext ctx{e.rect, e.canvas->pixelsPerUnit()};
        e.graphic->Build(ctx, parts);
        if (e.canvas->isScreenSpace()) {
            const Mat4 m = toTarget * e.world;
            for (const DrawPart& part : parts)
                Append(ScreenBatch(out, e.canvas->beneathLabels ? out.beneath : out.screen, part.texture), part, m, mul,
                       PixelAligned(m, part.snapUnitsPerPixel));
        } else {
            const Mat4& placed = e.canvas->object().localToWorld();
            // Collect walks one canvas at a time, so a canvas's elements are consecutive and its
            // matrices are worked out once.
            if (e.canvas != lastWorldCanvas) {
                lastWorldCanvas = e.canvas;
                // Far lower than the limit in ToLocal, since world canvases may be scaled down
                // strongly: 0.00001 on each axis gives 1e-15 and is still drawn.
                canvasUsable = std::fabs(glm::determinant(placed)) > 1e-20f;
                if (canvasUsable) canvasInverse = glm::inverse(placed);
                model = labelShift(e.canvas) * placed;
            }
            if (!canvasUsable) continue;  // scaled to nothing
            // World vertices are stored in the canvas's own space and `model` takes them to the
            // world. That way a label's shift and scale sit in one matrix instead of in its
            // vertices.
            const Mat4 m = canvasInverse * e.world;
            for (const DrawPart& part : parts) {
                const bool onTop = e.canvas->keepOnScreen;
                // As with screen batches, only the last one can be extended, and it must also
                // agree in model and in onTop.
                bool reuse = !out.world.empty() && out.world.back().batch.texture == part.texture &&
                             out.world.back().model == model && out.world.back().onTop == onTop;
                if (!reuse) out.world.push_back(UiWorldBatch{model, out.NewBatch(part.texture), onTop});
                Append(out.world.back().batch, part, m, mul, false);
            }
        }
    }

    if (CurrentAppOptions().debugUi) {
        // Drawn last, so the outlines lie over the other screen triangles. They use hitWorld and
        // therefore show where hits land, not the shrunken look of a held button.
        for (const Element& e : els)
            if (e.canvas->isScreenSpace() && Hittable(e))
                Outline(out, toTarget * e.hitWorld, e.rect, e.isButton ? Color(1, 0, 1, 0.9f) : Color(0, 1, 1, 0.9f));
    }
}

}  // namespace platform::ui

AXE_ENGINE_SYSTEM(Ui, -90, platform::ui::UiSystem);
