// Draws the game's pictures (coin, switch, gear, log, need-wood badge, the traps' net, the view
// cone's fill, the joystick's ring and knob, the pointer to the ship) as PNG files into data/Sprites,
// and with --icons the app's icons for the browser's home screen (web/icons).
// Shapes are signed distance fields, so edges are smooth at any size they are drawn.
//
//   axe_sprites [--out DIR] [--icons DIR]
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba Hex(uint32_t rgb, float a = 1) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0}) {}

    // Paints `c` where the distance field is below 0, with a one-pixel soft edge.
    void Fill(const std::function<float(float, float)>& sdf, Rgba c) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                float d = sdf(x + 0.5f, y + 0.5f);
                float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover <= 0) continue;
                Blend(px_[static_cast<size_t>(y) * w_ + x], c, cover);
            }
    }

    bool Save(const std::string& path) const {
        std::vector<uint8_t> bytes(px_.size() * 4);
        for (size_t i = 0; i < px_.size(); ++i) {
            const Rgba& p = px_[i];
            // Straight (not premultiplied) colour, as the renderer blends it.
            float a = p.a;
            auto ch = [&](float v) { return static_cast<uint8_t>(std::lround(std::clamp(a > 0 ? v / a : 0.0f, 0.0f, 1.0f) * 255)); };
            bytes[i * 4 + 0] = ch(p.r);
            bytes[i * 4 + 1] = ch(p.g);
            bytes[i * 4 + 2] = ch(p.b);
            bytes[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
        return stbi_write_png(path.c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
    }

private:
    // Source-over with premultiplied storage.
    static void Blend(Rgba& dst, Rgba c, float cover) {
        float a = c.a * cover;
        dst.r = c.r * a + dst.r * (1 - a);
        dst.g = c.g * a + dst.g * (1 - a);
        dst.b = c.b * a + dst.b * (1 - a);
        dst.a = a + dst.a * (1 - a);
    }
    int w_, h_;
    std::vector<Rgba> px_;
};

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float RoundRect(float x, float y, float cx, float cy, float hw, float hh, float r) {
    float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

void Coin(const std::string& dir) {
    Canvas c(128, 128);
    c.Fill([](float x, float y) { return Circle(x, y, 64, 66, 60); }, Hex(0xb8860b));        // rim shadow
    c.Fill([](float x, float y) { return Circle(x, y, 64, 62, 60); }, Hex(0xffc928));        // face
    c.Fill([](float x, float y) { return Circle(x, y, 64, 62, 44); }, Hex(0xf4a91d));        // inner disc
    c.Fill([](float x, float y) { return std::abs(Circle(x, y, 64, 62, 44)) - 3; }, Hex(0xffe27a));  // ring
    c.Fill([](float x, float y) { return RoundRect(x, y, 64, 62, 9, 24, 6); }, Hex(0xffe27a));        // embossed bar
    c.Fill([](float x, float y) { return Circle(x, y, 44, 38, 10); }, Hex(0xffffff, 0.55f));           // shine
    c.Save(dir + "/Coin.png");
}

void Switch(const std::string& dir, bool on) {
    Canvas c(200, 100);
    c.Fill([](float x, float y) { return RoundRect(x, y, 100, 52, 92, 42, 42); }, Hex(0x000000, 0.18f));
    c.Fill([](float x, float y) { return RoundRect(x, y, 100, 48, 92, 42, 42); }, on ? Hex(0x4cd964) : Hex(0xb8bec7));
    float kx = on ? 142 : 58;
    c.Fill([kx](float x, float y) { return Circle(x, y, kx, 52, 36); }, Hex(0x000000, 0.2f));
    c.Fill([kx](float x, float y) { return Circle(x, y, kx, 48, 36); }, Hex(0xffffff));
    c.Save(dir + (on ? "/SwitchOn.png" : "/SwitchOff.png"));
}

void Gear(const std::string& dir) {
    Canvas c(128, 128);
    auto gear = [](float x, float y) {
        float dx = x - 64, dy = y - 64;
        float a = std::atan2(dy, dx), r = std::hypot(dx, dy);
        // Eight teeth: the rim's radius swings between 44 and 58 with flat tops.
        float t = std::clamp(std::cos(a * 8) * 2.2f, -1.0f, 1.0f);
        float rim = 51 + 7 * t;
        return std::max(r - rim, 20 - r);  // a ring with a hole
    };
    c.Fill(gear, Hex(0xffffff));
    c.Save(dir + "/Gear.png");
}

void Log(const std::string& dir) {
    Canvas c(128, 128);
    c.Fill([](float x, float y) { return RoundRect(x, y, 60, 66, 48, 26, 26); }, Hex(0x8b5a2b));
    c.Fill([](float x, float y) { return Circle(x, y, 96, 66, 26); }, Hex(0xe8c48a));
    c.Fill([](float x, float y) { return std::abs(Circle(x, y, 96, 66, 14)) - 2.5f; }, Hex(0xb9854d));
    c.Fill([](float x, float y) { return RoundRect(x, y, 44, 56, 26, 3, 3); }, Hex(0x6b4220));
    c.Fill([](float x, float y) { return RoundRect(x, y, 52, 76, 22, 3, 3); }, Hex(0x6b4220));
    c.Save(dir + "/Log.png");
}

// The need-wood badge over the lumberjack's head, and its golden look once the need is nearly met.
void NeedWood(const std::string& dir, bool full) {
    Canvas c(260, 112);
    c.Fill([](float x, float y) { return RoundRect(x, y, 130, 60, 124, 50, 26); }, Hex(0x000000, 0.25f));
    c.Fill([](float x, float y) { return RoundRect(x, y, 130, 56, 124, 50, 26); }, full ? Hex(0xffd23f) : Hex(0x5a3a22, 0.9f));
    c.Fill([](float x, float y) { return std::abs(RoundRect(x, y, 130, 56, 118, 44, 21)) - 2; },
           full ? Hex(0xfff1a8) : Hex(0x8b5a2b));
    c.Save(dir + (full ? "/NeedWoodFull.png" : "/NeedWood.png"));
}

// A rope net that repeats across a surface: two families of diagonal cords with knots where they
// cross, see-through between them (the trap's nets).
void Net(const std::string& dir) {
    Canvas c(128, 128);
    auto cords = [](float x, float y) {
        // Distance to the nearest line x + y = 64k and x - y = 64k (period 64 px along each axis).
        auto toLine = [](float v) {
            float m = std::fmod(v, 64.0f);
            if (m < 0) m += 64;
            return std::min(m, 64 - m) / std::sqrt(2.0f);
        };
        return std::min(toLine(x + y), toLine(x - y)) - 3.5f;
    };
    c.Fill(cords, Hex(0x5b3f22, 0.9f));
    // Knots where the cords cross: every (32 i, 32 j) with i + j even.
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            if ((i + j) % 2 == 0) {
                float kx = 32.0f * i, ky = 32.0f * j;
                c.Fill([kx, ky](float x, float y) { return Circle(x, y, kx, ky, 6); }, Hex(0x4a3218));
            }
    c.Save(dir + "/Net.png");
}

// The fill of a patrolling beast's view cone, read down the picture from the beast (top row) to the
// rim of the cone (bottom row): white, fading with distance, inside a dark rim, so that the cone's
// edge shows on the light grounds (sand) where a white fill alone would hardly show.
void ViewFan(const std::string& dir) {
    Canvas c(8, 128);
    for (int row = 0; row < 128; ++row) {
        float v = (row + 0.5f) / 128;
        float y = static_cast<float>(row);
        auto line = [y](float, float py) { return std::abs(py - (y + 0.5f)) - 0.5f; };
        c.Fill(line, v > 0.9f ? Hex(0x1b2a3a, 0.9f) : Hex(0xffffff, 1.0f - 0.4f * v));
    }
    c.Save(dir + "/ViewFan.png");
}

// The alert cone's fill: bands across the reach, red and near black, under a light rim, so that it
// stands apart from the ground and from the patrolling cone by its brightness and its pattern, not
// by its hue alone (red and green look alike to many players). Its own colours: the material is
// white.
void ViewFanAlert(const std::string& dir) {
    Canvas c(8, 128);
    for (int row = 0; row < 128; ++row) {
        const float v = (row + 0.5f) / 128;
        const float y = static_cast<float>(row);
        auto line = [y](float, float py) { return std::abs(py - (y + 0.5f)) - 0.5f; };
        if (v > 0.9f) {
            c.Fill(line, Hex(0xffe4e0, 0.95f));
        } else {
            const bool dark = static_cast<int>(v * 10) % 2 == 1;
            c.Fill(line, dark ? Hex(0x000000, 0.85f) : Hex(0xff5a4a, 0.9f - 0.2f * v));
        }
    }
    c.Save(dir + "/ViewFanAlert.png");
}

// The floating joystick: a ring where the press began and the knob under the finger. Drawn large
// (the stick is a few hundred pixels across on a phone) so they stay smooth when scaled.
void StickRing(const std::string& dir) {
    Canvas c(256, 256);
    c.Fill([](float x, float y) { return Circle(x, y, 128, 128, 124); }, Hex(0x0b2a44, 0.22f));             // glass
    c.Fill([](float x, float y) { return std::abs(Circle(x, y, 128, 128, 119)) - 4.5f; }, Hex(0x0b2a44, 0.3f));  // rim shade
    c.Fill([](float x, float y) { return std::abs(Circle(x, y, 128, 128, 118)) - 3.5f; }, Hex(0xffffff, 0.85f)); // rim
    c.Fill([](float x, float y) { return std::abs(Circle(x, y, 128, 128, 70)) - 1.5f; }, Hex(0xffffff, 0.22f));  // inner guide
    // Four arrow heads inside the rim, pointing out.
    for (int k = 0; k < 4; ++k) {
        const float a = k * 1.5707963f, ca = std::cos(a), sa = std::sin(a);
        c.Fill(
            [ca, sa](float x, float y) {
                // In the arrow's own frame: u along the direction out, v across it.
                float dx = x - 128, dy = y - 128;
                float u = dx * ca + dy * sa - 98, v = -dx * sa + dy * ca;
                // A small rounded triangle with its tip at u = 9.
                float edge = std::max(std::abs(v) * 0.8f + (u - 9) * 0.6f, -u - 7);
                return edge - 1.0f;
            },
            Hex(0xffffff, 0.7f));
    }
    c.Save(dir + "/StickRing.png");
}

void StickKnob(const std::string& dir) {
    Canvas c(128, 128);
    c.Fill([](float x, float y) { return Circle(x, y, 64, 68, 58); }, Hex(0x000000, 0.22f));  // shadow under it
    c.Fill([](float x, float y) { return Circle(x, y, 64, 63, 56); }, Hex(0xdfe6ee));         // edge
    c.Fill([](float x, float y) { return Circle(x, y, 64, 61, 50); }, Hex(0xffffff));         // cap
    c.Fill([](float x, float y) { return Circle(x, y, 64, 64, 38); }, Hex(0xeef2f6));         // dished centre
    c.Fill([](float x, float y) { return std::abs(Circle(x, y, 64, 63, 38)) - 2; }, Hex(0xc9d3de));  // its rim
    c.Save(dir + "/StickKnob.png");
}

// The pointer to the ship or the ladder at the screen's edge: a dark round badge (the wood icon goes
// on it) and, as a picture of its own that turns about the badge's centre, the white tip on its rim
// pointing up.
void PointerBadge(const std::string& dir) {
    Canvas c(128, 128);
    c.Fill([](float x, float y) { return Circle(x, y, 64, 67, 50); }, Hex(0x000000, 0.25f));
    c.Fill([](float x, float y) { return Circle(x, y, 64, 64, 50); }, Hex(0x2b1d14, 0.88f));
    c.Fill([](float x, float y) { return std::abs(Circle(x, y, 64, 64, 46)) - 2.5f; }, Hex(0xffd23f));
    c.Save(dir + "/PointerBadge.png");
}

void PointerTip(const std::string& dir) {
    Canvas c(128, 128);
    // A rounded triangle, its tip at the top edge and its base on the badge's rim.
    auto tip = [](float x, float y) {
        float u = std::abs(x - 64), v = y;
        return std::max(u * 0.85f + (4 - v) * 0.55f, v - 17) - 1.5f;
    };
    c.Fill([&](float x, float y) { return tip(x, y) - 2.5f; }, Hex(0x2b1d14, 0.9f));
    c.Fill(tip, Hex(0xffd23f));
    c.Save(dir + "/PointerTip.png");
}

// The app's icon, `size` pixels square: a log with an axe in it on the forest's green, which fills
// the whole square (home screens cut their own shape out of it; everything that matters keeps to
// the middle 80 %, as maskable icons must).
void Icon(const std::string& path, int size) {
    Canvas c(size, size);
    const float k = size / 512.0f;  // drawn on a 512 x 512 grid
    auto at = [k](auto sdf) { return [k, sdf](float x, float y) { return sdf(x / k, y / k) * k; }; };
    c.Fill(at([](float x, float y) { return RoundRect(x, y, 256, 256, 256, 256, 1); }), Hex(0x2f5d3a));
    c.Fill(at([](float x, float y) { return Circle(x, y, 256, 250, 170); }), Hex(0x3f7a4b));
    // The log, lying across, its cut end to the right.
    c.Fill(at([](float x, float y) { return RoundRect(x, y, 240, 318, 130, 62, 62); }), Hex(0x000000, 0.25f));
    c.Fill(at([](float x, float y) { return RoundRect(x, y, 236, 306, 130, 62, 62); }), Hex(0x8b5a2b));
    c.Fill(at([](float x, float y) { return RoundRect(x, y, 200, 286, 70, 7, 7); }), Hex(0x6b4220));
    c.Fill(at([](float x, float y) { return RoundRect(x, y, 220, 330, 56, 7, 7); }), Hex(0x6b4220));
    c.Fill(at([](float x, float y) { return Circle(x, y, 318, 306, 62); }), Hex(0xe8c48a));
    c.Fill(at([](float x, float y) { return std::abs(Circle(x, y, 318, 306, 36)) - 5; }), Hex(0xb9854d));
    c.Fill(at([](float x, float y) { return std::abs(Circle(x, y, 318, 306, 14)) - 4; }), Hex(0xb9854d));
    // The axe, stuck in the log from above: a handle leaning right and a steel head.
    auto handle = [](float x, float y) {
        // A rounded bar from (150, 120) to (236, 262), 15 px thick.
        const float ax = 150, ay = 120, bx = 236, by = 262;
        float px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
        float t = std::clamp((px * vx + py * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
        return std::hypot(px - vx * t, py - vy * t) - 15;
    };
    c.Fill(at(handle), Hex(0xc98b45));
    c.Fill(at([](float x, float y) {
               // The head: a wedge whose blade runs into the wood.
               float body = RoundRect(x, y, 238, 238, 44, 30, 10);
               float blade = Circle(x, y, 262, 262, 34);
               return std::min(body, blade);
           }),
           Hex(0x9aa3ad));
    c.Fill(at([](float x, float y) { return RoundRect(x, y, 226, 226, 26, 8, 4); }), Hex(0xdfe5ea));
    if (!c.Save(path)) std::fprintf(stderr, "axe_sprites: cannot write %s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = AXE_SPRITE_DIR;
    std::string icons;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            dir = argv[++i];
        } else if (a == "--icons" && i + 1 < argc) {
            icons = argv[++i];
        } else {
            std::fprintf(stderr, "usage: axe_sprites [--out DIR] [--icons DIR]\n");
            return 2;
        }
    }
    if (!icons.empty()) {
        Icon(icons + "/icon-192.png", 192);
        Icon(icons + "/icon-512.png", 512);
        std::printf("icons written to %s\n", icons.c_str());
        return 0;
    }
    Coin(dir);
    Switch(dir, true);
    Switch(dir, false);
    Gear(dir);
    Log(dir);
    NeedWood(dir, false);
    NeedWood(dir, true);
    Net(dir);
    ViewFan(dir);
    ViewFanAlert(dir);
    StickRing(dir);
    StickKnob(dir);
    PointerBadge(dir);
    PointerTip(dir);
    std::printf("sprites written to %s\n", dir.c_str());
    return 0;
}
