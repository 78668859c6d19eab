// Material files: what they may say, and clear errors for what they may not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Image.h"
#include "platform/render/Material.h"
#include "platform/scene/Resources.h"

using namespace platform;

namespace {

// Both halves parse into the same material, so the second shows that a new file overwrites members
// the first one left set.
TEST(MaterialJson, ReadsEveryMemberAndKeepsDefaultsForTheRest) {
    Material m;
    std::string err;
    ASSERT_TRUE(Material::FromJson(R"({"color": "#ff000080", "transparent": true})", "a.json", m, err)) << err;
    EXPECT_NEAR(m.color.r, 1, 1e-6f);
    // The last two hex digits are alpha: 80 is 128 of 255, about 0.502.
    EXPECT_NEAR(m.color.a, 128 / 255.0f, 1e-6f);
    EXPECT_TRUE(m.transparent);
    EXPECT_TRUE(m.lit);
    EXPECT_FALSE(m.doubleSided);

    ASSERT_TRUE(Material::FromJson(
        R"({"name": "Cone", "color": [0.5, 0.25, 1], "lit": false, "doubleSided": true, "textureScale": [2, 3]})",
        "b.json", m, err))
        << err;
    EXPECT_EQ(m.name, "Cone");
    // An array of three numbers leaves alpha at 1. The comparison can be exact because 0.5 and
    // 0.25 have exact float forms.
    EXPECT_EQ(m.color, Color(0.5f, 0.25f, 1, 1));
    EXPECT_FALSE(m.lit);
    EXPECT_TRUE(m.doubleSided);
    EXPECT_EQ(m.textureScale, Vec2(2, 3));
}

TEST(MaterialJson, MistakesNameTheFileAndTheMember) {
    struct Case {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[1, 2]", "JSON object"},
        {R"({"colour": "#ffffff"})", "\"colour\""},
        {R"({"color": "red"})", "\"color\""},
        {R"({"color": [1, 2, 0]})", "0 to 1"},
        {R"({"color": [1, 0]})", "\"color\""},
        {R"({"lit": 1})", "true or false"},
        {R"({"textureScale": 2})", "[u, v]"},
        {R"({"texture": 5})", "resource path"},
        {R"({"texture": "../outside"})", "outside the data folder"},
        {R"({"texture": "Textures/NoSuchPicture"})", "cannot be read"},
    };
    // Each bad text gets a new material and error string, so nothing carries over from the case
    // before. The error must hold both the path passed in and the fragment for that mistake.
    for (const Case& c : cases) {
        Material m;
        // This colour appears in none of the texts, so a parser that wrote to the material before
        // failing would be noticed.
        m.color = Color(0.1f, 0.2f, 0.3f, 1);
        std::string err;
        EXPECT_FALSE(Material::FromJson(c.text, "Materials/X.json", m, err)) << c.text;
        EXPECT_NE(err.find("Materials/X.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.text << " -> " << err;
        EXPECT_EQ(m.color, Color(0.1f, 0.2f, 0.3f, 1)) << "a refused file leaves the material alone";
    }
}

// Resources keeps one root for the whole process, so each test points it at its own folder tree
// and puts the old root back afterwards.
class MaterialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = Resources::Root();
        // The process id keeps test programs running at the same time apart. Tests within one
        // process reuse the path one after another, which works because TearDown deletes it.
        dir_ = std::filesystem::temp_directory_path() / ("axe_materials_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "Materials");
        std::filesystem::create_directories(dir_ / "Textures");
        Resources::SetRoot(dir_);
    }
    void TearDown() override {
        // The root goes back before the folder is deleted, so it never names a folder that is
        // gone.
        Resources::SetRoot(old_);
        std::filesystem::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load follows. The subfolder must already exist, since opening a file does not create it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    std::filesystem::path old_, dir_;
};

TEST_F(MaterialFiles, LoadsByResourcePathWithItsPictureAndSharesIt) {
    Image pic(2, 1, Color(0, 1, 0, 1));
    std::string err;
    ASSERT_TRUE(pic.SavePng((dir_ / "Textures/Bark.png").string(), err)) << err;
    Write("Materials/Bark.json", R"({"color": "#804020", "texture": "Textures/Bark"})");
    auto m = Resources::Load<Material>("Materials/Bark");
    ASSERT_TRUE(m) << Resources::LastError();
    // The JSON has no name member, so this one comes from the resource path.
    EXPECT_EQ(m->name, "Bark");
    ASSERT_TRUE(m->texture);
    EXPECT_EQ(m->texture->width(), 2);
    EXPECT_EQ(m->texture->GetPixel(1, 0), Color(0, 1, 0, 1));
    EXPECT_EQ(m->texturePath, "Textures/Bark");
    // Comparing shared pointers checks for the same object, not merely equal contents.
    EXPECT_EQ(Resources::Load<Material>("Materials/Bark"), m);
}

TEST_F(MaterialFiles, ABrokenFileIsALoadErrorNotACrash) {
    Write("Materials/Bad.json", R"({"color": "#12"})");
    EXPECT_EQ(Resources::Load<Material>("Materials/Bad"), nullptr);
    EXPECT_NE(Resources::LastError().find("Bad.json"), std::string::npos);
    EXPECT_NE(Resources::LastError().find("\"color\""), std::string::npos);
    // The second failure must replace the message of the first, as the next check looks for the
    // new path.
    EXPECT_EQ(Resources::Load<Material>("Materials/Missing"), nullptr);
    EXPECT_NE(Resources::LastError().find("Missing"), std::string::npos);
}

}  // namespace
