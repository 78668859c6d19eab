// How the cost of a frame grows with content: the largest level is played headless with its ground,
// trees, forest patches, rocks and beasts repeated side by side (1, 4 and 16 islands in a square, one
// lumberjack and one ship), and the wall time of a frame is set against the level as it is.
// Linear cost gives 4x and 16x.
//
// usage: bench_scale [FACTOR...] [--level N] [--seconds S] [--warmup S] [--autoplay]
//   FACTOR      how many times the content is repeated, each a square: 1, 4, 9, 16, ... (default 1 4 16)
//   --level     the level to repeat (default the largest layout file)
//   --seconds   game seconds each run plays (default 30)
//   --warmup    seconds at the start that are not counted (default 3)
//   --autoplay  the autopilot plays (its planning counted); by default nobody touches the screen
//
// Prints one line a factor:
//   scale level L xN frame_us=F p50_us=P p99_us=Q ratio=R objects=O
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/app/App.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/scene/World.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The level's parts that are repeated; the rest (the lumberjack, the ship, the ladder, the traps) is once.
const std::set<std::string> kRepeated{"Island", "Hill", "Trees", "Forest", "Rocks", "Flowers", "Beasts"};
constexpr float kPitchX = 24, kPitchZ = 50;  // an island is 20 x 45 m

// Every string in `j` that is a path into one of the repeated parts gets `prefix` in front.
void Repath(json& j, const std::string& prefix) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        auto slash = s.find('/');
        if (slash != std::string::npos && kRepeated.count(s.substr(0, slash))) j = prefix + s;
    } else if (j.is_array() || j.is_object()) {
        for (auto& v : j) Repath(v, prefix);
    }
}

// The level file with its content repeated `factor` times (a square side by side).
json Repeat(const json& level, int factor) {
    const int side = static_cast<int>(std::lround(std::sqrt(factor)));
    json out = level;
    for (int k = 1; k < side * side; ++k) {
        json tile = {{"name", "Tile" + std::to_string(k)},
                     {"position", {kPitchX * static_cast<float>(k % side), 0, kPitchZ * static_cast<float>(k / side)}},
                     {"children", json::array()}};
        for (const json& part : level["children"]) {
            if (!part.contains("name") || !kRepeated.count(part["name"].get<std::string>())) continue;
            json copy = part;
            if (copy["name"] == "Island" && copy.contains("children")) {  // the sea is drawn once
                json kept = json::array();
                for (auto& c : copy["children"])
                    if (c.value("name", "") != "Water" && c.value("name", "") != "Seabed") kept.push_back(c);
                copy["children"] = kept;
            }
            Repath(copy, tile["name"].get<std::string>() + "/");
            tile["children"].push_back(copy);
        }
        out["children"].push_back(tile);
    }
    return out;
}

int LargestLevel(const fs::path& data) {
    int best = 1;
    uintmax_t size = 0;
    for (const auto& e : fs::directory_iterator(data / "Level")) {
        const std::string n = e.path().stem().string();
        if (n.rfind("Level", 0) != 0 || e.path().extension() != ".json") continue;
        if (e.file_size() > size) {
            size = e.file_size();
            best = std::atoi(n.c_str() + 5);
        }
    }
    return best;
}

struct Result {
    double meanUs = 0, p50Us = 0, p99Us = 0;
    size_t objects = 0;
};

Result Play(const fs::path& resources, int level, float seconds, float warmup, bool autoplay) {
    using namespace platform;
    using Clock = std::chrono::steady_clock;
    auto dir = fs::temp_directory_path() / "axeoar-bench-scale";
    fs::remove_all(dir);
    std::vector<double> us;
    Result r;
    Clock::time_point last{};
    bool counting = false;
    SetFrameObserver([&](Engine& engine) {
        const auto now = Clock::now();
        if (counting) us.push_back(std::chrono::duration<double, std::micro>(now - last).count());
        last = now;
        counting = Time::realTime() >= warmup;
        if (counting && r.objects == 0) {
            std::function<size_t(const SceneObject&)> count = [&](const SceneObject& o) {
                size_t n = 1;
                for (const SceneObject* c : o.children()) n += count(*c);
                return n;
            };
            for (const SceneObject* o : engine.world().activeScene().roots()) r.objects += count(*o);
        }
    });
    std::vector<std::string> args{"--headless",  "--seconds",   std::to_string(seconds), "--level", std::to_string(level),
                                  "--data-dir", dir.string(), "--resources",          resources.string()};
    if (autoplay) args.push_back("--autoplay");
    RunApp(args);
    SetFrameObserver(nullptr);
    fs::remove_all(dir);
    if (us.empty()) return r;
    double sum = 0;
    for (double u : us) sum += u;
    r.meanUs = sum / static_cast<double>(us.size());
    std::sort(us.begin(), us.end());
    r.p50Us = us[us.size() / 2];
    r.p99Us = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> factors;
    int level = 0;
    float seconds = 30, warmup = 3;
    bool autoplay = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--level" && i + 1 < argc) {
            level = std::atoi(argv[++i]);
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::strtof(argv[++i], nullptr);
        } else if (a == "--warmup" && i + 1 < argc) {
            warmup = std::strtof(argv[++i], nullptr);
        } else if (a == "--autoplay") {
            autoplay = true;
        } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos && std::atoi(a.c_str()) > 0) {
            int f = std::atoi(a.c_str());
            int side = static_cast<int>(std::lround(std::sqrt(f)));
            if (side * side != f) {
                std::fprintf(stderr, "bench_scale: %d is not a square (1, 4, 9, 16, ...)\n", f);
                return 2;
            }
            factors.push_back(f);
        } else {
            std::fprintf(stderr, "usage: bench_scale [FACTOR...] [--level N] [--seconds S] [--warmup S] [--autoplay]\n");
            return 2;
        }
    }
    if (factors.empty()) factors = {1, 4, 16};
    const fs::path data = AXE_RESOURCE_DIR;
    if (level <= 0) level = LargestLevel(data);
    const std::string file = "Level/Level" + std::to_string(level) + ".json";
    json original;
    {
        std::ifstream in(data / file);
        if (!in) {
            std::fprintf(stderr, "bench_scale: no %s in %s\n", file.c_str(), data.string().c_str());
            return 1;
        }
        original = json::parse(in);
    }
    const fs::path resources = fs::temp_directory_path() / "axeoar-bench-scale-data";
    double base = 0;
    for (int f : factors) {
        fs::remove_all(resources);
        fs::copy(data, resources, fs::copy_options::recursive);
        std::ofstream(resources / file) << Repeat(original, f).dump(1);
        Result r = Play(resources, level, seconds, warmup, autoplay);
        if (base == 0) base = r.meanUs / f;  // the first factor's cost per unit of content
        std::printf("scale level %d x%d frame_us=%.1f p50_us=%.1f p99_us=%.1f ratio=%.2f objects=%zu\n", level, f,
                    r.meanUs, r.p50Us, r.p99Us, base > 0 ? r.meanUs / base : 0.0, r.objects);
        std::fflush(stdout);
    }
    fs::remove_all(resources);
    return 0;
}
