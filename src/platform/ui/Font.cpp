/*
 * Loads TrueType fonts through stb_truetype, rasterises their glyphs when they are first asked for
 * and arranges them into lines of text. Font bytes are checked before the rasteriser sees them; a
 * Font then hands out one FontAtlas per pixel size, which reads the font's data by reference and
 * is owned by it. LayoutText picks an atlas, fetches the glyphs it needs, breaks lines in atlas
 * pixels and converts to canvas units on placing them. The atlas picture can be replaced while
 * glyphs are being added, so texture coordinates are worked out only after that.
 */
#include "platform/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/scene/Resources.h"

namespace platform::ui {

// stbtt_fontinfo keeps a pointer into the font's bytes, so `data` must live as long as `info` and
// must not be changed or resized once the font is initialised.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
Font::~Font() = default;

namespace {

uint32_t Be32(const unsigned char* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// The rasteriser trusts the file: check that the table directory and every table it lists lie
// inside the bytes, so that a cut-off file is an error rather than a read past the end.
bool TablesInside(const std::vector<unsigned char>& b, std::string& why) {
    if (b.size() < 12) {
        why = "too short";
        return false;
    }
    const uint32_t tag = Be32(b.data());
    if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4F54544Fu /* OTTO */) {
        why = "no TrueType header";
        return false;
    }
    const size_t tables = (size_t(b[4]) << 8) | b[5];
    // The directory is 12 bytes and then 16 for each table, so a file listing 10 tables needs at
    // least 172 bytes. This test makes the record reads below stay inside the buffer.
    if (12 + tables * 16 > b.size()) {
        why = "its table directory is cut off";
        return false;
    }
    int needed = 0;
    for (size_t i = 0; i < tables; ++i) {
        const unsigned char* rec = b.data() + 12 + i * 16;
        // Held in 64 bits so that the sum of two large 32-bit values cannot wrap round and pass
        // the test.
        const uint64_t off = Be32(rec + 8), len = Be32(rec + 12);
        if (off + len > b.size()) {
            why = "table " + std::string(reinterpret_cast<const char*>(rec), 4) + " is cut off";
            return false;
        }
        for (const char* t : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"})
            if (std::equal(rec, rec + 4, t)) ++needed;
    }
    // Seven is the number of names in the list above; change both together.
    if (needed < 7) {
        why = "it lacks tables a TrueType font needs";
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<Font> Font::FromBytes(std::vector<unsigned char> bytes, const std::string& name, std::string& error) {
    std::shared_ptr<Font> f(new Font());
    f->name_ = name;
    f->impl_->data = std::move(bytes);
    // Taken after the move, so it points into the buffer the font keeps.
    const unsigned char* d = f->impl_->data.data();
    std::string why;
    if (!TablesInside(f->impl_->data, why)) {
        error = "font '" + name + "' is not a TrueType file: " + why;
        return nullptr;
    }
    if (!stbtt_InitFont(&f->impl_->info, d, 0)) {
        error = "font '" + name + "' is not a TrueType file the rasteriser can read";
        return nullptr;
    }
    return f;
}

std::shared_ptr<Font> Font::FromFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open font '" + path + "'";
        return nullptr;
    }
    // The parentheses round the first argument keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromBytes(std::move(bytes), path, error);
}

std::shared_ptr<Font> Font::Default() { return Resources::Load<Font>("Fonts/DejaVuSans-Bold"); }

FontAtlas& Font::Atlas(int pixelSize) {
    // Sizes beyond the limits share the atlas at the limit, so a caller must compare pixelSize()
    // with what it asked for and scale the glyphs.
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    if (auto it = atlases_.find(pixelSize); it != atlases_.end()) {
        lastUse_[pixelSize] = ++useCounter_;
        return *it->second;
    }
    // Room is made before the new atlas is added, so there are never more than kMaxAtlases. A
    // FontAtlas reference from an earlier call dangles if its atlas is the one evicted; do not
    // keep one across calls.
    if (atlases_.size() >= kMaxAtlases) {
        // Draw batches keep their own share of an evicted atlas picture.
        auto oldest = std::min_element(lastUse_.begin(), lastUse_.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
        // This goes first, since erasing from lastUse_ invalidates `oldest`. The two maps must
        // hold the same keys.
        atlases_.erase(oldest->first);
        lastUse_.erase(oldest);
    }
    lastUse_[pixelSize] = ++useCounter_;
    auto& slot = atlases_[pixelSize];
    slot = std::make_unique<FontAtlas>(*this, pixelSize);
    return *slot;
}

// ---------------------------------------------------------------- atlas

FontAtlas::FontAtlas(const Font& font, int pixelSize) : font_(font), pixelSize_(pixelSize) {
    const stbtt_fontinfo& info = font_.impl_->info;
    scale_ = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = asc * scale_;
    descent_ = desc * scale_;
    lineGap_ = gap * scale_;
    // The width is settled here for good, while the height may grow later. At 40 pixels the
    // picture starts 1024 wide (the first doubling to reach 640) and 128 high (the first to reach
    // 80).
    int w = 256;
    while (w < pixelSize * 16 && w < 2048) w *= 2;
    int h = 64;
    while (h < pixelSize * 2 && h < kMaxHeight) h *= 2;
    // White, the glyphs' coverage in its alpha: one byte a texel.
    image_ = std::make_shared<platform::Image>(platform::Image::WhiteWithAlpha(w, h));
}

UvRect FontAtlas::UvOf(const Glyph& g) const {
    // Depends on the picture's present height: row 64 is at 0.5 in a picture 128 high but at 0.25
    // once it has grown to 256. Glyphs therefore store pixels, not these coordinates.
    const float w = static_cast<float>(image_->width()), h = static_cast<float>(image_->height());
    return {g.atlasX / w, g.atlasY / h, (g.atlasX + g.width) / w, (g.atlasY + g.height) / h};
}

float FontAtlas::Kern(const Glyph& a, const Glyph& b) const {
    return stbtt_GetGlyphKernAdvance(&font_.impl_->info, a.index, b.index) * scale_;
}

// Fills the picture in shelves, left to right and then downwards, with one empty pixel between
// glyphs so that filtering does not mix neighbours. A first glyph of 20 x 30 goes to (1, 1), the
// next one starts at x = 22, and if the shelf's tallest is 30 the next shelf starts at y = 32. On
// failure x and y are left as they were.
bool FontAtlas::Place(int w, int h, int& x, int& y) {
    const int width = image_->width();
    if (w + 2 > width || h + 2 > kMaxHeight) return false;
    if (shelfX_ + w + 1 > width) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > image_->height()) {
        int height = image_->height();
        while (shelfY_ + h + 1 > height && height < kMaxHeight) height *= 2;
        if (shelfY_ + h + 1 > height) return false;
        // A taller picture keeps the rows it has (rows count from the top); batches that hold the
        // old one keep drawing it until they are rebuilt.
        auto grown = std::make_shared<platform::Image>(platform::Image::WhiteWithAlpha(width, height));
        // The width is unchanged, so a straight copy keeps every texel at its old column and row
        // and the stored glyph positions stay right.
        std::copy(image_->pixels().begin(), image_->pixels().end(), grown->pixels().begin());
        image_ = std::move(grown);
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

const Glyph& FontAtlas::Get(uint32_t cp) {
    // Glyphs that are empty or did not fit are kept too, so they are not tried again. References
    // stay valid as more glyphs are added, because unordered_map does not move its elements;
    // LayoutText relies on this for the previous glyph.
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
    const stbtt_fontinfo& info = font_.impl_->info;
    Glyph g;
    g.index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, g.index, &adv, &lsb);
    g.advance = adv * scale_;
    if (!stbtt_IsGlyphEmpty(&info, g.index)) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&info, g.index, scale_, scale_, &x0, &y0, &x1, &y1);
        g.left = x0;
        // stb_truetype's box has y pointing down, while Glyph has it up. With y0 = -30 and y1 = 5
        // the top is 30 and the height 35, so the bitmap ends 5 pixels below the baseline.
        g.top = -y0;
        g.width = x1 - x0;
        g.height = y1 - y0;
        if (g.width > 0 && g.height > 0) {
            int ax = 0, ay = 0;
            if (Place(g.width, g.height, ax, ay)) {
                std::vector<unsigned char> cov(static_cast<size_t>(g.width) * g.height);
                stbtt_MakeGlyphBitmap(&info, cov.data(), g.width, g.height, g.width, scale_, scale_, g.index);
                // Fetched only after Place, which may have put a new picture in image_.
                auto& px = image_->pixels();
                const int W = image_->width();
                for (int r = 0; r < g.height; ++r)
                    std::copy_n(&cov[static_cast<size_t>(r) * g.width], g.width, &px[static_cast<size_t>(ay + r) * W + ax]);
                image_->Touch({ax, ay, g.width, g.height});
                g.atlasX = ax;
                g.atlasY = ay;
                g.inAtlas = true;
            } else if (!fullLogged_) {
                fullLogged_ = true;
                log::Warn("font '", font_.name(), "' at ", pixelSize_, " px: the glyph atlas is full; new glyphs are not drawn");
            }
        }
    }
    return glyphs_.emplace(cp, g).first->second;
}

// ---------------------------------------------------------------- text

uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the payload bits of the first byte: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3
    // further bytes. E2 82 AC goes 0x2, 0x82, 0x20AC.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Refuses values written in more bytes than they need (C0 80 for 0), values past the Unicode
    // range and surrogates.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

namespace {

// Longer texts are cut: line breaking measures candidate lines again and again.
constexpr size_t kMaxCodepoints = 4096;

struct Line {
    size_t begin, end;  // code point indices, trailing spaces left out
    float width;        // pixels
};

}  // namespace

TextLayout LayoutText(Font& font, std::string_view text, const Rect& rect, const TextStyle& style, float pixelsPerUnit) {
    TextLayout out;
    // Zero, negative, NaN or infinite sizes return an empty layout, whose atlas is null.
    if (!(style.fontSize > 0) || !(pixelsPerUnit > 0) || !std::isfinite(style.fontSize * pixelsPerUnit)) return out;
    const float wanted = style.fontSize * pixelsPerUnit;
    const int px = static_cast<int>(std::lround(std::clamp(wanted, 1.0f, 100000.0f)));
    // For a 36-unit text at 2 pixels per unit this is the 72-pixel atlas and k below is 0.5. A
    // 200-unit text at the same density wants 400 pixels, gets the 256-pixel atlas, and k becomes
    // 200 / 256, about 0.78.
    FontAtlas& atlas = font.Atlas(px);
    // At a size the atlas holds, one atlas pixel covers one screen pixel; otherwise glyphs scale.
    const float k = px == atlas.pixelSize() ? 1.0f / pixelsPerUnit : style.fontSize / atlas.pixelSize();
    out.pixelSize = atlas.pixelSize();
    out.unitsPerPixel = k;

    std::vector<uint32_t> cps;
    for (size_t i = 0; i < text.size() && cps.size() < kMaxCodepoints;) {
        uint32_t cp = NextCodepoint(text, i);
        // Dropped so that "\r\n" makes one line break.
        if (cp == '\r') continue;
        if (cp == '\t') cp = ' ';
        cps.push_back(cp);
    }
    // Rasterise everything first: the atlas picture may be replaced by a taller one meanwhile.
    for (uint32_t cp : cps)
        if (cp != '\n') atlas.Get(cp);

    // Width of code points [b, e) in atlas pixels, kerning included. Spaces count like other
    // glyphs, so callers end the range at a word to leave trailing ones out.
    auto measure = [&](size_t b, size_t e) {
        float w = 0;
        const Glyph* prev = nullptr;
        for (size_t i = b; i < e; ++i) {
            const Glyph& g = atlas.Get(cps[i]);
            if (prev) w += atlas.Kern(*prev, g);
            w += g.advance;
            prev = &g;
        }
        return w;
    };

    const bool wrap = style.wrap && rect.width > 0;
    // In atlas pixels, to compare with measure: 100 units at k = 0.5 are 200 pixels.
    const float maxWidth = rect.width / k;
    std::vector<Line> lines;
    size_t paraStart = 0;
    // Each pass handles one paragraph and adds at least one line, even for an empty paragraph. An
    // empty text thus has one empty line, and "a\n" has two lines.
    while (true) {
        size_t paraEnd = paraStart;
        while (paraEnd < cps.size() && cps[paraEnd] != '\n') ++paraEnd;
        size_t i = paraStart;
        do {
            size_t lineStart = i, lineEnd = i, j = i;
            while (true) {
                size_t ws = j;
                while (ws < paraEnd && cps[ws] == ' ') ++ws;
                if (ws == paraEnd) break;
                size_t we = ws;
                while (we < paraEnd && cps[we] != ' ') ++we;
                // Adds words while they fit. The first word of a line is taken even when it is too
                // wide, otherwise the line would stay empty and the loop would not advance. With
                // room for "one two", the text "one two three" gives the ranges [0, 7) and [8,
                // 13).
                if (wrap && lineEnd > lineStart && measure(lineStart, we) > maxWidth) break;
                lineEnd = j = we;
                if (we == paraEnd) break;
            }
            lines.push_back(Line{lineStart, lineEnd, measure(lineStart, lineEnd)});
            i = lineEnd;
            while (i < paraEnd && cps[i] == ' ') ++i;
        } while (i < paraEnd);
        if (paraEnd >= cps.size()) break;
        paraStart = paraEnd + 1;
    }

    const float lineHeight = (atlas.ascent() - atlas.descent() + atlas.lineGap()) * style.lineSpacing * k;
    // `lines` is never empty here, so size() - 1 cannot wrap. With ascent 30, descent -10, no gap,
    // k = 1 and spacing 1.5, lines are 60 apart and three of them take 40 + 120 = 160.
    const float blockHeight = (atlas.ascent() - atlas.descent()) * k + lineHeight * static_cast<float>(lines.size() - 1);
    // y points up, so this is the block's upper edge. A block taller than the rectangle is not
    // cut; it runs past the edges that its alignment leaves free.
    float top = rect.yMax();
    if (style.vertical == VAlign::Middle) top = rect.center().y + blockHeight * 0.5f;
    if (style.vertical == VAlign::Bottom) top = rect.yMin() + blockHeight;

    float minX = rect.xMax(), maxWidthSeen = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        const float w = line.width * k;
        float x = rect.xMin();
        if (style.horizontal == HAlign::Center) x = rect.center().x - w * 0.5f;
        if (style.horizontal == HAlign::Right) x = rect.xMax() - w;
        minX = std::min(minX, x);
        maxWidthSeen = std::max(maxWidthSeen, w);
        out.lineWidths.push_back(w);
        const float baseline = top - atlas.ascent() * k - lineHeight * static_cast<float>(n);
        float pen = 0;
        const Glyph* prev = nullptr;
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = atlas.Get(cps[i]);
            if (prev) pen += atlas.Kern(*prev, g);
            // Spaces and glyphs that found no room in the atlas draw nothing but still move the
            // pen.
            if (g.inAtlas) {
                Rect r{x + (pen + g.left) * k, baseline + static_cast<float>(g.top - g.height) * k, g.width * k, g.height * k};
                out.glyphs.push_back(PlacedGlyph{r, atlas.UvOf(g)});
            }
            pen += g.advance;
            prev = &g;
        }
    }
    out.bounds = Rect{lines.empty() ? rect.xMin() : minX, top - blockHeight, maxWidthSeen, blockHeight};
    // Read last, so that it is the picture the coordinates above were computed for.
    out.atlas = atlas.image();
    return out;
}

// The alignment is irrelevant as only line widths are read. This goes through Font::Atlas like any
// layout, so measuring at a new size can evict another atlas. A font size that is not positive
// gives 0.
float MeasureText(Font& font, std::string_view text, float fontSize) {
    TextStyle s;
    s.fontSize = fontSize;
    s.wrap = false;
    TextLayout l = LayoutText(font, text, Rect{}, s, 1);
    float w = 0;
    for (float x : l.lineWidths) w = std::max(w, x);
    return w;
}

// ---------------------------------------------------------------- resource

namespace {
// The shared_ptr<void> still destroys the object as a Font, since the deleter travels with the
// pointer.
std::shared_ptr<void> LoadFont(const std::string&, const std::filesystem::path& file, std::string& error) {
    return Font::FromFile(file.string(), error);
}
}  // namespace

// The kind must stay the same text as Font::kResourceKind.
AXE_RESOURCE_LOADER(font, "font", ".ttf", LoadFont);

}  // namespace platform::ui
