#include "ui/ToastManager.h"

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Canvas.h"

using namespace platform;

namespace {

std::optional<std::pair<std::string, float>>& Waiting() {
    static std::optional<std::pair<std::string, float>> w;
    return w;
}

// Progress that cannot be kept (a full disk, a read-only folder, a browser that keeps nothing) is
// the one thing of the platform the player is told, in one line, once a run.
const bool kTellsTrouble = [] {
    Prefs::SetTroubleListener([](const std::string& line) { ToastManager::ShowWhenShown(line, 3.0f); });
    return true;
}();

}  // namespace

void ToastManager::ShowWhenShown(std::string text, float duration) {
    if (Current()) {
        Show(std::move(text), duration);
        return;
    }
    Waiting() = std::make_pair(std::move(text), duration);
}

std::optional<std::pair<std::string, float>> ToastManager::TakeWaiting() {
    auto w = std::move(Waiting());
    Waiting().reset();
    return w;
}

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
