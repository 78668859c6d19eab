// The interface's draw list over the 3D scene: screen batches on top in order, world batches
// depth tested in the scene, labels kept on top between the screen batches beneath them and the
// others, pictures uploaded and re-uploaded when they change.
#include "RenderFixture.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/render/UiDraw.h"

namespace rendertest {
namespace {

// A quad from (x0, y0) to (x1, y1), v = 0 at the top edge.
UiBatch Quad(float x0, float y0, float x1, float y1, Color c, std::shared_ptr<const Image> tex = nullptr, float z = 0) {
    UiBatch b;
    b.texture = std::move(tex);
    b.vertices = {{{x0, y0, z}, {0, 1}, c}, {{x1, y0, z}, {1, 1}, c}, {{x1, y1, z}, {1, 0}, c}, {{x0, y1, z}, {0, 0}, c}};
    b.indices = {0, 1, 2, 0, 2, 3};
    return b;
}

class ListSource : public UiSource {
public:
    UiDrawList list;
    int lastW = 0, lastH = 0;
    void BuildDrawList(UiDrawList& out, int w, int h) override {
        out = list;
        lastW = w;
        lastH = h;
    }
};

class UiRenderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        SetUiSource(&source);
        AddCamera({0, 0, -5}, {0, 0, 0});
        AddSun({0, 0, 0}, false);
        AddShape("box", "box", {0, 0, 0}, {1, 1, 1}, Mat(Color(1, 0, 0, 1), false));
    }
    void TearDown() override { SetUiSource(nullptr); }
    ListSource source;
};

TEST_F(UiRenderTest, ScreenBatchesDrawOverTheSceneInOrder) {
    const float cx = kW / 2.0f, cy = kH / 2.0f;
    source.list.screen.push_back(Quad(0, 0, cx + 5, cy + 5, Color(0, 1, 0, 1)));
    // Later batches go on top; a half-transparent one blends.
    source.list.screen.push_back(Quad(cx - 10, cy - 10, cx + 5, cy + 5, Color(1, 1, 1, 0.5f)));
    Image img = Draw();
    EXPECT_EQ(source.lastW, kW);
    EXPECT_EQ(source.lastH, kH);
    ExpectColor(img.GetPixel(10, 10), Color(0, 1, 0, 1), 1.5f / 255, "first batch over the sky");
    ExpectColor(img.GetPixel(static_cast<int>(cx) - 15, static_cast<int>(cy) - 15), Color(0, 1, 0, 1), 1.5f / 255,
                "first batch over the box");
    ExpectColor(img.GetPixel(static_cast<int>(cx), static_cast<int>(cy)), Color(0.5f, 1, 0.5f, 1), 3.0f / 255,
                "second batch blended over the first");
    EXPECT_GT(img.GetPixel(static_cast<int>(cx) + 15, static_cast<int>(cy)).r, 0.9f);  // the box beside them
    EXPECT_EQ(display->renderer().stats().uiBatches, 1);  // both in one call, in their order
}

TEST_F(UiRenderTest, PicturesAndPlainColoursInTurnDrawInOneCallInTheirOrder) {
    auto red = std::make_shared<Image>(4, 4, Color(1, 0, 0, 1));
    auto rows = std::make_shared<Image>(8, 2);  // yellow over cyan
    for (int x = 0; x < 8; ++x) {
        rows->SetPixel(x, 1, Color(1, 1, 0, 1));
        rows->SetPixel(x, 0, Color(0, 1, 1, 1));
    }
    source.list.screen.push_back(Quad(0, 0, 80, 80, Color::White(), red));
    source.list.screen.push_back(Quad(40, 40, 120, 120, Color(0, 0, 1, 1)));  // plain, over the red
    source.list.screen.push_back(Quad(60, 0, 100, 60, Color::White(), rows));  // over both
    source.list.screen.push_back(Quad(70, 20, 90, 50, Color(1, 1, 1, 0.5f), red));  // half over the rows
    Image img = Draw();
    ExpectColor(img.GetPixel(20, 20), Color(1, 0, 0, 1), 2.0f / 255, "the first picture");
    ExpectColor(img.GetPixel(50, 70), Color(0, 0, 1, 1), 2.0f / 255, "plain over it");
    ExpectColor(img.GetPixel(65, 50), Color(1, 1, 0, 1), 2.0f / 255, "the second picture's top row");
    ExpectColor(img.GetPixel(65, 8), Color(0, 1, 1, 1), 2.0f / 255, "its bottom row");
    ExpectColor(img.GetPixel(80, 47), Color(1, 0.5f, 0, 1), 3.0f / 255, "the first again, blended over it");
    EXPECT_EQ(display->renderer().stats().uiBatches, 1);
}

TEST_F(UiRenderTest, APictureTooBigForTheAtlasDrawsFromItsOwnTextureInItsPlace) {
    auto wide = std::make_shared<Image>(2100, 4, Color(0, 1, 1, 1));
    source.list.screen.push_back(Quad(0, 0, kW, kH, Color(0, 1, 0, 1)));
    source.list.screen.push_back(Quad(20, 20, 100, 100, Color::White(), wide));
    source.list.screen.push_back(Quad(60, 60, 140, 140, Color(1, 0, 0, 0.5f)));
    Image img = Draw();
    ExpectColor(img.GetPixel(10, 10), Color(0, 1, 0, 1), 2.0f / 255, "under it");
    ExpectColor(img.GetPixel(40, 40), Color(0, 1, 1, 1), 2.0f / 255, "the big picture");
    ExpectColor(img.GetPixel(80, 80), Color(0.5f, 0.5f, 0.5f, 1), 3.0f / 255, "blended over it");
    ExpectColor(img.GetPixel(120, 120), Color(0.5f, 0.5f, 0, 1), 3.0f / 255, "blended over the first");
    EXPECT_EQ(display->renderer().stats().uiBatches, 3);
}

TEST_F(UiRenderTest, PicturesKeepTheirTopRowAtTheTopAndReuploadWhenChanged) {
    auto pic = std::make_shared<Image>(2, 2);
    pic->SetPixel(0, 1, Color(1, 1, 0, 1));  // top left
    pic->SetPixel(1, 1, Color(0, 1, 1, 1));  // top right
    pic->SetPixel(0, 0, Color(1, 0, 1, 1));  // bottom left
    pic->SetPixel(1, 0, Color(0, 0, 0, 1));  // bottom right
    source.list.screen.push_back(Quad(0, 0, 100, 100, Color::White(), pic));
    Image img = Draw();
    ExpectColor(img.GetPixel(5, 95), Color(1, 1, 0, 1), 2.0f / 255, "top left");
    ExpectColor(img.GetPixel(95, 95), Color(0, 1, 1, 1), 2.0f / 255, "top right");
    ExpectColor(img.GetPixel(5, 5), Color(1, 0, 1, 1), 2.0f / 255, "bottom left");
    ExpectColor(img.GetPixel(95, 5), Color(0, 0, 0, 1), 2.0f / 255, "bottom right");

    pic->SetPixel(1, 0, Color(1, 1, 1, 1));  // raises the version
    ExpectColor(Draw().GetPixel(95, 5), Color(1, 1, 1, 1), 2.0f / 255, "after the change");

    // Pixels written directly count once the picture is touched.
    pic->pixels()[0] = 0;  // top left loses its red
    pic->Touch();
    ExpectColor(Draw().GetPixel(5, 95), Color(0, 1, 0, 1), 2.0f / 255, "after touching");
}

TEST_F(UiRenderTest, AWhitePictureKeptAsItsAlphaDrawsAsItsRgbaTwinInTheAtlasAndOnItsOwn) {
    // Left half opaque, right half clear; one small enough for the atlas, one too wide for it.
    auto halves = [](int w, int h) {
        auto img = std::make_shared<Image>(Image::WhiteWithAlpha(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x) img->SetPixel(x, y, Color(1, 1, 1, 1));
        return img;
    };
    auto small = halves(16, 16), wide = halves(2100, 16);
    EXPECT_EQ(small->channels(), 1);
    EXPECT_EQ(small->pixels().size(), 16u * 16u);
    source.list.screen.push_back(Quad(0, 0, kW, kH, Color(0, 0, 1, 1)));
    source.list.screen.push_back(Quad(0, 0, 80, 60, Color(1, 0, 0, 1), small));
    source.list.screen.push_back(Quad(0, 80, 80, 140, Color(0, 1, 0, 1), wide));
    Image img = Draw();
    ExpectColor(img.GetPixel(10, 30), Color(1, 0, 0, 1), 2.0f / 255, "the small one's opaque half, tinted");
    ExpectColor(img.GetPixel(70, 30), Color(0, 0, 1, 1), 2.0f / 255, "its clear half");
    ExpectColor(img.GetPixel(10, 110), Color(0, 1, 0, 1), 2.0f / 255, "the wide one's opaque half, tinted");
    ExpectColor(img.GetPixel(70, 110), Color(0, 0, 1, 1), 2.0f / 255, "its clear half");
    EXPECT_EQ(display->renderer().stats().uiBatches, 2);  // the wide one from its own texture
}

TEST_F(UiRenderTest, TintMultipliesThePicture) {
    auto pic = std::make_shared<Image>(1, 1, Color(1, 1, 1, 1));
    source.list.screen.push_back(Quad(0, 0, 50, 50, Color(0.2f, 0.4f, 0.6f, 1), pic));
    ExpectColor(Draw().GetPixel(25, 25), Color(0.2f, 0.4f, 0.6f, 1), 2.0f / 255, "tinted");
}

TEST_F(UiRenderTest, WorldBatchesAreHiddenBehindTheSceneAndShowInFrontOfIt) {
    // A 4 x 4 m canvas at z = 2 behind the box: the box stays in front of it.
    UiWorldBatch behind;
    behind.model = glm::translate(Mat4(1), Vec3(0, 0, 2));
    behind.batch = Quad(-2, -2, 2, 2, Color(0, 0, 1, 1));
    source.list.world.push_back(behind);
    Image img = Draw();
    EXPECT_GT(img.GetPixel(kW / 2, kH / 2).r, 0.9f);
    ExpectColor(At(img, camera, {1.5f, 0, 2}), Color(0, 0, 1, 1), 2.0f / 255, "canvas beside the box");

    source.list.world[0].model = glm::translate(Mat4(1), Vec3(0, 0, -1));
    source.list.world[0].batch.vertices[0].color.a = 0.5f;
    for (auto& v : source.list.world[0].batch.vertices) v.color = Color(0, 0, 1, 0.5f);
    ExpectColor(Draw().GetPixel(kW / 2, kH / 2), Color(0.5f, 0, 0.5f, 1), 3.0f / 255, "canvas blended in front");
}

TEST_F(UiRenderTest, LabelsOnTopDrawOverTheScreenBatchesBeneathThemAndUnderTheOthers) {
    // A label kept on top behind the box (it shows all the same), a screen batch beneath the labels
    // over the whole screen, and one of the others over the left half.
    UiWorldBatch label;
    label.model = glm::translate(Mat4(1), Vec3(0, 0, 2));
    label.batch = Quad(-1, -1, 1, 1, Color(0, 0, 1, 1));
    label.onTop = true;
    source.list.world.push_back(label);
    source.list.beneath.push_back(Quad(0, 0, kW, kH, Color(0, 1, 0, 1)));
    source.list.screen.push_back(Quad(0, 0, kW / 2.0f, kH, Color(1, 1, 0, 1)));
    Image img = Draw();
    ExpectColor(At(img, camera, {0.5f, 0, 2}), Color(0, 0, 1, 1), 2.0f / 255, "the label over the batch beneath it");
    ExpectColor(At(img, camera, {-0.5f, 0, 2}), Color(1, 1, 0, 1), 2.0f / 255, "the other batch over the label");
    ExpectColor(img.GetPixel(kW - 5, 5), Color(0, 1, 0, 1), 2.0f / 255, "the batch beneath over the scene");
}

TEST_F(UiRenderTest, ABatchNamingMissingVerticesIsSkipped) {
    UiBatch bad = Quad(0, 0, 50, 50, Color(0, 1, 0, 1));
    bad.indices.push_back(99);
    bad.indices.push_back(0);
    bad.indices.push_back(1);
    source.list.screen.push_back(bad);
    LogCapture log;
    Image img = Draw();
    EXPECT_NE(img.GetPixel(25, 25).g, 1.0f);
    EXPECT_TRUE(log.Contains("interface batch"));
}

}  // namespace
}  // namespace rendertest
