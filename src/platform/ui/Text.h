// A text in the widget's rectangle: font (the game's bold sans by default), size in canvas units,
// colour, horizontal and vertical alignment, word wrap, and an optional outline or drop shadow
// that keep it readable over the 3D view.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

class Text : public Graphic {
public:
    std::string text;
    std::shared_ptr<Font> font;  // nullptr: Font::Default()
    float fontSize = 36;
    HAlign horizontalAlign = HAlign::Center;
    VAlign verticalAlign = VAlign::Middle;
    bool wrap = true;
    // A text that would be wider than its rectangle is drawn smaller so that its widest line fits
    // (down to a quarter of fontSize): a counter whose value can grow without bound never spills out.
    bool fitWidth = false;
    float lineSpacing = 1;
    // Drawn when the colour is not fully clear and the width (canvas units) is above 0.
    Color outlineColor = Color::Clear();
    float outlineWidth = 0;
    Color shadowColor = Color::Clear();
    Vec2 shadowOffset{2, -2};

    static void Declare(Fields<Text>& f);

    void SetText(std::string t) { text = std::move(t); }
    // The layout in `rect` at `pixelsPerUnit` screen pixels per canvas unit (empty without a font).
    TextLayout Layout(const Rect& rect, float pixelsPerUnit = 1) const;
    // Width of the widest line at this size, canvas units.
    float preferredWidth() const;
    // The size drawn in a rectangle `width` canvas units wide: fontSize, or less with fitWidth.
    float FittedSize(float width) const;

    void Build(const DrawContext& ctx, std::vector<DrawPart>& out) override;

private:
    std::shared_ptr<Font> ResolveFont() const;

    // The last layout drawn and what it was made from: most texts stay the same frame after frame.
    struct CacheKey {
        std::string text;
        const Font* font = nullptr;
        Rect rect;
        float pixelsPerUnit = 0, fontSize = 0, lineSpacing = 0;
        HAlign h = HAlign::Center;
        VAlign v = VAlign::Middle;
        bool wrap = false, fitWidth = false;
        bool operator==(const CacheKey&) const = default;
    };
    CacheKey cacheKey_;
    TextLayout cache_;
    std::shared_ptr<Font> cacheFont_;  // keeps the key's font alive
};

}  // namespace platform::ui
