/*
 * Turns a string into textured quads, reusing the last layout while its inputs hold. Build
 * compares a key of those inputs with the stored one, calls Layout when something differs, then
 * emits shadow, outline and face into one part. Layout takes its font size from FittedSize, which
 * measures the text through preferredWidth. Colours and offsets are applied as the quads are made,
 * so changing them needs no new layout.
 */
#include "platform/ui/Text.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"

namespace platform::ui {

void Text::Declare(Fields<Text>& f) {
    f.Field("text", &Text::text)
        .Field("color", &Text::color)
        .Field("raycastTarget", &Text::raycastTarget)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("horizontalAlign", &Text::horizontalAlign)
        .Field("verticalAlign", &Text::verticalAlign)
        .Field("wrap", &Text::wrap)
        .Field("fitWidth", &Text::fitWidth)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("shadowColor", &Text::shadowColor)
        .Field("shadowOffset", &Text::shadowOffset);
}

std::shared_ptr<Font> Text::ResolveFont() const { return font ? font : Font::Default(); }

TextLayout Text::Layout(const Rect& rect, float pixelsPerUnit) const {
    std::shared_ptr<Font> f = ResolveFont();
    if (!f) return {};
    TextStyle s;
    s.fontSize = FittedSize(rect.width);
    s.horizontal = horizontalAlign;
    s.vertical = verticalAlign;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    return LayoutText(*f, text, rect, s, pixelsPerUnit);
}

float Text::preferredWidth() const {
    std::shared_ptr<Font> f = ResolveFont();
    return f ? MeasureText(*f, text, fontSize) : 0;
}

float Text::FittedSize(float width) const {
    if (!fitWidth || width <= 0) return fontSize;
    const float wide = preferredWidth();
    if (wide <= width) return fontSize;
    // The width of a line grows with the size: one scale brings it within the rectangle.
    return std::max(fontSize * 0.25f, fontSize * width / wide);
}

void Text::Build(const DrawContext& ctx, std::vector<DrawPart>& out) {
    if (text.empty()) return;
    std::shared_ptr<Font> f = ResolveFont();
    if (!f) return;
    // Whatever Layout reads must be in this key, in the order CacheKey declares it, or a change
    // would keep drawing the old layout.
    CacheKey key{text, f.get(), ctx.rect, ctx.pixelsPerUnit, fontSize, lineSpacing, horizontalAlign, verticalAlign, wrap, fitWidth};
    // A cached layout holds while its atlas picture is still the atlas's (a full atlas is replaced
    // by a taller one, which moves every glyph's texture place).
    FontAtlas* atlas = cache_.pixelSize ? f->FindAtlas(cache_.pixelSize) : nullptr;
    if (!(key == cacheKey_) || !atlas || atlas->image() != cache_.atlas) {
        cache_ = Layout(ctx.rect, ctx.pixelsPerUnit);
        cacheKey_ = std::move(key);
        // The key compares fonts by address; holding the font stops a new one from reusing that
        // address and matching a stale key.
        cacheFont_ = f;
    }
    const TextLayout& l = cache_;
    if (l.glyphs.empty() || !l.atlas) return;
    DrawPart part;
    part.texture = l.atlas;
    part.snapUnitsPerPixel = l.unitsPerPixel;
    auto emit = [&](Vec2 offset, Color c) {
        for (const PlacedGlyph& g : l.glyphs) {
            Rect r = g.rect;
            r.x += offset.x;
            r.y += offset.y;
            AddQuad(part.mesh, r, g.uv, c);
        }
    };
    // Scaling by the text's own alpha makes shadow and outline fade with it: 0.5 of 0.5 gives
    // 0.25.
    auto faded = [&](Color c) { return Color(c.r, c.g, c.b, c.a * color.a); };
    if (shadowColor.a > 0) emit(shadowOffset, faded(shadowColor));
    if (outlineColor.a > 0 && outlineWidth > 0) {
        // The diagonal copies use about 1/√2 of the width per axis, so all eight lie equally far
        // from the face.
        const float w = outlineWidth, d = outlineWidth * 0.7071f;
        const Vec2 offsets[] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
        for (Vec2 o : offsets) emit(o, faded(outlineColor));
    }
    emit(Vec2(0), color);
    out.push_back(std::move(part));
}

}  // namespace platform::ui

AXE_COMPONENT_NAMED(platform::ui::Text, Text);
