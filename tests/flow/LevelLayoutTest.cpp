// What every level layout must hold, checked on the layouts as the game data lists them: the wood
// needs rise, no beast can see the lumberjack where he starts, the boat's route stays out of every
// beast's reach, the ship is handed wood out of every patrol's sight, and nothing a player must see
// (a net, a beast's walk, the ladder's foot) hides behind a tree's crown from the play camera, and
// whatever stands in his way stops him and the beasts.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "beasts/BirthPoint.h"
#include "beasts/FieldOfView.h"
#include "beasts/TrapSpawner.h"
#include "flow/GameManager.h"
#include "flow/LevelCamera.h"
#include "level/GameScene.h"
#include "level/LevelControl.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/nav/NavMarkers.h"
#include "platform/nav/NavScanner.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "player/PlayerControl.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/LevelPlan.h"
#include "state/ObjectPoolManager.h"
#include "targets/Ladder.h"
#include "targets/TargetShip.h"
#include "trees/Tree.h"

using namespace platform;

namespace {

// The play camera stands this far above and behind the lumberjack (GameManager's play position
// over his start).
const Vec3 kCameraOffset = LevelCamera::kPlayCameraPosition - Vec3(6.4f, 0, 1);

float FlatDistanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec2 P(p.x, p.z), A(a.x, a.z), B(b.x, b.z), ab = B - A;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 1e-8f ? std::clamp(glm::dot(P - A, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(P - (A + ab * t));
}

// Whether the segment from `from` to `to` passes through the box.
bool Crosses(Vec3 from, Vec3 to, const ColliderGeometry& box) {
    Quat inv = glm::inverse(box.rotation);
    Vec3 a = inv * (from - box.center), b = inv * (to - box.center), d = b - a;
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-7f) {
            if (std::abs(a[i]) > box.halfExtents[i]) return false;
            continue;
        }
        float u = (-box.halfExtents[i] - a[i]) / d[i], v = (box.halfExtents[i] - a[i]) / d[i];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}

struct Layout {
    int number = 0;
    int need = 0;
    Vec3 start{0};
    std::vector<std::vector<Vec3>> patrols;  // every birth point's walk, first point first
    std::vector<Vec3> trapPoints;
    std::vector<ColliderGeometry> crowns;
    std::vector<Vec3> mustSee;  // what a player must be able to see
    Vec3 ship{0};
    ColliderGeometry shipTrigger;
    Vec3 escapeStart{0}, escapeEnd{0};
    float viewRadius = 0;
};

class LevelLayouts : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectPoolManager::instance().Destroy();
        G::dc() = DataCenter{};
        Resources::ClearCache();
        SceneObject* cam = NewObject("Main Camera");
        cam->SetTag("MainCamera");
        NewObject("GameManager")->AddComponent<GameManager>()->SetEnabled(false);
        scene = NewObject("GameScene")->AddComponent<GameScene>();
        G::dc().Load();
        count = static_cast<int>(G::dc().gd.levels.size());
    }
    void TearDown() override { Resources::ClearCache(); }

    // Loads layout n and reads what the checks need; `fn` runs with the layout in the world.
    template <class Fn>
    void With(int n, Fn fn) {
        scene->CreateScene(n);
        ASSERT_TRUE(scene->level) << "level " << n;
        LevelControl& level = *scene->level;
        Layout l;
        l.number = n;
        l.need = level.needWood;
        ASSERT_TRUE(level.player && level.target) << "level " << n;
        l.start = level.player->object().position();
        for (BirthPoint* b : level.object().GetComponentsInChildren<BirthPoint>()) {
            std::vector<Vec3> walk;
            for (auto& w : b->pathList) walk.push_back(w->position());
            l.patrols.push_back(walk);
            l.mustSee.insert(l.mustSee.end(), walk.begin(), walk.end());
        }
        for (TrapSpawner* s : level.object().GetComponentsInChildren<TrapSpawner>())
            for (auto& p : s->trapBirthPoint) {
                l.trapPoints.push_back(p->position());
                l.mustSee.push_back(p->position());
            }
        if (Ladder* ladder = level.ladder.get()) l.mustSee.push_back(ladder->climbPos->position());
        TargetShip& ship = *level.target;
        l.ship = ship.object().position();
        for (Collider* c : ship.object().GetComponents<Collider>())
            if (c->isTrigger()) l.shipTrigger = c->worldGeometry();
        l.escapeStart = ship.escapeStarPos->position();
        l.escapeEnd = ship.escapeEndPos->position();
        auto beast = Resources::Load<Template>("Beasts/beast02");
        ASSERT_TRUE(beast);
        SceneObject* probe = beast->Instantiate(nullptr);
        l.viewRadius = probe->GetComponentInChildren<FieldOfView>(true)->viewRadius;
        Destroy(probe);
        for (Tree* t : level.object().GetComponentsInChildren<Tree>())
            if (t->leaf)
                if (Collider* c = t->leaf->GetComponent<Collider>()) l.crowns.push_back(c->worldGeometry());
        fn(l);
        Destroy(&level.object());
        engine.RunFrame(0.02f);
    }

    Engine engine;
    GameScene* scene = nullptr;
    int count = 0;
};

TEST_F(LevelLayouts, TwelveLevelsWithWoodNeedsRisingFromTenToForty) {
    ASSERT_EQ(count, 12);
    int last = 0;
    for (int n = 1; n <= count; ++n)
        With(n, [&](const Layout& l) {
            EXPECT_GE(l.need, last) << "level " << n << " asks less wood than the one before";
            if (n == 1) {
                EXPECT_EQ(l.need, 10);
            }
            if (n == count) {
                EXPECT_GE(l.need, 36);
            }
            last = l.need;
        });
}

// A level that asks more wood than its trees can give is never finished: the player chops every
// tree and waits for good. Every level the game plays, its layouts' own pass and every pass after
// the last (one piece more each time, up to the cap), must be winnable for sure.
TEST_F(LevelLayouts, NoLevelAsksMoreWoodThanItsTreesAreSureToGive) {
    const EndlessConfig& endless = G::dc().gd.endless;
    for (int n = 1; n <= count; ++n)
        With(n, [&](const Layout& l) {
            EXPECT_EQ(scene->WinnableNeed(l.need), l.need) << "level " << n;
            for (int level = count + 1; level <= count + 200; ++level) {
                if (LevelPlan::Layout(level, count, endless) != n) continue;
                const int need = LevelPlan::Need(level, l.need, count, endless);
                EXPECT_EQ(scene->WinnableNeed(need), need) << "level " << level << " on layout " << n;
            }
        });
    // Layout 1's trees never grow again: twelve sections in all, one piece a blow at the least.
    With(1, [&](const Layout&) {
        LogCapture log;
        EXPECT_EQ(scene->WinnableNeed(1000), 12);
        EXPECT_TRUE(log.Contains("level layout 'Level1' asks for 1000 wood, more than its trees are sure to give (12), so it "
                                 "could never be won for sure; it asks for 12 instead"));
        EXPECT_EQ(scene->WinnableNeed(12), 12);
    });
}

TEST_F(LevelLayouts, NoBeastCanSeeTheLumberjackWhereHeStarts) {
    for (int n = 1; n <= count; ++n)
        With(n, [&](const Layout& l) {
            for (const auto& walk : l.patrols)
                for (size_t i = 0; i < walk.size(); ++i) {
                    // Its eyes are 0.9 m ahead of it and his body 0.3 m round; two metres to spare.
                    float d = FlatDistanceToSegment(l.start, walk[i], walk[(i + 1) % walk.size()]);
                    EXPECT_GT(d, l.viewRadius + 0.9f + 0.3f + 2.0f) << "level " << n << ": a patrol passes " << d << " m from the start";
                }
        });
}

TEST_F(LevelLayouts, TheShipIsBuiltOutOfSightAndTheBoatRowsOutOfReach) {
    for (int n = 1; n <= count; ++n)
        With(n, [&](const Layout& l) {
            // The hand-in: no patrol passes within a cone's reach of the ship's trigger.
            float shipRound = std::hypot(l.shipTrigger.halfExtents.x, l.shipTrigger.halfExtents.z);
            for (const auto& walk : l.patrols)
                for (size_t i = 0; i < walk.size(); ++i) {
                    float d = FlatDistanceToSegment(l.ship, walk[i], walk[(i + 1) % walk.size()]) - shipRound;
                    EXPECT_GT(d, l.viewRadius + 0.9f) << "level " << n << ": a patrol passes " << d << " m from the ship";
                }
            // The boat's route: no ground a beast can walk (so no patrol, birth point or chase) comes
            // within a bite (its jaws reach 1.85 m ahead of it, his body is 0.3 m round) of it.
            NavMesh& mesh = NavSystem::Current()->Mesh();
            ASSERT_TRUE(mesh.ready()) << "level " << n;
            for (int k = 0; k <= 20; ++k) {
                Vec3 p = l.escapeStart + (l.escapeEnd - l.escapeStart) * (static_cast<float>(k) / 20.0f);
                auto near = mesh.ClosestPoint(Vec3(p.x, 0, p.z), Vec3(3.0f, 2.0f, 3.0f));
                if (!near) continue;
                float d = math::DistanceXZ(*near, p);
                EXPECT_GT(d, 2.9f) << "level " << n << ": the boat passes " << d << " m from the beasts' ground at (" << p.x
                                   << ", " << p.z << ")";
            }
        });
}

TEST_F(LevelLayouts, NothingAPlayerMustSeeHidesBehindACrownFromThePlayCamera) {
    for (int n = 1; n <= count; ++n)
        With(n, [&](const Layout& l) {
            // A beast's walk, sampled along it, the nets' points and the ladder's foot.
            std::vector<Vec3> points = l.mustSee;
            for (const auto& walk : l.patrols)
                for (size_t i = 0; i < walk.size(); ++i) {
                    Vec3 a = walk[i], b = walk[(i + 1) % walk.size()];
                    int steps = static_cast<int>(math::DistanceXZ(a, b) / 1.0f);
                    for (int k = 1; k < steps; ++k) points.push_back(a + (b - a) * (static_cast<float>(k) / steps));
                }
            // Seen with the lumberjack two to four metres in front of it, as he comes up to it.
            for (Vec3 p : points)
                for (Vec3 stand : {Vec3(0, 0, -2), Vec3(0, 0, -4), Vec3(-2, 0, -3), Vec3(2, 0, -3)}) {
                    Vec3 eye = p + stand + kCameraOffset, at = p + Vec3(0, 0.3f, 0);
                    for (const ColliderGeometry& crown : l.crowns)
                        EXPECT_FALSE(Crosses(eye, at, crown))
                            << "level " << n << ": (" << p.x << ", " << p.z << ") hides behind the crown at (" << crown.center.x
                            << ", " << crown.center.z << ") with the lumberjack at (" << (p + stand).x << ", " << (p + stand).z << ")";
                }
        });
}

// What stands on the ground in his way (rocks, boulders, stumps, bushes, pumpkins, ponds) stops him
// and the beasts alike: a solid collider that the navigation mesh leaves out, as with the rocks.
TEST_F(LevelLayouts, EveryPropInHisWayStopsHimAndTheBeastsGoRoundIt) {
    for (int n = 1; n <= count; ++n)
        With(n, [&](const Layout&) {
            NavMesh& mesh = NavSystem::Current()->Mesh();
            ASSERT_TRUE(mesh.ready()) << "level " << n;
            int props = 0;
            for (const char* group : {"Rocks", "Props"}) {
                SceneObject* holder = scene->level->object().FindChild(group);
                if (!holder) continue;
                for (SceneObject* prop : holder->children()) {
                    if (prop->name().rfind("Reeds", 0) == 0) continue;  // reeds bend as he walks through
                    ++props;
                    const std::string what = "level " + std::to_string(n) + ": " + prop->name();
                    Collider* solid = nullptr;
                    for (Collider* c : prop->GetComponents<Collider>())
                        if (!c->isTrigger()) solid = c;
                    ASSERT_TRUE(solid) << what << " does not stop him";
                    EXPECT_TRUE(prop->GetComponent<NavObstacle>()) << what << " is not an obstacle of the beasts' ground";
                    // Nowhere on the beasts' ground inside it.
                    const ColliderGeometry g = solid->worldGeometry();
                    const float inner = std::min(g.halfExtents.x, g.halfExtents.z);
                    auto near = mesh.ClosestPoint(Vec3(g.center.x, 0, g.center.z), Vec3(inner, 1.0f, inner));
                    EXPECT_FALSE(near && math::DistanceXZ(*near, g.center) < inner * 0.9f) << what << " is walked through";
                }
            }
            EXPECT_GE(props, 2) << "level " << n << " has nothing in his way";
        });
}

// The beasts' ground, built with the play scene's navigation settings, keeps a beast's whole body
// on land: from the walkable ground nearest to any point just off the shore (or off a hill top),
// the front of a beast standing there and facing that point is still over the ground. Every patrol
// point lies on that ground.
TEST_F(LevelLayouts, ABeastAtTheEdgeOfItsGroundStandsWithItsHeadOverLand) {
    // The play scene's navigation settings.
    platform::JsonValue playScene;
    {
        std::ifstream in(std::string(AXE_TEST_DIR) + "/../data/Scenes/PlayScene.json");
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_TRUE(platform::JsonParse(text.str(), playScene).ok);
    }
    NavScanner* scanner = NewObject("NavScanner")->AddComponent<NavScanner>();
    bool found = false;
    for (auto& o : playScene["objects"])
        for (auto& c : o["components"])
            if (c.value("type", "") == "NavScanner") {
                found = true;
                auto f = c.value("fields", platform::JsonValue::object());
                scanner->agentRadius = f.value("agentRadius", scanner->agentRadius);
                scanner->edgeMargin = f.value("edgeMargin", scanner->edgeMargin);
                scanner->cellSize = f.value("cellSize", scanner->cellSize);
            }
    ASSERT_TRUE(found) << "the play scene has no navigation scanner";
    // How far the beast's body reaches ahead of its centre.
    auto beast = Resources::Load<Template>("Beasts/beast02");
    ASSERT_TRUE(beast);
    SceneObject* probe = beast->Instantiate(nullptr);
    auto* body = probe->FindChild("BeastBody")->GetComponent<BoxCollider>();
    ASSERT_TRUE(body);
    const float front = body->object().localPosition().z + body->center().z + body->size().z / 2;
    Destroy(probe);

    for (int n = 1; n <= count; ++n)
        With(n, [&](const Layout& l) {
            std::vector<ColliderGeometry> ground;
            for (NavWalkable* w : scene->level->object().GetComponentsInChildren<NavWalkable>())
                for (Collider* c : w->object().GetComponents<Collider>()) ground.push_back(c->worldGeometry());
            ASSERT_FALSE(ground.empty()) << "level " << n;
            auto overGround = [&](Vec3 p) {
                for (const ColliderGeometry& g : ground) {
                    Vec3 local = glm::inverse(g.rotation) * (p - g.center);
                    if (std::abs(local.x) <= g.halfExtents.x + 0.05f && std::abs(local.z) <= g.halfExtents.z + 0.05f) return true;
                }
                return false;
            };
            NavMesh& mesh = NavSystem::Current()->Mesh();
            ASSERT_TRUE(mesh.ready()) << "level " << n;
            int probes = 0;
            for (const ColliderGeometry& g : ground) {
                // Points half a metre outside each edge of the box's top, a metre apart.
                for (int side = 0; side < 4; ++side) {
                    const int axis = side % 2 == 0 ? 0 : 2, other = 2 - axis;
                    const float sign = side < 2 ? 1.0f : -1.0f;
                    const float len = g.halfExtents[other];
                    for (float t = -len; t <= len; t += 1.0f) {
                        Vec3 local(0, g.halfExtents.y, 0);
                        local[axis] = sign * (g.halfExtents[axis] + 0.5f);
                        local[other] = t;
                        const Vec3 off = g.center + g.rotation * local;
                        if (overGround(off)) continue;  // another piece of ground goes on there
                        auto near = mesh.ClosestPoint(off, Vec3(3.0f, 3.0f, 3.0f));
                        if (!near) continue;
                        Vec3 d = off - *near;
                        d.y = 0;
                        if (glm::length(d) < 1e-3f) continue;
                        ++probes;
                        const Vec3 head = *near + glm::normalize(d) * front;
                        EXPECT_TRUE(overGround(head)) << "level " << n << ": a beast at (" << near->x << ", " << near->z
                                                      << ") facing (" << off.x << ", " << off.z << ") has its head at ("
                                                      << head.x << ", " << head.z << "), off the ground";
                    }
                }
            }
            EXPECT_GT(probes, 10) << "level " << n;
            // A beast takes its next patrol point once it stands within 0.2 m of this one: every point
            // lies on that ground, or the beast would stand at the nearest spot for good.
            for (const auto& walk : l.patrols)
                for (Vec3 w : walk) {
                    auto on = mesh.ClosestPoint(w, Vec3(3.0f, 3.0f, 3.0f));
                    ASSERT_TRUE(on) << "level " << n << ": no beast ground near the patrol point (" << w.x << ", " << w.z << ")";
                    EXPECT_LT(math::DistanceXZ(*on, w), 0.1f) << "level " << n << ": the patrol point (" << w.x << ", " << w.z
                                                             << ") is off the beasts' ground";
                }
        });
}

}  // namespace
