// The shop ("ShopScene"): the cosmetic items of one kind at a time (hats, axes, boats) as cards,
// each with its colours, its name and its price or whether it is worn; a preview of the lumberjack
// that tries on the card last tapped; one action button that buys it (with money, never below 0),
// puts it on, or says how much it costs when the money falls short; the money; and the way back to
// the play scene. A purchase is saved at once (Cosmetics::Buy). Upright the lumberjack stands above
// the cards; on a landscape screen the cards take the right half and he stands in the middle of the
// left one.
#pragma once

#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class Outfit;
struct CosmeticItem;

class ShopUI : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> coinText;        // the money held
    platform::Ref<platform::SceneObject> cards;        // holder of the cards of the kind shown
    platform::Ref<platform::ui::Button> actionButton;  // buy or wear the card chosen
    platform::Ref<platform::ui::Text> actionText;
    platform::Ref<platform::ui::Text> titleText;       // the name of the card chosen
    platform::Ref<Outfit> preview;                     // the lumberjack on show
    platform::Ref<platform::SceneObject> previewBoat;  // his boat, shown with the boats
    platform::Ref<platform::Camera> previewCamera;     // the camera that shows him
    std::vector<platform::Ref<platform::ui::Image>> tabs;  // one a kind, in Cosmetics::Kinds order

    static void Declare(platform::Fields<ShopUI>& f);

    void OnFirstFrame() override;
    void LateStep() override;
    // Shows the cards of `kind` ("hat", "axe" or "boat"), the one worn chosen.
    void ShowKind(std::string kind);
    // Chooses a card: the preview tries it on and the action button says what it can do.
    void Choose(const std::string& id);
    // The action button: buys the chosen item (and puts it on) or puts on the one owned.
    void Act();
    // Back to the play scene.
    void Back();

    const std::string& kindShown() const { return kind_; }
    const std::string& chosen() const { return chosen_; }

private:
    void Refresh();
    void MakeCards();
    // Places the camera for the screen's shape (see above).
    void FramePreview();

    std::string kind_ = "hat";
    std::string chosen_;
    struct Card {
        std::string id;
        platform::Ref<platform::ui::Image> back;
        platform::Ref<platform::ui::Text> state;
    };
    std::vector<Card> cards_;
};
