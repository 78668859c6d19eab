// A control that runs its actions when clicked: pressed and released over the same button, by a
// finger or the mouse. It covers its rectangle (its own or its parent's) whether or not it has a
// picture. While held it looks pressed (darker, slightly smaller); when not interactable it looks
// faded and ignores presses.
//
// Actions come from data, bound by name:
//   "onClick": [{"target": "Panels/Result", "component": "ResultUI", "method": "Next"},
//               {"target": "", "method": "Toggle"},                       // the button's own object
//               {"target": "GameManager", "component": "GameManager", "method": "Wait", "arg": 0.5}]
// `target` is a path from the template root (empty: the button's object), `component` a
// registered component name (empty: every behaviour on the target that has the method), `arg`
// the method's argument (none, a number, true/false or a text).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Object.h"

namespace platform::ui {

struct ButtonAction {
    Ref<SceneObject> target;
    std::string component;
    std::string method;
    MethodArg arg;

    static void Declare(RecordFields<ButtonAction>& r);
};

class Button : public Behaviour {
public:
    bool interactable = true;
    std::vector<ButtonAction> onClick;
    Color pressedColor{0.75f, 0.75f, 0.75f, 1};   // multiplies the button's widgets while held
    float pressedScale = 0.95f;                   // drawn size while held (the rectangle stays)
    Color disabledColor{0.7f, 0.7f, 0.7f, 0.55f}; // multiplies them while not interactable

    static void Declare(Fields<Button>& f);

    // Code-side listeners, called after the data actions.
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }

    // Runs the actions now (what a click does). A broken action is logged and skipped.
    void Click();
    // Held down by a pointer that is still over it.
    bool isPressed() const { return pressedLook_; }

private:
    friend class UiSystem;
    void Run(const ButtonAction& a);
    std::vector<std::function<void()>> listeners_;
    bool pressedLook_ = false;
};

}  // namespace platform::ui
