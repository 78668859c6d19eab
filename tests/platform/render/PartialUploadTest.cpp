// A font's atlas that grows by a few glyphs sends the GL only the texels of those glyphs, in its
// own texture and in the interface's atlas, and after several such changes the texels on the GPU
// are the picture's; a picture of a new size goes up whole.
#include "RenderFixture.h"

#include <string_view>

#include "platform/render/GpuCache.h"
#include "platform/render/UiAtlas.h"
#include "platform/render/UiDraw.h"
#include "platform/ui/Font.h"

namespace rendertest {
namespace {

class PartialUpload : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        font = ui::Font::Default();
        ASSERT_TRUE(font) << "the bundled font data/Fonts/DejaVuSans-Bold.ttf is missing";
    }

    // The RGBA8 texels of `w` x `h` at (x, y) of a texture, rows from its first.
    static std::vector<uint8_t> ReadBack(GLuint texture, int x, int y, int w, int h) {
        GLint was = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &was);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(was));
        glDeleteFramebuffers(1, &fbo);
        return out;
    }
    static std::vector<uint8_t> Rgba(const Image& image) {
        std::vector<uint8_t> scratch;
        const uint8_t* p = image.Rgba8Rows(0, image.height(), scratch);
        return {p, p + static_cast<size_t>(image.width()) * image.height() * 4};
    }
    // Adds the glyphs of `text` not in the atlas yet; the texels they cover.
    static uint64_t AddGlyphs(ui::FontAtlas& atlas, std::string_view text) {
        uint64_t texels = 0;
        for (char c : text) {
            const size_t before = atlas.image()->version();
            const ui::Glyph& g = atlas.Get(static_cast<unsigned char>(c));
            if (atlas.image()->version() != before) texels += static_cast<uint64_t>(g.width) * g.height;
        }
        return texels;
    }

    std::shared_ptr<ui::Font> font;
};

TEST_F(PartialUpload, ATextureTakesOnlyTheNewGlyphsAndEndsEqualToThePicture) {
    ui::FontAtlas atlas(*font, 40);
    AddGlyphs(atlas, "Level 1");
    GpuCache cache;
    const GLuint id = cache.Texture(atlas.image(), 0);
    const int w = atlas.image()->width(), h = atlas.image()->height();
    EXPECT_EQ(cache.texelsUploaded(), static_cast<uint64_t>(w) * h) << "first upload: all of it";
    // One new glyph a frame, then several between two frames (their rectangles' union).
    for (std::string_view text : {"W", "%", "SHOP 250 coins", "", "Midnight Hat"}) {
        SCOPED_TRACE(std::string(text));
        const uint32_t version = atlas.image()->version();
        const uint64_t glyphs = AddGlyphs(atlas, text), before = cache.texelsUploaded();
        ASSERT_EQ(atlas.image()->width(), w);
        ASSERT_EQ(atlas.image()->height(), h) << "a picture big enough for these texts";
        EXPECT_EQ(cache.Texture(atlas.image(), 0), id);
        const Image::Region r = atlas.image()->ChangedSince(version);
        EXPECT_EQ(cache.texelsUploaded() - before, static_cast<uint64_t>(r.w) * r.h);
        EXPECT_GE(static_cast<uint64_t>(r.w) * r.h, glyphs);
        if (text.size() == 1) {
            EXPECT_EQ(cache.texelsUploaded() - before, glyphs) << "one glyph: its own texels";
        }
        EXPECT_LT(cache.texelsUploaded() - before, static_cast<uint64_t>(w) * h / 4);
    }
    EXPECT_TRUE(ReadBack(id, 0, 0, w, h) == Rgba(*atlas.image())) << "the texels on the GPU are the picture's";

    // A new size goes up whole, as a new texture of that size.
    auto picture = std::make_shared<Image>(Image::WhiteWithAlpha(8, 4, 0.5f));
    cache.Texture(picture, 0);
    *picture = Image::WhiteWithAlpha(16, 8, 1.0f);
    const uint64_t before = cache.texelsUploaded();
    const GLuint grown = cache.Texture(picture, 0);
    EXPECT_EQ(cache.texelsUploaded() - before, 16u * 8u);
    EXPECT_TRUE(ReadBack(grown, 0, 0, 16, 8) == Rgba(*picture));
}

TEST_F(PartialUpload, TheInterfaceAtlasTakesOnlyTheNewGlyphsAndKeepsThePicture) {
    ui::FontAtlas atlas(*font, 32);
    AddGlyphs(atlas, "TAP TO START");
    UiDrawList list;
    UiBatch text;
    text.texture = atlas.image();
    list.screen.push_back(text);
    UiAtlas ui;
    ui.Prepare(list);
    const int w = atlas.image()->width(), h = atlas.image()->height();
    for (std::string_view more : {"x", "Drag anywhere to walk", "q", "0123456789"}) {
        SCOPED_TRACE(std::string(more));
        const uint32_t version = atlas.image()->version();
        const uint64_t glyphs = AddGlyphs(atlas, more), before = ui.texelsUploaded();
        ASSERT_EQ(atlas.image()->height(), h);
        ui.Prepare(list);
        const Image::Region r = atlas.image()->ChangedSince(version);
        // Glyphs keep off the picture's edges, so its border of edge copies stays as it was.
        EXPECT_EQ(ui.texelsUploaded() - before, static_cast<uint64_t>(r.w) * r.h);
        if (more.size() == 1) {
            EXPECT_EQ(ui.texelsUploaded() - before, glyphs);
        }
    }
    Vec4 rect;
    ASSERT_TRUE(ui.Find(atlas.image().get(), rect));
    const int x = static_cast<int>(std::lround(rect.x * UiAtlas::kWidth));
    const int y = static_cast<int>(std::lround(rect.y * ui.height()));
    EXPECT_TRUE(ReadBack(ui.texture(), x, y, w, h) == Rgba(*atlas.image()));
}

}  // namespace
}  // namespace rendertest
