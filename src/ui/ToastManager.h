// Shows a message on the play scene's toast widget (the "Toast" child of the "Canvas" object).
#pragma once

#include <string>

#include "platform/scene/Object.h"
#include "platform/scene/SceneObject.h"
#include "ui/Toast.h"

class ToastManager {
public:
    static void Show(std::string text, float duration = 1.0f);

    static inline platform::Ref<platform::SceneObject> canvas;
    static inline platform::Ref<platform::SceneObject> theToast;
    static inline platform::Ref<Toast> curToast;
};
