/*
 * Carries out a button's click: the actions bound in data first, then the listeners added from
 * code. Run resolves an action by name at the moment of the click, from target to component to
 * method, so a wrong binding shows up as a logged warning then and the remaining actions still
 * run.
 */
#include "platform/ui/Button.h"

#include "platform/core/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace platform::ui {

void ButtonAction::Declare(RecordFields<ButtonAction>& r) {
    r.Field("target", &ButtonAction::target)
        .Field("component", &ButtonAction::component)
        .Field("method", &ButtonAction::method)
        .Field("arg", &ButtonAction::arg);
}

void Button::Declare(Fields<Button>& f) {
    f.Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Field("pressedColor", &Button::pressedColor)
        .Field("pressedScale", &Button::pressedScale)
        .Field("disabledColor", &Button::disabledColor)
        .Method("Click", &Button::Click);
}

void Button::Click() {
    Ref<Button> self(this);
    // Copies: an action may change this button's actions or listeners.
    const std::vector<ButtonAction> actions = onClick;
    const std::vector<std::function<void()>> listeners = listeners_;
    for (const ButtonAction& a : actions) {
        // An action may remove the button itself; the rest is then dropped, since Run needs the
        // button's object.
        if (!self) return;
        Run(a);
    }
    for (const auto& fn : listeners) {
        if (!self) return;
        if (fn) fn();
    }
}

void Button::Run(const ButtonAction& a) {
    const std::string& who = object().name();
    SceneObject* target = a.target.get();
    if (!target) {
        // A reference that was set but has lost its object is an error; one that was never set
        // means the button's own object.
        if (a.target.rawUnchecked()) {
            log::Warn("button '", who, "': the target of ", a.method, " no longer exists");
            return;
        }
        target = objectPtr();
    }
    if (a.method.empty()) {
        log::Warn("button '", who, "': an action names no method");
        return;
    }
    if (a.component.empty()) {
        // The result counts the answers, so 0 means that nothing on the target took the call.
        if (ComponentRegistry::CallOnObject(*target, a.method, a.arg) == 0)
            log::Warn("button '", who, "': nothing on '", target->name(), "' answers ", a.method);
        return;
    }
    // The first component of that name not marked for destruction decides the outcome and ends the
    // search; a second one of the same name is not reached.
    for (auto& c : target->components()) {
        if (c->destroyRequested() || ComponentRegistry::NameOf(*c) != a.component) continue;
        const ComponentInfo* info = ComponentRegistry::Get().InfoOf(*c);
        if (!info || !info->FindMethod(a.method)) {
            log::Warn("button '", who, "': ", a.component, " has no method ", a.method);
            return;
        }
        ComponentRegistry::Call(*c, a.method, a.arg);
        return;
    }
    log::Warn("button '", who, "': '", target->name(), "' has no ", a.component);
}

}  // namespace platform::ui

AXE_COMPONENT_NAMED(platform::ui::Button, Button);
