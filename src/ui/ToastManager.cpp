#include "ui/ToastManager.h"

#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"

using namespace platform;

Toast* ToastManager::Current() {
    if (!canvas || !theToast || !curToast) {
        // Looked up again after a scene load, when the old canvas no longer exists.
        canvas.reset();
        theToast.reset();
        curToast.reset();
        for (ui::Canvas* c : ui::Canvas::ScreenCanvases()) {
            SceneObject* t = c->object().FindChild("Toast");
            Toast* toast = t ? t->GetComponent<Toast>() : nullptr;
            if (!toast) continue;
            canvas = &c->object();
            theToast = t;
            curToast = toast;
            break;
        }
    }
    return curToast.get();
}

void ToastManager::Show(std::string text, float duration) {
    if (!Current()) {
        log::Warn("no toast widget (a \"Toast\" on the screen's canvas) to show '", text, "' on");
        return;
    }
    theToast->SetAsLastSibling();
    curToast->ShowToast(std::move(text), duration);
}
