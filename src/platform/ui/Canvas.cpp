/*
 * Works out how large a canvas is and where its object sits. ScaleFactor is the bare calculation;
 * scaleFactor feeds it the current screen, and rect, pixelsPerUnit and ApplyTransform build on
 * that result, so a screen canvas's rectangle times its scale gives the screen back. Enabling a
 * canvas places its object and then registers it with the current UiSystem, whose list is what the
 * static lookups search.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Screen.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/UiSystem.h"

namespace platform::ui {

void Canvas::Declare(Fields<Canvas>& f) {
    f.Field("renderMode", &Canvas::renderMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("beneathLabels", &Canvas::beneathLabels)
        .Field("size", &Canvas::size)
        .Field("textPixelsPerUnit", &Canvas::textPixelsPerUnit)
        .Field("keepOnScreen", &Canvas::keepOnScreen)
        .Field("labelPriority", &Canvas::labelPriority)
        .Field("maxScreenHeight", &Canvas::maxScreenHeight)
        .Field("minScreenHeight", &Canvas::minScreenHeight);
}

std::vector<Canvas*> Canvas::ScreenCanvases() {
    std::vector<Canvas*> out;
    // The order is the one UiSystem keeps, as nothing is sorted here. Without a current UiSystem
    // the list is empty.
    if (UiSystem* ui = UiSystem::Current())
        for (Canvas* c : ui->canvases())
            if (c->isScreenSpace()) out.push_back(c);
    return out;
}

Canvas* Canvas::ScreenCanvas() {
    for (Canvas* c : ScreenCanvases())
        if (!c->beneathLabels) return c;
    return nullptr;
}

float Canvas::ScaleFactor(Vec2 screen, Vec2 reference, float match) {
    // Written as a negated test so that NaN sizes fail it too and give 1.
    if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1;
    if (!std::isfinite(match)) match = 0.5f;
    match = std::clamp(match, 0.0f, 1.0f);
    // Blending the logarithms keeps the scale symmetric: a screen twice as wide and half as tall
    // as the reference keeps scale 1 at match 0.5.
    // A screen turned the other way from the reference (a landscape window for a portrait design)
    // is measured turned back: the interface is sized by the screen's shorter side as in portrait,
    // and a phone turned mid-level keeps its buttons and texts the size they were.
    if ((screen.x > screen.y) != (reference.x > reference.y) && screen.x != screen.y) screen = Vec2(screen.y, screen.x);
    // At match 0.5, a 540 x 1920 screen against 1080 x 1920 gives lw = -1 and lh = 0, so the scale
    // is 2^-0.5, about 0.71.
    float lw = std::log2(screen.x / reference.x), lh = std::log2(screen.y / reference.y);
    float s = std::exp2(lw + (lh - lw) * match);
    return std::isfinite(s) && s > 0 ? s : 1;
}

float Canvas::scaleFactor() const {
    if (!isScreenSpace()) return 1;
    return ScaleFactor(Vec2(Screen::width(), Screen::height()), referenceResolution, matchWidthOrHeight);
}

float Canvas::pixelsPerUnit() const {
    if (isScreenSpace()) return scaleFactor();
    return textPixelsPerUnit > 0 && std::isfinite(textPixelsPerUnit) ? textPixelsPerUnit : 1;
}

Rect Canvas::rect() const {
    // Dividing by the scale turns pixels into canvas units: 540 x 960 at scale 0.5 is again 1080 x
    // 1920. A negative world size counts as 0.
    Vec2 s = isScreenSpace() ? Vec2(Screen::width(), Screen::height()) / scaleFactor() : glm::max(size, Vec2(0));
    return Rect{-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
}

bool Canvas::isRoot() const {
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::ApplyTransform() {
    // A nested canvas must not be scaled here, because the outer canvas's scale already reaches it
    // through the hierarchy.
    if (!isScreenSpace() || !isRoot()) return;
    SceneObject& o = object();
    const float s = scaleFactor();
    const Vec3 pos(Screen::width() * 0.5f, Screen::height() * 0.5f, 0);
    Vec3 scale(s);
    if (SceneObject* p = o.parent()) {
        Vec3 ps = p->lossyScale();
        // The parent's scale is divided out so that the world scale comes to s: under a parent
        // scaled by 2, s = 0.5 needs a local 0.25. An axis the parent scales to 0 takes s itself,
        // avoiding a division by zero.
        scale = Vec3(ps.x != 0 ? s / ps.x : s, ps.y != 0 ? s / ps.y : s, ps.z != 0 ? s / ps.z : s);
        if (glm::any(glm::greaterThan(glm::abs(o.position() - pos), Vec3(1e-3f)))) o.SetPosition(pos);
        // A quaternion and its negative are the same rotation, hence the absolute value of the dot
        // product.
        if (std::fabs(std::fabs(glm::dot(o.rotation(), Quat(1, 0, 0, 0))) - 1) > 1e-6f) o.SetRotation(Quat(1, 0, 0, 0));
    } else {
        if (o.localPosition() != pos) o.SetLocalPosition(pos);
        if (o.localRotation() != Quat(1, 0, 0, 0)) o.SetLocalRotation(Quat(1, 0, 0, 0));
    }
    if (o.localScale() != scale) o.SetLocalScale(scale);
}

void Canvas::OnEnable() {
    ApplyTransform();
    if (UiSystem* ui = UiSystem::Current()) ui->Register(this);
}

void Canvas::OnDisable() {
    if (UiSystem* ui = UiSystem::Current()) ui->Unregister(this);
}

}  // namespace platform::ui

AXE_COMPONENT_NAMED(platform::ui::Canvas, Canvas);
