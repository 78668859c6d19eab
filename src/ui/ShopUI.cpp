/*
 * Builds the shop's cards, dresses the preview in the chosen item, and buys or wears it. ShowKind
 * rebuilds the cards for one kind and chooses the item worn; card taps and the action button also
 * end in Choose, which dresses the preview and calls Refresh. Refresh asks for money, ownership
 * and worn items afresh, so a purchase needs no update of its own. Apart from this path,
 * FramePreview keeps the figure placed as the screen changes.
 */
#include "ui/ShopUI.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"
#include "platform/ui/LabelPlacer.h"
#include "platform/ui/UIRect.h"
#include "player/Outfit.h"
#include "state/Cosmetics.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/Scenes.h"
#include "ui/AudioManager.h"

using namespace platform;
using namespace platform::ui;

AXE_COMPONENT(ShopUI);

namespace {

Color Hex(const std::string& hex) {
    Color c = Color::White();
    Color::FromHex(hex, c);
    return c;
}

const Color kCard = Hex("#fff7e6");
const Color kCardChosen = Hex("#ffe08a");
const Color kTab = Hex("#00000055");
const Color kTabShown = Hex("#ffb31a");

// A widget's object under `parent`, laid out by anchors, size and offset in canvas units.
SceneObject* Widget(const std::string& name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 at) {
    SceneObject* o = NewObject(name, parent);
    auto* r = o->AddComponent<UIRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->sizeDelta = size;
    r->anchoredPosition = at;
    r->Apply();
    return o;
}

Text* Label(const std::string& name, SceneObject* parent, Vec2 size, Vec2 at, const std::string& text, float fontSize, Color color) {
    auto* t = Widget(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at)->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = fontSize;
    t->color = color;
    t->wrap = false;
    t->fitWidth = true;
    return t;
}

ui::Image* Patch(const std::string& name, SceneObject* parent, Vec2 size, Vec2 at, const std::string& hex, float radius) {
    auto* i = Widget(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at)->AddComponent<ui::Image>();
    i->color = Hex(hex);
    i->cornerRadius = radius;
    return i;
}

}  // namespace

void ShopUI::Declare(Fields<ShopUI>& f) {
    f.Field("coinText", &ShopUI::coinText)
        .Field("cards", &ShopUI::cards)
        .Field("actionButton", &ShopUI::actionButton)
        .Field("actionText", &ShopUI::actionText)
        .Field("titleText", &ShopUI::titleText)
        .Field("preview", &ShopUI::preview)
        .Field("previewBoat", &ShopUI::previewBoat)
        .Field("previewCamera", &ShopUI::previewCamera)
        .Field("tabs", &ShopUI::tabs)
        .Method("ShowKind", &ShopUI::ShowKind)
        .Method("Act", &ShopUI::Act)
        .Method("Back", &ShopUI::Back);
}

void ShopUI::OnFirstFrame() {
    // Loading comes before ShowKind, which ends in Refresh and so already shows the money and what
    // is owned.
    G::dc().Load();  // the money and the items, as a scene of the game reads them
    ShowKind(kind_);
    FramePreview();
}

// Repeated each late step, so a turn of the screen or a change of its insets is picked up without
// an event.
void ShopUI::LateStep() { FramePreview(); }

void ShopUI::FramePreview() {
    if (!previewCamera) return;
    // Upright he stands in the middle; turned, in the middle of the safe area's left half, the picture
    // moved there whole so that he looks as he does upright.
    Vec2 shift(0);
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (w > h && h > 0) {
        const ui::Rect safe = ui::SafeArea(Screen::width(), Screen::height(), Screen::insets());
        // The inner sum is the safe area's centre, and the outer one the middle of its left half,
        // as an offset from the screen's centre in screen widths. With w = 2000 and a safe area
        // from 100 to 1900, the centre is 1000, the middle 550, and the shift 550 / 2000 - 0.5 =
        // -0.225.
        shift.x = (safe.xMin() + (safe.xMin() + safe.xMax()) * 0.5f) * 0.5f / w - 0.5f;
    }
    previewCamera->lensShift = shift;
}

void ShopUI::ShowKind(std::string kind) {
    const auto& kinds = Cosmetics::Kinds();
    // An unknown kind returns before anything is changed, so the tab on show stays as it was.
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
        log::Warn("shop: there is no kind '", kind, "'");
        return;
    }
    // The first frame passes kind_ itself, so opening the shop makes no tap sound, nor does
    // pressing the tab already shown.
    if (kind != kind_ && AudioManager::instance) AudioManager::instance->Tap();
    kind_ = std::move(kind);
    // Tabs and kinds are paired by position, so the scene's tabs must stand in the order of
    // Cosmetics::Kinds().
    for (size_t i = 0; i < tabs.size() && i < kinds.size(); ++i)
        if (tabs[i]) tabs[i]->color = kinds[i] == kind_ ? kTabShown : kTab;
    // He sits in his boat while the boats are on show.
    if (previewBoat) previewBoat->SetActive(kind_ == "boat");
    // The cards must exist before Choose, whose Refresh writes their colours and state texts.
    MakeCards();
    const CosmeticItem* worn = Cosmetics::Worn(kind_);
    chosen_.clear();
    Choose(worn ? worn->id : std::string());
}

void ShopUI::MakeCards() {
    // Cleared ahead of the early return and the destroying, so that no entry is left pointing at
    // an old card's widgets.
    cards_.clear();
    if (!cards) return;
    for (SceneObject* c : cards->children()) Destroy(c);
    // Up to six cards in two rows of three.
    std::vector<const CosmeticItem*> items;
    for (const CosmeticItem& c : Cosmetics::All())
        if (c.kind == kind_) items.push_back(&c);
    const float w = 300, h = 250, gap = 20;
    for (size_t i = 0; i < items.size() && i < 6; ++i) {
        const CosmeticItem& item = *items[i];
        // Columns are 320 apart and rows 270, centred on the parent: item 0 lands at (-320, 135)
        // and item 4, the middle of the lower row, at (0, -135).
        const float x = (static_cast<float>(i % 3) - 1) * (w + gap);
        const float y = (i < 3 ? 1 : -1) * (h + gap) / 2;
        SceneObject* card = Widget(item.id, cards.get(), {0.5f, 0.5f}, {0.5f, 0.5f}, {w, h}, {x, y});
        auto* back = card->AddComponent<ui::Image>();
        back->color = kCard;
        back->cornerRadius = 40;
        // The item's two colours, as a disc with a band across it.
        Patch("Main", card, {116, 116}, {0, 48}, item.main, 58);
        Patch("Trim", card, {136, 28}, {0, 48}, item.trim, 14);
        Label("Name", card, {w - 30, 50}, {0, -40}, item.name, 38, Hex("#3a5a78"));
        // Left empty here; Refresh fills in the price, "OWNED" or "WORN".
        Text* state = Label("State", card, {w - 30, 50}, {0, -90}, "", 40, Hex("#8a4b00"));
        auto* button = card->AddComponent<Button>();
        // The listener runs long after this call, so it holds a Ref that it tests first and its
        // own copy of the id.
        Ref<ShopUI> self(this);
        const std::string id = item.id;
        button->AddListener([self, id] {
            if (!self) return;
            if (AudioManager::instance) AudioManager::instance->Tap();
            // Choose recolours the cards without rebuilding them, so the card whose listener is
            // running is not destroyed under it.
            self->Choose(id);
        });
        cards_.push_back({item.id, Ref<ui::Image>(back), Ref<Text>(state)});
    }
}

void ShopUI::Choose(const std::string& id) {
    chosen_ = id;
    const CosmeticItem* item = Cosmetics::Find(id);
    if (preview) {
        // Dress runs first, so that the item being tried on is applied last.
        preview->Dress();
        if (item) preview->Put(*item);  // tried on, bought or not
    }
    Refresh();
}

void ShopUI::Act() {
    const CosmeticItem* item = Cosmetics::Find(chosen_);
    if (!item) return;
    if (AudioManager::instance) AudioManager::instance->Tap();
    // One button does both jobs: an owned item is worn, any other is bought. Whatever comes of it,
    // the Choose below redraws the money, the cards and the button.
    if (Cosmetics::Owns(item->id)) {
        Cosmetics::Wear(item->id);
    } else if (Cosmetics::Buy(item->id) == Cosmetics::Purchase::NotEnoughMoney) {
        log::Info("shop: ", item->id, " costs ", item->price, ", ", G::dc().GetMoney(), " held");
    }
    Choose(item->id);
}

void ShopUI::Back() {
    if (AudioManager::instance) AudioManager::instance->Tap();
    World::Current().LoadScene(Scenes::PLAY_SCENE);
}

void ShopUI::Refresh() {
    if (coinText) coinText->SetText(G::FormatNum(G::dc().GetMoney()));
    for (Card& c : cards_) {
        const CosmeticItem* item = Cosmetics::Find(c.id);
        const CosmeticItem* worn = item ? Cosmetics::Worn(item->kind) : nullptr;
        // Coloured before the skip below, so even a card without a state text or a known item
        // shows whether it is chosen.
        if (c.back) c.back->color = c.id == chosen_ ? kCardChosen : kCard;
        if (!c.state || !item) continue;
        // Worn is tested before owned, because a worn item that is also owned would otherwise read
        // "OWNED".
        if (worn && worn->id == c.id)
            c.state->SetText("WORN");
        else if (Cosmetics::Owns(c.id))
            c.state->SetText("OWNED");
        else
            c.state->SetText(std::to_string(item->price) + " coins");
    }
    const CosmeticItem* item = Cosmetics::Find(chosen_);
    const CosmeticItem* worn = item ? Cosmetics::Worn(item->kind) : nullptr;
    if (titleText) titleText->SetText(item ? item->name : "");
    std::string action;
    // Turns true only where Act has something to do: wearing an owned item or buying one the money
    // covers.
    bool can = false;
    if (!item) {
        action = "";
    } else if (worn && worn->id == item->id) {
        action = "WEARING";
    } else if (Cosmetics::Owns(item->id)) {
        action = "WEAR";
        can = true;
    } else if (G::dc().HasEnoughMoney(item->price)) {
        action = "BUY " + std::to_string(item->price);
        can = true;
    } else {
        // This is the full price, not the shortfall: with 200 held, an item at 300 reads "NEED
        // 300".
        action = "NEED " + std::to_string(item->price);
    }
    if (actionText) actionText->SetText(action);
    if (actionButton) actionButton->interactable = can;
}
