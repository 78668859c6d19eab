// Templates from data: reading and checking a level-sized template (sixty placed trees of four objects
// each, with links into them), and instantiating it (what every level start and every pooled tree
// costs), destroyed again at the end of a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/scene/data/DataTemplate.h"
#include "platform/scene/Resources.h"

using namespace platform;

namespace {

// Two benchmarks share one small tree template, stored under a resource key, and a generated level
// text whose entries name that key. Both set up an Engine first, then register the tree, then work
// on the level. One times only the parsing of the level text; the other parses once up front and
// times making the objects and removing them again.
const char* kTree = R"({"name": "Tree", "tag": "Tree", "children": [
  {"name": "Trunk", "position": [0, 0.5, 0], "components": [
     {"type": "MeshFilter", "fields": {"shape": "cylinder", "radius": 0.25, "height": 1, "segments": 8}},
     {"type": "MeshRenderer", "fields": {"castShadows": true}}]},
  {"name": "Crown", "position": [0, 1.5, 0], "components": [
     {"type": "MeshFilter", "fields": {"shape": "sphere", "radius": 0.8}}, {"type": "MeshRenderer"}],
   "children": [{"name": "Top", "position": [0, 0.6, 0]}]}]})";

// Lays the trees out in rows of eight: i = 13 gives x 5 and z 1, and the last, i = 59, gives x 3
// and z 7. The comma goes before every entry but the first, which keeps the array valid JSON.
std::string LevelText() {
    std::string s = R"({"name": "Level", "children": [{"name": "Patch", "children": [)";
    for (int i = 0; i < 60; ++i) {
        s += i ? "," : "";
        s += R"({"template": "Bench/Tree", "name": "Tree)" + std::to_string(i) + R"(", "position": [)" +
             std::to_string(i % 8) + ", 0, " + std::to_string(i / 8) + R"(], "overrides": [{"at": "Crown", "scale": 1.2}]})";
    }
    return s + "]}]}";
}

// The key here must stay the same as the "template" value that LevelText writes.
void Prepare() {
    std::string error;
    Resources::Put<Template>("Bench/Tree", DataTemplate::Parse(kTree, "Bench/Tree", "Bench/Tree.json", error));
}

void BM_ReadLevelTemplate(benchmark::State& state) {
    Engine engine;
    Prepare();
    // Built once before the loop, so that joining the strings is not part of the measured time.
    const std::string text = LevelText();
    for (auto _ : state) {
        std::string error;
        auto t = DataTemplate::Parse(text, "Bench/Level", "Bench/Level.json", error);
        if (!t) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_ReadLevelTemplate)->Unit(benchmark::kMicrosecond);

void BM_InstantiateLevelTemplate(benchmark::State& state) {
    Engine engine;
    Prepare();
    std::string error;
    auto level = DataTemplate::Parse(LevelText(), "Bench/Level", "Bench/Level.json", error);
    // The loop below dereferences level, so a failed parse has to leave the function here.
    if (!level) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        SceneObject* o = level->Instantiate();
        benchmark::DoNotOptimize(o);
        // Removal is inside the timed loop: the figure covers it too, and the trees of one pass do
        // not pile up for the next.
        Destroy(o);
        engine.world().EndOfFrame();
    }
    // The size of one level, not a total over the iterations.
    state.counters["objects"] = static_cast<double>(level->objectCount());
}
BENCHMARK(BM_InstantiateLevelTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
