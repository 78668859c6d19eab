// The 32 physics layers: their names and which pairs of layers collide.
//
// A scene object's layer (0..31) decides which colliders its colliders meet, in the simulation, in
// trigger volumes and in queries. Names and ignored pairs come from the resource "physics"
// (data/physics.json), read when an Engine is made:
//
//   {"layers": ["Default", "Ground", "Player", "Wood"], "ignore": [["Wood", "Player"]]}
//
// "layers" names layers 0, 1, 2, ... in order (at most 32; an empty name leaves a layer unnamed) and
// "ignore" lists pairs of layer names that never collide. Without the file only layer 0 is named
// ("Default") and every layer collides with every other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace platform {

// A set of layers, one bit per layer (bit n = layer n).
using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr int kLayerCount = 32;

class Layers {
public:
    // Index of the layer with this name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // Name of layer 0..31 ("" when unnamed or out of range).
    static const std::string& LayerToName(int layer);
    // The mask of the named layers; unknown names are skipped with a warning.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    static LayerMask GetMask(const std::vector<std::string>& names);

    static void SetName(int layer, std::string name);
    // Whether colliders on layers a and b meet (symmetric).
    static bool Collide(int a, int b);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    // Layers that layer `layer` collides with.
    static LayerMask CollisionMask(int layer);

    // Back to "Default" only, everything colliding.
    static void Reset();
    // Reads the settings from JSON text (`source` names it in messages). On an error the current
    // settings are left as they were.
    static Result LoadJson(std::string_view text, const std::string& source);
    // Reads a file; a missing file resets to the defaults and is not an error.
    static Result LoadFile(const std::filesystem::path& file);
    // Reset, then the resource "physics" when it exists (errors are logged).
    static void LoadDefaultSettings();

    // Grows on every change of names or of the collision matrix.
    static uint32_t version();
};

}  // namespace platform
