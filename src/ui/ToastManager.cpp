#include "ui/ToastManager.h"

#include "platform/core/Log.h"
#include "platform/scene/World.h"

using namespace platform;

void ToastManager::Show(std::string text, float duration) {
    if (!canvas) {
        // Looked up again after a scene load, when the old canvas no longer exists.
        canvas = FindObject("Canvas");
        theToast = canvas ? canvas->FindChild("Toast") : nullptr;
        curToast = theToast ? theToast->GetComponent<Toast>() : nullptr;
    }
    if (!theToast || !curToast) {
        log::Warn("no toast widget (a \"Toast\" under \"Canvas\") to show '", text, "' on");
        return;
    }
    theToast->SetAsLastSibling();
    curToast->ShowToast(std::move(text), duration);
}
