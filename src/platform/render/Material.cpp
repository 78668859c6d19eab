/*
 * Turns JSON files into Material objects and registers LoadMaterial as the loader for the
 * "material" kind. LoadMaterial reads the whole file and passes its text to FromJson, which checks
 * the members one by one, using ReadColor for the colour. The first bad member ends the reading
 * with a message naming the file and the member. FromJson works on a copy, so the caller's
 * material changes only when the whole document is accepted.
 */
#include "platform/render/Material.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scene/Resources.h"

namespace platform {
namespace {

using nlohmann::json;

// On failure `why` is the second half of a sentence: FromJson puts the file and the member's name
// in front of it.
bool ReadColor(const json& v, Color& out, std::string& why) {
    if (v.is_string()) {
        if (Color::FromHex(v.get<std::string>(), out)) return true;
        why = "wants \"#rrggbb\" or \"#rrggbbaa\", not \"" + v.get<std::string>() + "\"";
        return false;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Alpha starts at 1, so [0.2, 0.4, 0.6] gives an opaque colour.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) {
                why = "wants numbers from 0 to 1";
                return false;
            }
            c[i] = v[i].get<float>();
            // The negated form also refuses a NaN, which fails both comparisons.
            if (!(c[i] >= 0 && c[i] <= 1)) {
                why = "wants numbers from 0 to 1, not " + v[i].dump();
                return false;
            }
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    why = "wants \"#rrggbb\" or [r, g, b(, a)], not " + v.dump();
    return false;
}

std::shared_ptr<void> LoadMaterial(const std::string& path, const std::filesystem::path& file, std::string& error) {
    std::ifstream f(file);
    if (!f) {
        error = "material '" + path + "': cannot open " + file.string();
        return nullptr;
    }
    std::stringstream text;
    text << f.rdbuf();
    auto m = std::make_shared<Material>();
    // Set before parsing, so that a "name" member can replace it. It is the last part of the path:
    // "Materials/Bark" gives "Bark".
    m->name = std::filesystem::path(path).filename().string();
    if (!Material::FromJson(text.str(), file.string(), *m, error)) return nullptr;
    return m;
}

}  // namespace

bool Material::FromJson(const std::string& text, const std::string& where, Material& out, std::string& error) {
    // The false turns off exceptions; bad text gives a discarded value, which is tested next.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = where + ": not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = where + ": a material is a JSON object";
        return false;
    }
    // Starting from `out` means that members absent from the JSON keep the values the caller
    // passed in.
    Material m = out;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        // Returns false in every case, so that a check can report and leave FromJson in one
        // statement.
        auto fail = [&](const std::string& why) {
            error = where + ": member \"" + key + "\" " + why;
            return false;
        };
        if (key == "name") {
            if (!v.is_string()) return fail("wants a text");
            m.name = v.get<std::string>();
        } else if (key == "color") {
            std::string why;
            if (!ReadColor(v, m.color, why)) return fail(why);
        } else if (key == "lit" || key == "transparent" || key == "doubleSided") {
            if (!v.is_boolean()) return fail("wants true or false");
            (key == "lit" ? m.lit : key == "transparent" ? m.transparent : m.doubleSided) = v.get<bool>();
        } else if (key == "textureScale") {
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                return fail("wants [u, v]");
            m.textureScale = Vec2(v[0].get<float>(), v[1].get<float>());
        } else if (key == "texture") {
            // An explicit null removes a picture that `out` already had. The picture and its path
            // are cleared together so that they keep matching.
            if (v.is_null()) {
                m.texture.reset();
                m.texturePath.clear();
                continue;
            }
            if (!v.is_string()) return fail("wants a resource path such as \"Textures/Bark\"");
            std::string tp = v.get<std::string>();
            auto file = Resources::Resolve(tp, ".png");
            if (!file) return fail("names a picture outside the data folder: \"" + tp + "\"");
            // The picture is loaded into a new Image and handed to the material only once it has
            // been read, followed by its path as written in the JSON.
            auto img = std::make_shared<Image>();
            std::string why;
            if (!Image::LoadPng(file->string(), *img, why)) return fail("names a picture that cannot be read: " + why);
            m.texture = std::move(img);
            m.texturePath = tp;
        } else {
            // Unknown members are errors, so a misspelling such as "colour" is reported instead of
            // quietly leaving the default.
            return fail(
                "is not a material member (name, color, lit, transparent, doubleSided, texture, textureScale)");
        }
    }
    out = std::move(m);
    return true;
}

}  // namespace platform

AXE_RESOURCE_LOADER(material, "material", ".json", ::platform::LoadMaterial);
