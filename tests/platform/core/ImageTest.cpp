// Pictures written as PNG files read back as they were, see-through or opaque, and a file that
// cannot be written says so without leaving half a file; a picture tells what changed since a version.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <unistd.h>

#include <filesystem>

#include "platform/core/Image.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

class PngFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test process: the tests run side by side, and one's TearDown must not take
        // another's files away.
        dir_ = fs::temp_directory_path() / ("axeoar-png-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A picture of every byte value in turn, alpha included unless `opaque`.
    static Image Pattern(int w, int h, bool opaque) {
        Image img(w, h);
        for (size_t i = 0; i < img.pixels().size(); ++i)
            img.pixels()[i] = (opaque && i % 4 == 3) ? 255 : static_cast<uint8_t>((i * 37 + i / 97) & 0xff);
        return img;
    }
    static int Channels(const fs::path& file) {
        int w = 0, h = 0, n = 0;
        return stbi_info(file.string().c_str(), &w, &h, &n) ? n : -1;
    }

    fs::path dir_;
};

TEST_F(PngFiles, PicturesReadBackAsTheyWereWritten) {
    struct Case {
        const char* what;
        int w, h;
        bool opaque, clear;
        int channels;
    } cases[] = {
        {"see-through", 37, 23, false, false, 4},
        {"opaque", 64, 8, true, false, 4},
        {"see-through, cleared after", 5, 300, false, true, 4},
        {"opaque, cleared after: written without alpha", 301, 7, true, true, 3},
    };
    for (const Case& c : cases) {
        const Image original = Pattern(c.w, c.h, c.opaque);
        Image written = original;
        const fs::path file = dir_ / "picture.png";
        std::string err;
        ASSERT_TRUE(c.clear ? written.SavePngAndClear(file.string(), err) : written.SavePng(file.string(), err))
            << c.what << ": " << err;
        EXPECT_EQ(written.empty(), c.clear) << c.what;
        EXPECT_EQ(Channels(file), c.channels) << c.what;
        EXPECT_FALSE(fs::exists(dir_ / "picture.png.tmp")) << c.what;
        Image back;
        ASSERT_TRUE(Image::LoadPng(file.string(), back, err)) << c.what << ": " << err;
        ASSERT_EQ(back.width(), c.w) << c.what;
        ASSERT_EQ(back.height(), c.h) << c.what;
        EXPECT_EQ(back.pixels(), original.pixels()) << c.what;
    }
}

TEST_F(PngFiles, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
    const Image img = Pattern(4, 4, true);
    std::string err;
    const fs::path file = dir_ / "no such folder" / "picture.png";
    EXPECT_FALSE(img.SavePng(file.string(), err));
    EXPECT_NE(err.find("picture.png"), std::string::npos) << err;
    EXPECT_FALSE(Image().SavePng((dir_ / "empty.png").string(), err));
    EXPECT_NE(err.find("empty"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir_ / "empty.png"));
}

TEST(WhiteWithAlpha, KeepsOneByteAPixelAndReadsAsWhiteOfThatAlpha) {
    Image img = Image::WhiteWithAlpha(3, 2, 0.0f);
    EXPECT_EQ(img.channels(), 1);
    ASSERT_EQ(img.pixels().size(), 6u);
    img.SetPixel(2, 1, Color(0.3f, 0.2f, 0.1f, 1));  // only its alpha is kept
    img.pixels()[3] = 51;                              // row 1 from the top, column 0: (0, 0) from the bottom
    EXPECT_EQ(img.GetPixel(2, 1), Color(1, 1, 1, 1));
    EXPECT_EQ(img.GetPixel(1, 1), Color(1, 1, 1, 0));
    EXPECT_EQ(img.GetPixel(0, 0), Color(1, 1, 1, 0.2f));
    std::vector<uint8_t> scratch;
    const uint8_t* rgba = img.Rgba8Rows(0, 2, scratch);
    const std::vector<uint8_t> want = {255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 255,
                                       255, 255, 255, 51, 255, 255, 255, 0, 255, 255, 255, 0};
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 24), want);
    rgba = img.Rgba8Rows(1, 1, scratch);
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 12), std::vector<uint8_t>(want.begin() + 12, want.end()));
    // An RGBA8 picture gives its own bytes.
    Image full(2, 2, Color(1, 0, 0, 1));
    EXPECT_EQ(full.Rgba8Rows(1, 1, scratch), full.pixels().data() + 8);
}

TEST_F(PngFiles, AWhitePictureOfOneByteAPixelIsWrittenInRgba) {
    Image img = Image::WhiteWithAlpha(4, 3, 0.0f);
    img.SetPixel(1, 2, Color(1, 1, 1, 1));
    const fs::path file = dir_ / "alpha.png";
    std::string error;
    ASSERT_TRUE(img.SavePng(file.string(), error)) << error;
    Image back;
    ASSERT_TRUE(Image::LoadPng(file.string(), back, error)) << error;
    EXPECT_EQ(back.channels(), 4);
    EXPECT_EQ(back.GetPixel(1, 2), Color(1, 1, 1, 1));
    EXPECT_EQ(back.GetPixel(0, 0), Color(1, 1, 1, 0));
}

}  // namespace

TEST(ChangedRegion, IsTheUnionOfTheChangesSinceAVersionOrAllOfThePicture) {
    using R = Image::Region;
    Image img = Image::WhiteWithAlpha(64, 32);
    const uint32_t start = img.version();
    EXPECT_TRUE(img.ChangedSince(start).empty());
    img.Touch(R{4, 2, 10, 6});
    EXPECT_EQ(img.ChangedSince(start), (R{4, 2, 10, 6}));
    const uint32_t one = img.version();
    img.Touch(R{30, 20, 5, 5});
    img.Touch(R{60, 30, 10, 10});  // clipped to the picture
    img.Touch(R{70, 0, 4, 4});     // outside it: nothing
    EXPECT_EQ(img.ChangedSince(one), (R{30, 20, 34, 12}));
    EXPECT_EQ(img.ChangedSince(start), (R{4, 2, 60, 30}));
    // SetPixel counts rows from the bottom, the region from the top.
    const uint32_t two = img.version();
    img.SetPixel(3, 0, Color::White());
    EXPECT_EQ(img.ChangedSince(two), (R{3, 31, 1, 1}));

    // Further back than the changes kept, a version from after this one, a change all over and a
    // picture put in place of this one: all of it.
    const R all{0, 0, 64, 32};
    for (int i = 0; i < 40; ++i) img.Touch(R{i, 0, 1, 1});
    EXPECT_EQ(img.ChangedSince(two), all);
    EXPECT_EQ(img.ChangedSince(img.version() + 5), all);
    const uint32_t three = img.version();
    img.Touch();
    EXPECT_EQ(img.ChangedSince(three), all);
    const uint32_t four = img.version();
    img.Touch(R{1, 1, 2, 2});
    EXPECT_EQ(img.ChangedSince(three), all) << "a change all over stays all over";
    EXPECT_EQ(img.ChangedSince(four), (R{1, 1, 2, 2}));
    const uint32_t five = img.version();
    img = Image::WhiteWithAlpha(64, 32, 1.0f);
    EXPECT_GT(img.version(), five);
    EXPECT_EQ(img.ChangedSince(five), all);
}

TEST(ChangedRegion, ReadsAsRgba8RowsOfItsOwnWidth) {
    Image img = Image::WhiteWithAlpha(4, 3);
    for (int i = 0; i < 12; ++i) img.pixels()[i] = static_cast<uint8_t>(i * 10);
    std::vector<uint8_t> scratch;
    const uint8_t* p = img.Rgba8Region({1, 1, 2, 2}, scratch);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 16), (std::vector<uint8_t>{255, 255, 255, 50, 255, 255, 255, 60,  //
                                                                      255, 255, 255, 90, 255, 255, 255, 100}));
    Image rgba(3, 2, Color(0, 0, 0, 1));
    rgba.SetPixel(2, 0, Color(1, 0, 0, 1));  // bottom row, last column
    p = rgba.Rgba8Region({2, 1, 1, 1}, scratch);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(rgba.Rgba8Region({0, 1, 3, 1}, scratch), rgba.pixels().data() + 12) << "whole rows: its own bytes";
}
