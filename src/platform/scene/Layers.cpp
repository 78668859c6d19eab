/*
 * Keeps one program-wide table of layer names and collision masks, held in S(), which the lookups
 * read and the edits change in place. Each edit, reset or successful load also raises a version
 * number, so code that copied the settings can tell that its copy is old. Loading runs from
 * LoadDefaultSettings through LoadFile to LoadJson, which builds a separate table and copies it
 * over the shared one only once the whole text has passed its checks.
 */
#include "platform/scene/Layers.h"

#include <array>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/scene/Resources.h"

namespace platform {
namespace {

// Bit b of collide[a] says that layers a and b meet. The matrix is kept symmetric, so code that
// changes a pair must write both halves: ignoring 2 and 3 clears bit 3 of collide[2] and bit 2 of
// collide[3].
struct LayerState {
    std::array<std::string, kLayerCount> names;
    std::array<LayerMask, kLayerCount> collide;
    uint32_t version = 1;

    LayerState() { SetDefaults(); }
    void SetDefaults() {
        names.fill("");
        names[0] = "Default";
        collide.fill(kAllLayers);
        // Counted up, not set back to 1, so that a reset after edits still shows as a change.
        ++version;
    }
};

LayerState& S() {
    static LayerState s;
    return s;
}

// Must pass before a layer is used as an array index or a shift count; shifting a 32-bit value by
// 32 or more is undefined.
bool InRange(int layer) { return layer >= 0 && layer < kLayerCount; }

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed layers hold "", so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (S().names[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return InRange(layer) ? S().names[layer] : none;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask m = 0;
    for (std::string_view n : names) {
        int l = NameToLayer(n);
        if (l < 0)
            log::Warn("layer mask: no layer is named '", n, "'; name it in data/physics.json");
        else
            m |= 1u << l;
    }
    return m;
}

LayerMask Layers::GetMask(const std::vector<std::string>& names) {
    LayerMask m = 0;
    for (const std::string& n : names) m |= GetMask({std::string_view(n)});
    return m;
}

void Layers::SetName(int layer, std::string name) {
    if (!InRange(layer)) {
        log::Warn("layer ", layer, " is outside 0..31; its name '", name, "' is ignored");
        return;
    }
    S().names[layer] = std::move(name);
    ++S().version;
}

bool Layers::Collide(int a, int b) {
    if (!InRange(a) || !InRange(b)) return false;
    return (S().collide[a] >> b) & 1u;
}

void Layers::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!InRange(a) || !InRange(b)) {
        log::Warn("IgnoreLayerCollision: layers ", a, " and ", b, " must lie in 0..31");
        return;
    }
    LayerState& s = S();
    // Both directions are written, which lets Collide and CollisionMask read just one row.
    if (ignore) {
        s.collide[a] &= ~(1u << b);
        s.collide[b] &= ~(1u << a);
    } else {
        s.collide[a] |= 1u << b;
        s.collide[b] |= 1u << a;
    }
    ++s.version;
}

LayerMask Layers::CollisionMask(int layer) { return InRange(layer) ? S().collide[layer] : 0; }

void Layers::Reset() { S().SetDefaults(); }

Result Layers::LoadJson(std::string_view text, const std::string& source) {
    auto fail = [&](const std::string& what) { return Result{false, source + ": " + what}; };
    // The last argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON; expected {\"layers\": [...], \"ignore\": [[a, b], ...]}");
    if (!j.is_object()) return fail("the top level must be an object with \"layers\" and \"ignore\"");

    // Starts from the defaults, so a load replaces the old settings and never merges with them.
    // Without "layers", layer 0 stays "Default"; without "ignore", every pair collides.
    LayerState next;
    if (j.contains("layers")) {
        const auto& layers = j["layers"];
        if (!layers.is_array()) return fail("\"layers\" must be an array of names");
        if (layers.size() > static_cast<size_t>(kLayerCount))
            return fail("\"layers\" names " + std::to_string(layers.size()) + " layers; at most 32 exist");
        for (size_t i = 0; i < layers.size(); ++i) {
            if (!layers[i].is_string()) return fail("\"layers\"[" + std::to_string(i) + "] must be a string");
            std::string name = layers[i].get<std::string>();
            // Compares with the earlier entries only, which is enough to catch a repeat. Empty
            // names are exempt, since several layers may be unnamed.
            for (size_t k = 0; k < i && !name.empty(); ++k)
                if (next.names[k] == name) return fail("layer name '" + name + "' is used twice in \"layers\"");
            next.names[i] = name;
        }
    }
    // Looks in the table being built; NameToLayer would search the live names, which this text is
    // about to replace.
    auto indexOf = [&](const std::string& name) {
        for (int i = 0; i < kLayerCount; ++i)
            if (!name.empty() && next.names[i] == name) return i;
        return -1;
    };
    if (j.contains("ignore")) {
        const auto& ignore = j["ignore"];
        if (!ignore.is_array()) return fail("\"ignore\" must be an array of [layer, layer] pairs");
        for (size_t i = 0; i < ignore.size(); ++i) {
            const auto& pair = ignore[i];
            std::string where = "\"ignore\"[" + std::to_string(i) + "]";
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return fail(where + " must be a pair of layer names, e.g. [\"Wood\", \"Player\"]");
            int a = indexOf(pair[0].get<std::string>());
            int b = indexOf(pair[1].get<std::string>());
            if (a < 0 || b < 0)
                return fail(where + " names layer '" + pair[a < 0 ? 0 : 1].get<std::string>() +
                            "', which \"layers\" does not list");
            next.collide[a] &= ~(1u << b);
            next.collide[b] &= ~(1u << a);
        }
    }
    LayerState& s = S();
    // Copied member by member to leave out next.version: a fresh state has version 2, which would
    // take the shared counter backwards.
    s.names = next.names;
    s.collide = next.collide;
    ++s.version;
    return {};
}

Result Layers::LoadFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        Reset();
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return {false, file.string() + ": cannot be read; check its permissions"};
    std::ostringstream text;
    text << in.rdbuf();
    return LoadJson(text.str(), file.string());
}

void Layers::LoadDefaultSettings() {
    // A failed load leaves the current settings alone, so resetting first is what makes the
    // defaults stand after an error.
    Reset();
    std::string why;
    auto file = Resources::Resolve("physics", ".json", why);
    if (!file) {
        log::Error("physics layers: ", why, "; using \"Default\" only with every layer colliding");
        return;
    }
    std::error_code ec;
    if (!std::filesystem::exists(*file, ec)) return;
    Result r = LoadFile(*file);
    if (!r.ok) log::Error("physics layers: ", r.error, "; using \"Default\" only with every layer colliding");
}

uint32_t Layers::version() { return S().version; }

}  // namespace platform
