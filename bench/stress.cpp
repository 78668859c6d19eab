// The stress world, timed step by step: a 60 x 60 m ground, four walls, 60 stacks of five dynamic
// boxes, 20 trigger spheres counting entries, a navigation mesh over the ground with 10 agents
// chasing a moving target, and four fans of 61 rays every step; fixed 50 Hz steps.
//
// It is built twice: through the engine's components as the game uses them (colliders, rigid bodies,
// path agents, Physics::Raycast, a behaviour that counts trigger entries), and in Bullet directly
// (ghost objects with a pair cache for the triggers, the navigation service without scene objects
// for the agents), so the difference is what the engine adds. Each prints one line a figure:
//
//   stress all-work mean_us=... p50_us=... p99_us=...       triggers, agents and rays
//   stress physics mean_us=... p50_us=... p99_us=...        agents and rays off
//   stress raw-all-work ...  /  stress raw-physics ...       the same in Bullet directly
//   stress raw-no-triggers ...                              Bullet's step of the bodies alone
//   stress physics against-trigger-free=R                   physics over raw-no-triggers (when both ran)
//
// In both the bodies are made before the clock starts. The trigger-free step is the floor: what
// the engine's triggers, sync and events add shows as how far the physics figure lies above it.
//
// usage: bench_stress [--steps N] [--only all-work|physics|raw-all-work|raw-physics|raw-no-triggers]...
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/nav/NavMarkers.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSystem.h"
#include "platform/nav/PathAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using namespace platform;

namespace {

constexpr float kDt = 0.02f;
constexpr int kStacks = 60, kBoxesPerStack = 5, kTriggers = 20, kAgents = 10, kFans = 4, kRaysPerFan = 61;
constexpr float kBox = 0.4f, kRayLength = 12, kAgentSpeed = 2;

Vec3 StackBase(int s) { return {-24.0f + static_cast<float>(s % 10) * 5, 0, -20.0f + static_cast<float>(s / 10) * 5}; }
Vec3 BoxAt(int s, int k) { return StackBase(s) + Vec3(0, 0.2f + kBox * static_cast<float>(k), 0); }
Vec3 WallAt(int w) { return {-15.0f + 10.0f * static_cast<float>(w), 1, 8}; }
Vec3 AgentStart(int i) { return {-20.0f + 4.0f * static_cast<float>(i), 0, 20}; }
Vec3 TargetAt(int step) {
    return {20 * std::sin(0.01f * static_cast<float>(step)), 0, 20 * std::cos(0.013f * static_cast<float>(step))};
}
Vec3 FanOrigin(int f) { return {-15.0f + 10.0f * static_cast<float>(f), 1, 0}; }
Vec3 RayDirection(int r) {
    float a = static_cast<float>(-30 + r) * math::kDeg2Rad;
    return {std::sin(a), 0, std::cos(a)};
}

struct Figures {
    double mean = 0, p50 = 0, p99 = 0;
    long enters = 0, rayHits = 0;
};

using Clock = std::chrono::steady_clock;

Figures Summarise(std::vector<double>& us) {
    Figures f;
    double sum = 0;
    for (double u : us) sum += u;
    f.mean = sum / static_cast<double>(us.size());
    std::sort(us.begin(), us.end());
    f.p50 = us[us.size() / 2];
    f.p99 = us[std::min(us.size() - 1, static_cast<size_t>(static_cast<double>(us.size()) * 0.99))];
    return f;
}

// ------------------------------------------------------------------ through the engine

struct EntryCounter : Behaviour {
    long* enters = nullptr;
    void OnTriggerEnter(Collider&) override { ++*enters; }
};

// The per-step work game code does: moves the agents' target and casts the ray fans.
struct StressDriver : Behaviour {
    SceneObject* target = nullptr;
    bool rays = false;
    long* rayHits = nullptr;
    int step = 0;
    void PhysicsStep() override {
        ++step;
        if (target) target->SetPosition(TargetAt(step));
        if (!rays) return;
        for (int f = 0; f < kFans; ++f)
            for (int r = 0; r < kRaysPerFan; ++r)
                if (Physics::Raycast(FanOrigin(f), RayDirection(r), kRayLength)) ++*rayHits;
    }
};

Figures RunEngine(bool allWork, int steps) {
    Engine engine;
    Figures out;
    SceneObject* ground = NewObject("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
    if (allWork) ground->AddComponent<NavWalkable>();
    for (int w = 0; w < 4; ++w) {
        SceneObject* wall = NewObject("Wall");
        wall->SetPosition(WallAt(w));
        wall->AddComponent<BoxCollider>()->SetSize({8, 2, 0.5f});
    }
    for (int s = 0; s < kStacks; ++s)
        for (int k = 0; k < kBoxesPerStack; ++k) {
            SceneObject* box = NewObject("Box");
            box->SetPosition(BoxAt(s, k));
            box->AddComponent<Rigidbody>();
            box->AddComponent<BoxCollider>()->SetSize(Vec3(kBox));
        }
    for (int i = 0; i < kTriggers; ++i) {
        SceneObject* zone = NewObject("Zone");
        zone->SetPosition(StackBase(i) + Vec3(0, 0.5f, 0));
        auto* sphere = zone->AddComponent<SphereCollider>();
        sphere->SetRadius(1);
        sphere->SetIsTrigger(true);
        zone->AddComponent<EntryCounter>()->enters = &out.enters;
    }
    SceneObject* driverObject = NewObject("Driver");
    auto* driver = driverObject->AddComponent<StressDriver>();
    driver->rays = allWork;
    driver->rayHits = &out.rayHits;
    if (allWork) {
        SceneObject* target = NewObject("Target");
        target->SetPosition(TargetAt(0));
        driver->target = target;
        for (int i = 0; i < kAgents; ++i) {
            SceneObject* a = NewObject("Agent");
            a->SetPosition(AgentStart(i));
            a->AddComponent<PathAgent>()->maxSpeed = kAgentSpeed;
            a->AddComponent<AgentTarget>()->target = target;
        }
        NavSystem::Current()->Mesh();  // built before the clock starts, as a level load does
    }
    // The bodies are made in Bullet before the clock starts, as the raw world's are (the engine
    // makes them at the first sync, which a level's load does).
    Physics::BringUpToDate();

    std::vector<double> us;
    us.reserve(static_cast<size_t>(steps));
    for (int n = 0; n < steps; ++n) {
        auto t0 = Clock::now();
        engine.RunFrame(kDt);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    Figures f = Summarise(us);
    f.enters = out.enters;
    f.rayHits = out.rayHits;
    return f;
}

// ------------------------------------------------------------------ in Bullet directly

struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btGhostPairCallback ghostPairs;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::vector<const btCollisionObject*>> inside;  // per trigger, sorted
    btManifoldArray manifolds;
    std::vector<const btCollisionObject*> now;

    RawWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    }
    ~RawWorld() {
        for (auto& g : ghosts) world.removeCollisionObject(g.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    btCollisionShape* Box(btVector3 half) {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        return shapes.back().get();
    }
    void AddBody(btCollisionShape* shape, float mass, Vec3 at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    void AddTrigger(float radius, Vec3 at) {
        shapes.push_back(std::make_unique<btSphereShape>(radius));
        auto g = std::make_unique<btPairCachingGhostObject>();
        g->setCollisionShape(shapes.back().get());
        g->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        g->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        // Like the engine's triggers, these ignore static bodies.
        world.addCollisionObject(g.get(), btBroadphaseProxy::SensorTrigger,
                                 btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::StaticFilter);
        ghosts.push_back(std::move(g));
        inside.emplace_back();
    }
    // After a step: which bodies each trigger touches now, counting the new ones.
    void FindTriggerEntries(long& enters) {
        for (size_t t = 0; t < ghosts.size(); ++t) {
            btPairCachingGhostObject& g = *ghosts[t];
            btHashedOverlappingPairCache* cache = g.getOverlappingPairCache();
            dispatcher.dispatchAllCollisionPairs(cache, world.getDispatchInfo(), &dispatcher);
            now.clear();
            btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
            for (int p = 0; p < pairs.size(); ++p) {
                manifolds.resize(0);
                if (pairs[p].m_algorithm) pairs[p].m_algorithm->getAllContactManifolds(manifolds);
                for (int m = 0; m < manifolds.size(); ++m) {
                    btPersistentManifold* pm = manifolds[m];
                    bool touching = false;
                    for (int c = 0; c < pm->getNumContacts(); ++c)
                        if (pm->getContactPoint(c).getDistance() <= 0) touching = true;
                    if (!touching) continue;
                    now.push_back(pm->getBody0() == &g ? pm->getBody1() : pm->getBody0());
                }
            }
            std::sort(now.begin(), now.end());
            now.erase(std::unique(now.begin(), now.end()), now.end());
            std::vector<const btCollisionObject*>& before = inside[t];
            for (const btCollisionObject* o : now)
                if (!std::binary_search(before.begin(), before.end(), o)) ++enters;
            before.assign(now.begin(), now.end());
        }
    }
};

struct RawAgent {
    Vec3 position;
};

Figures RunRawWith(bool allWork, bool triggers, int steps) {
    RawWorld w;
    Figures out;
    w.AddBody(w.Box({30, 0.5f, 30}), 0, {0, -0.5f, 0});
    btCollisionShape* wall = w.Box({4, 1, 0.25f});
    for (int i = 0; i < 4; ++i) w.AddBody(wall, 0, WallAt(i));
    btCollisionShape* box = w.Box(btVector3(kBox / 2, kBox / 2, kBox / 2));
    for (int s = 0; s < kStacks; ++s)
        for (int k = 0; k < kBoxesPerStack; ++k) w.AddBody(box, 1, BoxAt(s, k));
    if (triggers)
        for (int i = 0; i < kTriggers; ++i) w.AddTrigger(1, StackBase(i) + Vec3(0, 0.5f, 0));
    for (auto& b : w.bodies) b->setFriction(0.5f);

    NavMesh mesh;
    std::vector<RawAgent> agents;
    if (allWork) {
        NavGeometry g;
        g.vertices = {{-30, 0, -30}, {30, 0, -30}, {30, 0, 30}, {-30, 0, 30}};
        g.triangles = {0, 2, 1, 0, 3, 2};
        mesh.Build(g);
        for (int i = 0; i < kAgents; ++i) agents.push_back({AgentStart(i)});
    }

    std::vector<double> us;
    us.reserve(static_cast<size_t>(steps));
    for (int n = 1; n <= steps; ++n) {
        auto t0 = Clock::now();
        if (allWork) {
            Vec3 target = TargetAt(n);
            for (RawAgent& a : agents) {
                NavPath path = mesh.FindPath(a.position, target);
                if (path.corners.size() < 2) continue;
                Vec3 d = path.corners[1] - a.position;
                float len = glm::length(d);
                if (len > 0.001f) a.position += d / len * std::min(kAgentSpeed * kDt, len);
            }
            for (int f = 0; f < kFans; ++f) {
                Vec3 o = FanOrigin(f);
                for (int r = 0; r < kRaysPerFan; ++r) {
                    Vec3 e = o + RayDirection(r) * kRayLength;
                    btVector3 from(o.x, o.y, o.z), to(e.x, e.y, e.z);
                    btCollisionWorld::ClosestRayResultCallback hit(from, to);
                    w.world.rayTest(from, to, hit);
                    if (hit.hasHit()) ++out.rayHits;
                }
            }
        }
        w.world.stepSimulation(kDt, 0, kDt);
        w.FindTriggerEntries(out.enters);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    Figures f = Summarise(us);
    f.enters = out.enters;
    f.rayHits = out.rayHits;
    return f;
}

Figures RunRaw(bool allWork, int steps) { return RunRawWith(allWork, true, steps); }
Figures RunRawNoTriggers(bool, int steps) { return RunRawWith(false, false, steps); }

}  // namespace

int main(int argc, char** argv) {
    int steps = 3000;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--steps") && i + 1 < argc) {
            steps = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) {
            only.emplace_back(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: bench_stress [--steps N] [--only "
                         "all-work|physics|raw-all-work|raw-physics|raw-no-triggers]...\n");
            return 2;
        }
    }
    auto wanted = [&](const char* name) { return only.empty() || std::find(only.begin(), only.end(), name) != only.end(); };
    struct Run {
        const char* name;
        Figures (*run)(bool, int);
        bool allWork;
    };
    const Run runs[] = {{"all-work", RunEngine, true},
                        {"physics", RunEngine, false},
                        {"raw-all-work", RunRaw, true},
                        {"raw-physics", RunRaw, false},
                        {"raw-no-triggers", RunRawNoTriggers, false}};
    double physics = 0, floor = 0;
    for (const Run& r : runs) {
        if (!wanted(r.name)) continue;
        Figures f = r.run(r.allWork, steps);
        std::printf("stress %s mean_us=%.1f p50_us=%.1f p99_us=%.1f steps=%d enters=%ld ray_hits=%ld\n", r.name, f.mean,
                    f.p50, f.p99, steps, f.enters, f.rayHits);
        std::fflush(stdout);
        if (std::strcmp(r.name, "physics") == 0) physics = f.mean;
        if (std::strcmp(r.name, "raw-no-triggers") == 0) floor = f.mean;
    }
    if (physics > 0 && floor > 0) std::printf("stress physics against-trigger-free=%.2f\n", physics / floor);
    return 0;
}
