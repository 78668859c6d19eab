#include "player/Outfit.h"

#include <map>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "state/Cosmetics.h"

using namespace platform;

AXE_COMPONENT(Outfit);

namespace {

// The parts of the lumberjack's model each kind dresses, from his root: those in `main` take the
// item's main colour, those in `trim` its trim.
struct Dressed {
    const char* kind;
    std::vector<const char*> main, trim;
};
const Dressed kParts[] = {
    {"hat", {"Model/Body/Head/HatBrim", "Model/Body/Head/HatTop"}, {"Model/Body/Head/HatBand"}},
    {"axe", {"Model/Body/ArmR/ChopAxe/Blade", "Model/Body/CarriedAxe/Blade"},
     {"Model/Body/ArmR/ChopAxe/Handle", "Model/Body/CarriedAxe/Handle"}},
    {"boat", {"Boat/Hull", "Boat/Bow"}, {"Boat/RimL", "Boat/RimR", "Oar/Paddle"}},
};

// One material of each colour, made at first use and shared by every lumberjack that wears it.
std::shared_ptr<Material> MaterialOf(const std::string& hex) {
    static std::map<std::string, std::shared_ptr<Material>> made;
    auto& m = made[hex];
    if (!m) {
        Color c = Color::White();
        if (!Color::FromHex(hex, c)) log::Warn("outfit: the colour '", hex, "' is not #rrggbb; white is used");
        m = std::make_shared<Material>("Outfit " + hex, c);
    }
    return m;
}

}  // namespace

void Outfit::Dress() {
    for (const std::string& kind : Cosmetics::Kinds())
        if (const CosmeticItem* item = Cosmetics::Worn(kind)) Put(*item);
}

void Outfit::Put(const CosmeticItem& item) {
    for (const Dressed& d : kParts) {
        if (item.kind != d.kind) continue;
        auto paint = [&](const std::vector<const char*>& paths, const std::string& hex) {
            for (const char* path : paths)
                if (SceneObject* part = object().FindChild(path))
                    if (auto* r = part->GetComponent<MeshRenderer>()) r->sharedMaterial = MaterialOf(hex);
        };
        paint(d.main, item.main);
        paint(d.trim, item.trim);
    }
}
