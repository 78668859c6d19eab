// The alert marker over a beast: a world-space widget whose ring fills while the beast is alerted.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/ui/Image.h"

class ExclamationMark : public platform::Behaviour {
public:
    // The ring; its fill amount (0..1) shows the alert's progress, its fill style is the template's.
    platform::Ref<platform::ui::Image> progress;

    static void Declare(platform::Fields<ExclamationMark>& f) {
        f.Field("progress", &ExclamationMark::progress)
            .Method("Show", &ExclamationMark::Show)
            .Method("Hide", &ExclamationMark::Hide)
            .Method("UpdateProgress", &ExclamationMark::UpdateProgress);
    }

    void OnFirstFrame() override;
    // Activates the marker's scene object with an empty ring.
    void Show();
    // Deactivates the marker's scene object.
    void Hide();
    // Fill amount := value (clamped to 0..1 by the image).
    void UpdateProgress(float value);
};
