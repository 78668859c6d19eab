// How a surface looks: a colour, lit by the sun or unlit, opaque or see-through, one- or
// double-sided, optionally with a picture. Materials are resources of kind "material", JSON files
// at data/Materials/<name>.json, shared by every renderer that names them:
//
//   {"color": "#4caf50", "lit": true, "transparent": false, "doubleSided": false,
//    "texture": "Textures/Bark", "textureScale": [2, 1]}
//
// "color" is "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] with channels 0..1. Every member
// may be left out (white, lit, opaque, one-sided, no picture). A transparent material is alpha
// blended by the colour's alpha (times the picture's), drawn after the opaque ones, back to front.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Image.h"
#include "platform/core/Math.h"

namespace platform {

class Material {
public:
    static constexpr const char* kResourceKind = "material";

    std::string name;
    Color color = Color::White();
    bool lit = true;
    bool transparent = false;
    bool doubleSided = false;
    std::shared_ptr<const Image> texture;  // nullptr: the colour alone
    std::string texturePath;               // resource path of the picture, "" for none
    Vec2 textureScale{1, 1};               // repeats of the picture across the texture coordinates

    Material() = default;
    Material(std::string name_, Color color_) : name(std::move(name_)), color(color_) {}

    // Reads a material from JSON text. `where` names the file in messages. Pictures are loaded
    // through the resource folder. False with `error` naming the file and the member at fault.
    static bool FromJson(const std::string& text, const std::string& where, Material& out, std::string& error);
};

}  // namespace platform
