// Shows a message on the play screen's toast widget: the "Toast" child of the screen's interface
// canvas (found as the screen-space canvas that holds it, never by the canvas's name: the level's
// world-space labels are canvases too).
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/scene/Object.h"
#include "platform/scene/SceneObject.h"
#include "ui/Toast.h"

class ToastManager {
public:
    static void Show(std::string text, float duration = 1.0f);
    // Shows the message now, or on the next toast widget that appears when there is none yet (the
    // message came before the play screen).
    static void ShowWhenShown(std::string text, float duration);
    // The message waiting for a toast widget, taken (a new widget shows it).
    static std::optional<std::pair<std::string, float>> TakeWaiting();
    // The toast widget of the screen's interface, looked up again once the old one is gone.
    static Toast* Current();

    static inline platform::Ref<platform::SceneObject> canvas;
    static inline platform::Ref<platform::SceneObject> theToast;
    static inline platform::Ref<Toast> curToast;
};
