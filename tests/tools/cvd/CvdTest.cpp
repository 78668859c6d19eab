// Readable for every player: the beasts' view cones, patrolling and alert, drawn by the game over
// each ground its levels use (read from the layouts), must stand apart from the ground and from each other by brightness
// and pattern, to normal eyes and with deuteranopia and protanopia simulated (axe_cvd's own
// simulation), not by hue alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Cvd.h"
#include "platform/json/Json.h"

namespace {

using cvd::Rgb;
using cvd::Vision;
using platform::JsonValue;

TEST(Cvd, RedAndGreenOfOneBrightnessMeetForRedGreenBlindEyesAndGreyStaysGrey) {
    const Rgb red{200, 60, 40}, green{90, 140, 40}, grey{128, 128, 128}, white{255, 255, 255};
    EXPECT_GT(cvd::Distance(red, green), 130);
    for (Vision v : {Vision::Deuteranopia, Vision::Protanopia}) {
        SCOPED_TRACE(cvd::VisionName(v));
        EXPECT_LT(cvd::Distance(cvd::Simulate(red, v), cvd::Simulate(green, v)), 70) << "red and green stay apart";
        EXPECT_LT(cvd::Distance(cvd::Simulate(grey, v), grey), 2.5);
        EXPECT_LT(cvd::Distance(cvd::Simulate(white, v), white), 2.5);
    }
    EXPECT_NEAR(cvd::ContrastRatio(Rgb{0, 0, 0}, white), 21, 1e-6);
    EXPECT_NEAR(cvd::ContrastRatio(grey, grey), 1, 1e-9);
    Vision v;
    EXPECT_TRUE(cvd::VisionFromName("protanopia", v) && v == Vision::Protanopia);
    EXPECT_FALSE(cvd::VisionFromName("tritanopia", v));
}

// The grounds the levels lay: every walkable ground, hill top, path and patch of their layouts.
std::vector<std::string> Grounds() {
    std::set<std::string> found;
    std::function<void(const JsonValue&)> walk = [&](const JsonValue& o) {
        bool walkable = false;
        std::string material;
        for (const JsonValue& c : o.value("components", JsonValue::array())) {
            const std::string type = c.value("type", "");
            walkable = walkable || type == "NavWalkable";
            if (type == "MeshRenderer") material = c["fields"].value("material", "");
        }
        const std::string name = o.value("name", "");
        const bool flat = name == "Top" || name.rfind("Patch", 0) == 0 || name.rfind("Strip", 0) == 0;
        if (!material.empty() && (walkable || flat)) found.insert(material.substr(material.find('/') + 1));
        for (const JsonValue& child : o.value("children", JsonValue::array())) walk(child);
    };
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(AXE_RESOURCE_DIR) / "Level")) {
        std::ifstream in(entry.path());
        walk(JsonValue::parse(in));
    }
    return {found.begin(), found.end()};
}

// Four grounds a picture, strips from the screen's bottom up, each with a patrolling cone on its
// left and an alert one on its right, seen from straight above.
constexpr int kStrips = 4;
constexpr int kW = 1080, kH = 1920;
constexpr float kCameraHeight = 30, kFov = 30;

// Screen pixels (from the top-left) of a point of the ground.
void ToPixel(float x, float z, int& px, int& py) {
    const float visibleH = 2 * kCameraHeight * std::tan(kFov * 0.5f * 3.14159265f / 180), visibleW = visibleH * kW / kH;
    px = static_cast<int>(std::lround(kW / 2 + x / visibleW * kW));
    py = static_cast<int>(std::lround(kH / 2 - z / visibleH * kH));
}

// The mean colour of the ground rectangle [x0, x1] x [z0, z1].
Rgb Area(const cvd::Picture& p, float x0, float z0, float x1, float z1) {
    int ax, ay, bx, by;
    ToPixel(x0, z1, ax, ay);
    ToPixel(x1, z0, bx, by);
    return cvd::Mean(p, ax, ay, bx - ax, by - ay);
}

class ConeColours : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("axeoar-cones-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The game's own data, with a first scene of the strips and cones alone.
        std::filesystem::copy(AXE_RESOURCE_DIR, dir / "res", std::filesystem::copy_options::recursive);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The strips of `grounds` (at most kStrips) and their cones, drawn by the game.
    bool Draw(const std::vector<std::string>& grounds, cvd::Picture& picture) {
        JsonValue objects = JsonValue::array();
        objects.push_back({{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, kCameraHeight, 0}}, {"rotation", {90, 0, 0}},
                           {"components", {{{"type", "Camera"}, {"fields", {{"fieldOfView", kFov}}}}}}});
        // The light of the play scene.
        std::ifstream play(std::filesystem::path(AXE_RESOURCE_DIR) / "Scenes" / "PlayScene.json");
        const JsonValue scene = JsonValue::parse(play);  // held: a loop over a part of a temporary would read freed memory
        for (const JsonValue& o : scene["objects"])
            if (o.value("name", "") == "Directional Light") objects.push_back(o);
        for (size_t i = 0; i < grounds.size(); ++i) {
            const float z = -6.0f + 4 * static_cast<float>(i);
            objects.push_back({{"name", grounds[i]}, {"position", {0, -0.05, z}},
                               {"components", {{{"type", "MeshFilter"}, {"fields", {{"shape", "box"}, {"size", {12, 0.1, 4}}}}},
                                               {{"type", "MeshRenderer"}, {"fields", {{"material", "Materials/" + grounds[i]}}}}}}});
            for (const auto& [x, material] : {std::pair{-2.0f, "BeastViewWhite"}, std::pair{2.0f, "BeastViewRed"}})
                objects.push_back({{"name", grounds[i] + material}, {"position", {x, 0.02, z}},
                                   {"components", {{{"type", "MeshFilter"}, {"fields", {{"shape", "plane"}, {"size", {2, 0, 3}}}}},
                                                   {{"type", "MeshRenderer"}, {"fields", {{"material", std::string("Materials/") + material}, {"castShadows", false}}}}}}});
        }
        std::ofstream(dir / "res" / "Scenes" / "BootScene.json") << JsonValue{{"objects", objects}}.dump(1);
        const std::string shot = (dir / "cones.png").string();
        const std::string cmd = std::string(AXE_BINARY_PATH) + " --screenshot " + shot + " --at 0.1 --resources " + (dir / "res").string() +
                                " --data-dir " + (dir / "data").string() + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        if (!cvd::Load(shot, picture)) return false;
        return picture.w == kW && picture.h == kH;
    }
    std::filesystem::path dir;
};

TEST_F(ConeColours, EveryConeStandsApartFromEveryGroundAndTheAlertOneFromThePatrollingOneByBrightnessAndPattern) {
    const std::vector<std::string> all = Grounds();
    ASSERT_GE(all.size(), 6u) << "the levels' grounds were not found";
    for (size_t first = 0; first < all.size(); first += kStrips) {
        const std::vector<std::string> grounds(all.begin() + static_cast<long>(first),
                                               all.begin() + static_cast<long>(std::min(all.size(), first + kStrips)));
        cvd::Picture picture;
        ASSERT_TRUE(Draw(grounds, picture));
        for (size_t i = 0; i < grounds.size(); ++i) {
            const float z = -6.0f + 4 * static_cast<float>(i);
            // The cones' fill over their middle, the ground between them, the alert cone's bands (a
            // light and a dark one, a tenth of its reach each) and its rim (the last tenth, at -z).
            const Rgb patrol = Area(picture, -2.6f, z - 0.9f, -1.4f, z + 1.0f), alert = Area(picture, 1.4f, z - 0.9f, 2.6f, z + 1.0f);
            const Rgb ground = Area(picture, -0.5f, z - 0.9f, 0.5f, z + 1.0f);
            const Rgb light = Area(picture, 1.4f, z + 1.24f, 2.6f, z + 1.4f), dark = Area(picture, 1.4f, z + 0.94f, 2.6f, z + 1.1f);
            const Rgb rim = Area(picture, 1.4f, z - 1.45f, 2.6f, z - 1.33f), patrolRim = Area(picture, -2.6f, z - 1.45f, -1.4f, z - 1.33f);
            for (Vision v : {Vision::Normal, Vision::Deuteranopia, Vision::Protanopia}) {
                SCOPED_TRACE(grounds[i] + ", " + cvd::VisionName(v));
                auto s = [v](Rgb c) { return cvd::Simulate(c, v); };
                EXPECT_GE(cvd::ContrastRatio(s(alert), s(ground)), 1.8) << "the alert cone melts into the ground";
                EXPECT_GE(cvd::ContrastRatio(s(patrol), s(ground)), 1.2) << "the patrolling cone melts into the ground";
                EXPECT_GE(cvd::ContrastRatio(s(patrolRim), s(ground)), 2.0) << "the patrolling cone's rim does not show";
                EXPECT_GE(cvd::ContrastRatio(s(alert), s(patrol)), 1.8) << "the two cones differ by hue alone";
                EXPECT_GE(cvd::ContrastRatio(s(light), s(dark)), 3.0) << "the alert cone's bands do not show";
                EXPECT_GE(cvd::ContrastRatio(s(rim), s(dark)), 4.0) << "the alert cone's rim does not show";
            }
        }
    }
}

}  // namespace
