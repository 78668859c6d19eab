// The progress bar of the heads-up display: a filled image and a "value/total" text.
#pragma once

#include <string>

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class ProgressControl : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Image> progressImg;
    platform::Ref<platform::ui::Text> progressText;
    platform::Ref<platform::ui::Text> labelText;  // what the bar counts: "Build the ship"
    float curProgress = 0;
    int totalValue = 0;

    static void Declare(platform::Fields<ProgressControl>& f);

    void OnCreate() override;
    void Show();
    void Hide();
    void InitProgress(int total);
    void SetLabel(const std::string& label);
    // Animates the fill to curProgress / totalValue over 0.3 s of unscaled time; the text changes at the end.
    void UpdateProgress(int curProgress);

private:
    platform::Routine ShowProgress();
};
