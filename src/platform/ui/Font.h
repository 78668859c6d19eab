// TrueType fonts (resource kind "font": "Fonts/DejaVuSans-Bold" names data/Fonts/DejaVuSans-Bold.ttf),
// glyphs rasterised on demand into one atlas picture per pixel size, and the layout of a text in a
// rectangle (lines, word wrap, alignment).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Image.h"
#include "platform/scene/Fields.h"
#include "platform/ui/UiGeometry.h"

namespace platform::ui {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

class Font;

// One glyph rasterised at one pixel size. Pixel units, y up from the baseline.
struct Glyph {
    int index = 0;         // glyph index in the font (0: the font's missing-glyph box)
    float advance = 0;     // pen advance
    int left = 0, top = 0; // bitmap's top-left corner relative to the pen on the baseline
    int width = 0, height = 0;
    int atlasX = 0, atlasY = 0;  // top-left corner in the atlas (rows from the top)
    bool inAtlas = false;
};

// The glyphs of one font at one pixel size (the em size in pixels), in one atlas picture that
// grows as new glyphs are met. A picture shared with draw batches changes in place; its version
// grows whenever pixels are added.
class FontAtlas {
public:
    static constexpr int kMaxHeight = 2048;

    FontAtlas(const Font& font, int pixelSize);
    int pixelSize() const { return pixelSize_; }
    const Glyph& Get(uint32_t codepoint);
    std::shared_ptr<const platform::Image> image() const { return image_; }
    UvRect UvOf(const Glyph& g) const;

    // Line metrics in pixels: ascent above the baseline (> 0), descent below it (< 0), line gap.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }
    float Kern(const Glyph& a, const Glyph& b) const;

private:
    bool Place(int w, int h, int& x, int& y);

    const Font& font_;
    int pixelSize_;
    float scale_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::shared_ptr<platform::Image> image_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    bool fullLogged_ = false;
};

class Font {
public:
    static constexpr const char* kResourceKind = "font";
    // Raster sizes outside this range are clamped (and the glyphs drawn scaled).
    static constexpr int kMinPixelSize = 6;
    static constexpr int kMaxPixelSize = 256;
    // Atlases kept per font; the one used least recently goes first.
    static constexpr size_t kMaxAtlases = 12;

    ~Font();
    // A font from the bytes of a TrueType file; nullptr with `error` set when they are not one.
    static std::shared_ptr<Font> FromBytes(std::vector<unsigned char> bytes, const std::string& name, std::string& error);
    static std::shared_ptr<Font> FromFile(const std::string& path, std::string& error);
    // The game's font, "Fonts/DejaVuSans-Bold"; nullptr (logged once) when it cannot be read.
    static std::shared_ptr<Font> Default();

    const std::string& name() const { return name_; }
    FontAtlas& Atlas(int pixelSize);
    // The atlas of that size if it exists (nothing is made or evicted).
    FontAtlas* FindAtlas(int pixelSize) {
        auto it = atlases_.find(pixelSize);
        return it == atlases_.end() ? nullptr : it->second.get();
    }

private:
    friend class FontAtlas;
    struct Impl;
    Font();
    std::unique_ptr<Impl> impl_;
    std::string name_;
    std::map<int, std::unique_ptr<FontAtlas>> atlases_;
    std::map<int, uint64_t> lastUse_;
    uint64_t useCounter_ = 0;
};

struct TextStyle {
    float fontSize = 36;  // em size in canvas units
    HAlign horizontal = HAlign::Center;
    VAlign vertical = VAlign::Middle;
    bool wrap = true;          // break lines between words to fit the rectangle's width
    float lineSpacing = 1;     // multiple of the font's line height
};

struct PlacedGlyph {
    Rect rect;  // canvas units
    UvRect uv;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<float> lineWidths;  // canvas units, trailing spaces left out
    Rect bounds;                    // the block of lines: widest line, first ascent to last descent
    std::shared_ptr<const platform::Image> atlas;
    int pixelSize = 0;              // raster size used
    float unitsPerPixel = 1;        // canvas units per atlas pixel
};

// Lays `text` (UTF-8; '\n' breaks lines) out in `rect`. `pixelsPerUnit` is how many screen pixels
// one canvas unit covers, so the glyphs are rasterised at the size they are seen at.
TextLayout LayoutText(Font& font, std::string_view text, const Rect& rect, const TextStyle& style,
                      float pixelsPerUnit = 1);
// Width of the widest line of `text` set in one line per '\n', in canvas units.
float MeasureText(Font& font, std::string_view text, float fontSize);

// Next code point of a UTF-8 text from `i` (advanced); malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace platform::ui

template <>
struct platform::EnumInfo<platform::ui::HAlign> {
    static constexpr EnumEntry entries[] = {{"Left", 0}, {"Center", 1}, {"Right", 2}};
};
template <>
struct platform::EnumInfo<platform::ui::VAlign> {
    static constexpr EnumEntry entries[] = {{"Top", 0}, {"Middle", 1}, {"Bottom", 2}};
};
