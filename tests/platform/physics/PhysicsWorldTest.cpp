// The physics service on its own: bodies, shapes, steps, trigger events and queries, no scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Layers.h"

using namespace platform;

namespace {

// Tests the physics world directly through body and shape ids, with no engine around it. A test
// creates bodies, hangs shapes on them, steps 0.02 s at a time and then reads poses, trigger
// events or query results. The events describe the latest step alone, so they have to be read
// before stepping again. Layer names and ignored pairs are global, outlive a world and are
// therefore reset around each test. Tests with a table of cases build a new world for each, so
// that nothing left from one case can be hit in the next.
constexpr float kDt = 0.02f;

struct WorldFixture : ::testing::Test {
    // Reset on both sides: this test must not find layers set by another, nor leave its own
    // ignored pairs to whatever runs after it.
    void SetUp() override { Layers::Reset(); }
    void TearDown() override { Layers::Reset(); }

    PhysicsWorld w;

    // A default body is static. The offset is on the shape, not the body, and puts the top at y =
    // 0.
    BodyId Ground() {
        BodyId g = w.CreateBody({});
        ShapeDef d;
        d.size = {40, 1, 40};
        d.localPosition = {0, -0.5f, 0};
        w.AddShape(g, d);
        return g;
    }
    BodyId Box(Vec3 at, BodyType type = BodyType::Dynamic, Vec3 size = Vec3(1), int layer = 0) {
        BodyDef bd;
        bd.type = type;
        bd.position = at;
        BodyId b = w.CreateBody(bd);
        ShapeDef d;
        d.size = size;
        d.layer = layer;
        w.AddShape(b, d);
        return b;
    }
    // Added to a body that already exists, which may carry solid shapes too. The shape's id is
    // returned because events name shapes, not bodies.
    ShapeId Trigger(BodyId on, float radius, int layer = 0) {
        ShapeDef d;
        d.kind = ShapeKind::Sphere;
        d.radius = radius;
        d.isTrigger = true;
        d.layer = layer;
        return w.AddShape(on, d);
    }
    // After several steps just the last one's events can still be read: two steps on a new overlap
    // leave a Stay, and its Enter is gone.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) w.Step(kDt);
    }
    // Kept in the order of the events, so comparing with a one-element list also proves that
    // nothing else was reported.
    std::vector<TriggerEvent::Kind> Kinds() const {
        std::vector<TriggerEvent::Kind> k;
        for (auto& e : w.triggerEvents()) k.push_back(e.kind);
        return k;
    }
};

using K = TriggerEvent::Kind;

TEST_F(WorldFixture, BodyFallsUnderGravityAndRestsOnTheGround) {
    Ground();
    BodyId b = Box({0, 3, 0});
    Steps(5);
    EXPECT_LT(w.position(b).y, 3.0f);
    EXPECT_LT(w.velocity(b).y, -0.5f);
    Steps(150);
    EXPECT_NEAR(w.position(b).y, 0.5f, 0.03f);
    EXPECT_NEAR(w.position(b).x, 0.0f, 0.01f);
}

TEST_F(WorldFixture, StackStandsAndFallsWhenItsLowestBoxIsRemoved) {
    Ground();
    std::vector<BodyId> stack;
    for (int i = 0; i < 4; ++i) stack.push_back(Box({0, 0.5f + i * 1.0f, 0}));
    Steps(200);  // long enough to come to rest and fall asleep
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(w.position(stack[i]).y, 0.5f + i, 0.05f) << "box " << i;
    float topBefore = w.position(stack[3]).y;

    // The boxes above are asleep by now, so removing their support must wake them; otherwise they
    // would stay in the air.
    w.DestroyBody(stack[0]);
    Steps(100);
    EXPECT_NEAR(w.position(stack[1]).y, 0.5f, 0.05f);
    // Measured from the height the top box had really settled at, so the small sag of the stack
    // does not count against the 1 m drop.
    EXPECT_NEAR(w.position(stack[3]).y, topBefore - 1.0f, 0.08f);
}

TEST_F(WorldFixture, TriggerReportsEnterOnceStayEveryStepExitOnce) {
    BodyId zone = w.CreateBody({});
    ShapeId t = Trigger(zone, 1.0f);
    BodyId k = Box({5, 0, 0}, BodyType::Kinematic, Vec3(0.5f));
    Steps(1);
    EXPECT_TRUE(w.triggerEvents().empty());

    // The box now spans x = 0.25 to 0.75, well inside the zone of radius 1. At x = 5 its nearest
    // face was 4.75 away.
    w.SetTransform(k, {0.5f, 0, 0}, Quat(1, 0, 0, 0));
    Steps(1);
    ASSERT_EQ(Kinds(), std::vector<K>{K::Enter});
    EXPECT_EQ(w.triggerEvents()[0].a, t);  // the trigger is the older shape
    for (int i = 0; i < 3; ++i) {
        Steps(1);
        EXPECT_EQ(Kinds(), std::vector<K>{K::Stay});
    }
    w.SetTransform(k, {5, 0, 0}, Quat(1, 0, 0, 0));
    Steps(1);
    EXPECT_EQ(Kinds(), std::vector<K>{K::Exit});
    Steps(1);
    EXPECT_TRUE(w.triggerEvents().empty());
}

// A pair whose two sides stand still keeps its last answer: every change that can alter the answer
// without moving either side (a sleeping box, a static zone) must still be seen.
TEST_F(WorldFixture, TriggerPairsFollowChangesWhileNothingMoves) {
    struct Ids {
        BodyId zoneBody, box;
        ShapeId zone, boxShape;
    };
    // Copies the shape's current definition and changes the layer alone, so the update cannot
    // alter size or place and blur what the case is about.
    auto relayer = [](PhysicsWorld& w, ShapeId s, int layer) {
        ShapeDef d = *w.shapeDef(s);
        d.layer = layer;
        w.UpdateShape(s, d);
    };
    // One change made to a settled scene, with whether zone and box overlap before it and after
    // it. The types decide which pairs may be reported at all: with both bodies static, nothing
    // is, even where the shapes overlap.
    struct Case {
        const char* what;
        float radius;
        int zoneLayer;
        BodyType zoneType, boxType;
        bool overlapsBefore;
        std::function<void(PhysicsWorld&, const Ids&)> change;
        bool overlapsAfter;
    } cases[] = {
        {"the box is put elsewhere", 1, 0, BodyType::Static, BodyType::Dynamic, true,
         [](PhysicsWorld& w, const Ids& i) { w.SetTransform(i.box, {6, 0.5f, 0}, Quat(1, 0, 0, 0)); }, false},
        {"the zone grows", 0.3f, 0, BodyType::Static, BodyType::Dynamic, false,
         [](PhysicsWorld& w, const Ids& i) {
             // The box's near face is 0.7 from the zone's centre: a radius of 0.3 falls short of
             // it, 1.5 reaches past it.
             ShapeDef d = *w.shapeDef(i.zone);
             d.radius = 1.5f;
             w.UpdateShape(i.zone, d);
         },
         true},
        {"the zone is put on a layer that meets the box", 1, 1, BodyType::Static, BodyType::Dynamic, false,
         [&](PhysicsWorld& w, const Ids& i) { relayer(w, i.zone, 0); }, true},
        {"the box is put on a layer that the zone ignores", 1, 0, BodyType::Static, BodyType::Dynamic, true,
         [&](PhysicsWorld& w, const Ids& i) { relayer(w, i.boxShape, 1); }, false},
        {"the layers are made to meet", 1, 1, BodyType::Static, BodyType::Dynamic, false,
         [](PhysicsWorld&, const Ids&) { Layers::IgnoreLayerCollision(0, 1, false); }, true},
        // Moved only a little, so that their bounds still touch.
        {"a static box is moved off a kinematic zone", 1, 0, BodyType::Kinematic, BodyType::Static, true,
         [](PhysicsWorld& w, const Ids& i) { w.SetTransform(i.box, {1.55f, 0.5f, 0}, Quat(1, 0, 0, 0)); }, false},
        {"the zone's body starts to move, next to a static box", 1, 0, BodyType::Static, BodyType::Static, false,
         [](PhysicsWorld& w, const Ids& i) { w.SetBodyType(i.zoneBody, BodyType::Kinematic); }, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One of the cases makes the two layers meet, so the ignored pair has to be set up afresh
        // for each.
        Layers::Reset();
        Layers::SetName(1, "Ghost");
        Layers::IgnoreLayerCollision(0, 1);
        PhysicsWorld world;
        BodyId ground = world.CreateBody({});
        ShapeDef g;
        g.size = {20, 1, 20};
        g.localPosition = {0, -0.5f, 0};
        world.AddShape(ground, g);
        Ids ids;
        BodyDef zb;
        zb.type = c.zoneType;
        zb.position = {0, 0.5f, 0};
        ids.zoneBody = world.CreateBody(zb);
        ShapeDef zd;
        zd.kind = ShapeKind::Sphere;
        zd.radius = c.radius;
        zd.isTrigger = true;
        zd.layer = c.zoneLayer;
        // The zone is added before the box, which makes it the older shape of the pair and the box
        // the second one in events.
        ids.zone = world.AddShape(ids.zoneBody, zd);
        BodyDef bd;
        bd.type = c.boxType;
        // The near face is at 1.2 - 0.5 = 0.7, inside a zone of radius 1. Moved to 1.55 it is at
        // 1.05, clear by only 0.05.
        bd.position = {1.2f, 0.5f, 0};
        ids.box = world.CreateBody(bd);
        ids.boxShape = world.AddShape(ids.box, {});
        for (int i = 0; i < 200; ++i) world.Step(kDt);
        // The cases are about pairs at rest; with a box still moving, the pair would be worked out
        // again anyway. A static box has no sleep to ask about.
        ASSERT_TRUE(c.boxType == BodyType::Static || world.IsSleeping(ids.box));
        // Enter and Stay both count as overlapping. Looking for the box as the second shape leaves
        // out the ground, which a kinematic zone of radius 1 also reaches: the ground is older
        // than the zone, so that pair names the zone second.
        auto overlapping = [&] {
            for (auto& e : world.triggerEvents())
                if (e.kind != K::Exit && e.b == ids.boxShape) return true;
            return false;
        };
        EXPECT_EQ(overlapping(), c.overlapsBefore);
        c.change(world, ids);
        world.Step(kDt);
        EXPECT_EQ(overlapping(), c.overlapsAfter);
        // A second step with nothing changed: the new answer has to last, not show for one step
        // and fall back to the old one.
        world.Step(kDt);
        EXPECT_EQ(overlapping(), c.overlapsAfter);
    }
}

// A zone carried to and fro across a row of boxes meets each box once on every pass; the parts of
// a body with several shapes are met one by one.
TEST_F(WorldFixture, AMovingZoneMeetsEachShapeItCrosses) {
    BodyDef zb;
    zb.type = BodyType::Kinematic;
    zb.position = {-4, 0, 0};
    BodyId zone = w.CreateBody(zb);
    // 0.8 m across, wider than the 0.5 m gap between the pair's two boxes, so it enters the
    // farther one before it has left the nearer.
    Trigger(zone, 0.4f);
    std::vector<BodyId> boxes;
    for (int i = 0; i < 3; ++i) boxes.push_back(Box({-2.0f + 2.0f * i, 0, 0}, BodyType::Static, Vec3(0.5f)));
    BodyId pair = w.CreateBody({});  // one static body with two boxes, at x = 4 and 5
    ShapeDef d;
    d.size = Vec3(0.5f);
    d.localPosition = {4, 0, 0};
    ShapeId near = w.AddShape(pair, d);
    d.localPosition = {5, 0, 0};
    ShapeId far = w.AddShape(pair, d);
    std::map<uint32_t, int> enters, exits;
    std::vector<ShapeId> order;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i <= 100; ++i) {
            // Out from x = -4 to 6 and back, 0.1 m a step. At both ends the zone is clear of the
            // boxes, so a pass leaves no pair open for the next.
            float x = pass == 0 ? -4 + 0.1f * i : 6 - 0.1f * i;
            w.MovePosition(zone, {x, 0, 0});
            w.Step(kDt);
            for (auto& e : w.triggerEvents()) {
                // The zone is the oldest shape here, so the box met is the second one of the
                // event. The comma keeps both actions under the one condition.
                if (e.kind == K::Enter) ++enters[e.b.index], order.push_back(e.b);
                if (e.kind == K::Exit) ++exits[e.b.index];
            }
        }
    // Three single boxes and the two on the shared body: shapes are counted, not bodies.
    EXPECT_EQ(enters.size(), 5u);
    for (auto [shape, n] : enters) EXPECT_EQ(n, 2) << shape;
    for (auto [shape, n] : exits) EXPECT_EQ(n, 2) << shape;
    ASSERT_EQ(order.size(), 10u);
    // Entries 0 to 2 are the single boxes on the way out, then the pair. On the way back the pair
    // comes first, in the opposite order.
    EXPECT_EQ(order[3], near);
    EXPECT_EQ(order[4], far);
    EXPECT_EQ(order[5], far);
    EXPECT_EQ(order[6], near);
}

TEST_F(WorldFixture, RemovingAShapeEndsItsPairsWithoutExit) {
    BodyId zone = w.CreateBody({});
    Trigger(zone, 1.0f);
    BodyId k = Box({0, 0, 0}, BodyType::Kinematic, Vec3(0.5f));
    Steps(2);
    ASSERT_EQ(Kinds(), std::vector<K>{K::Stay});
    // Destroying the body takes its shapes and their pairs along. Code that counts Enter against
    // Exit cannot rely on an Exit for a shape that was removed.
    w.DestroyBody(k);
    Steps(1);
    EXPECT_TRUE(w.triggerEvents().empty());
}

TEST_F(WorldFixture, WhichPairsATriggerReports) {
    // A trigger meets a body that is not static, and another trigger or a static shape when its own
    // body is not static; never a shape of its own body or one on an ignored layer.
    Layers::SetName(1, "Ghost");
    Layers::IgnoreLayerCollision(0, 1);
    BodyId staticZone = w.CreateBody({});
    ShapeId zone = Trigger(staticZone, 1.0f);
    BodyId wall = Box({0.5f, 0, 0}, BodyType::Static, Vec3(0.5f));
    // Within reach of both triggers by distance; the ignored layer is what keeps it out of the
    // events.
    Box({-0.5f, 0, 0}, BodyType::Kinematic, Vec3(0.5f), /*layer=*/1);
    BodyId mover = Box({0, 0.5f, 0}, BodyType::Kinematic, Vec3(0.3f));
    ShapeId moverTrigger = Trigger(mover, 0.5f);
    Steps(1);
    std::vector<std::pair<BodyId, BodyId>> seen;
    for (auto& e : w.triggerEvents()) {
        EXPECT_EQ(e.kind, K::Enter);
        seen.emplace_back(w.bodyOf(e.a), w.bodyOf(e.b));
    }
    // Pairs come ordered by their older shape. The zone meets the mover's solid box and then its
    // trigger; the wall meets the mover's trigger. Zone and wall are both static, and the mover's
    // own two shapes are not a pair.
    std::vector<std::pair<BodyId, BodyId>> expected{{staticZone, mover}, {staticZone, mover}, {wall, mover}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(w.triggerEvents()[0].a, zone);
    EXPECT_EQ(w.triggerEvents()[1].b, moverTrigger);
}

TEST_F(WorldFixture, DynamicMoveIsStoppedByAWall) {
    Ground();
    Box({3, 1, 0}, BodyType::Static, {1, 2, 4});  // wall face at x = 2.5
    BodyDef bd;
    bd.type = BodyType::Dynamic;
    bd.position = {0, 0.5f, 0};
    bd.freezeRotation = {true, true, true};
    BodyId b = w.CreateBody(bd);
    ShapeDef d;
    d.kind = ShapeKind::Sphere;
    d.radius = 0.5f;
    w.AddShape(b, d);
    for (int i = 0; i < 100; ++i) {
        // 0.1 m ahead of the present position each time, 10 m in all if nothing stood in the way.
        // The sphere must stop with its centre one radius before the face: 2.5 - 0.5 = 2.
        w.MovePosition(b, w.position(b) + Vec3(5 * kDt, 0, 0));
        w.Step(kDt);
    }
    EXPECT_NEAR(w.position(b).x, 2.0f, 0.05f);
    // Once the moves stop the body does not slide on.
    Steps(10);
    // The speed that carried the body towards its goals must not be left over as motion of its
    // own.
    EXPECT_NEAR(glm::length(w.velocity(b)), 0.0f, 0.05f);
    EXPECT_NEAR(w.position(b).x, 2.0f, 0.05f);
}

TEST_F(WorldFixture, FreeDynamicMoveReachesTheTargetAndKeepsFalling) {
    BodyDef bd;
    bd.type = BodyType::Dynamic;
    // Without gravity whatever moves the body comes from the requested move.
    bd.useGravity = false;
    BodyId b = w.CreateBody(bd);
    w.AddShape(b, {});
    w.MovePosition(b, {1, 0, 0});
    w.Step(kDt);
    EXPECT_NEAR(w.position(b).x, 1.0f, 1e-3f);
    // Covering 1 m in 0.02 s amounts to 50 m/s; none of it may remain once the step is done.
    EXPECT_NEAR(glm::length(w.velocity(b)), 0.0f, 1e-3f);

    w.SetUseGravity(b, true);
    w.SetVelocity(b, {0, -3, 0});
    w.MovePosition(b, w.position(b) + Vec3(0.1f, 0, 0));
    w.Step(kDt);
    EXPECT_NEAR(w.velocity(b).x, 0.0f, 1e-3f);
    // The move steers sideways while the fall goes on: -3 - 9.81 * 0.02 is about -3.196. Had the
    // move replaced the whole velocity, the fall would have been lost.
    EXPECT_NEAR(w.velocity(b).y, -3.0f - 9.81f * kDt, 1e-2f);
}

TEST_F(WorldFixture, KinematicMoveGetsThereAndPushesDynamicBodies) {
    Ground();
    BodyId k = Box({-3, 0.5f, 0}, BodyType::Kinematic);
    BodyId d = Box({0, 0.5f, 0});
    for (int i = 1; i <= 50; ++i) {
        // Goals are fixed points 0.06 m apart, not offsets from the present position, so the
        // fiftieth is exactly x = 0 if the kinematic body keeps up.
        w.MovePosition(k, {-3 + i * 0.06f, 0.5f, 0});
        w.Step(kDt);
    }
    EXPECT_NEAR(w.position(k).x, 0.0f, 1e-4f);
    // The pusher's front face ends at 0.5, so a unit box pushed ahead of it has its centre near 1.
    EXPECT_GT(w.position(d).x, 0.9f);
}

// A growing tree changes its collider's scale every frame, and its shape is resized where it stands:
// rays, triggers and what rests on it must follow the new size, in every way a body holds a shape.
TEST_F(WorldFixture, AGrowingColliderIsHitTriggeredAndStoodOnAtItsSize) {
    struct Case {
        const char* what;
        ShapeKind kind;
        bool compound;  // a second solid on the body makes it a compound
    } cases[] = {
        {"a box alone on its body", ShapeKind::Box, false},
        {"a box in a compound", ShapeKind::Box, true},
        {"a sphere alone on its body", ShapeKind::Sphere, false},
        {"a capsule in a compound", ShapeKind::Capsule, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld world;
        BodyId ground = world.CreateBody({});
        ShapeDef g;
        g.size = {40, 1, 40};
        // The top is at y = -5, below the tree even at its largest, so the rider is carried by the
        // tree alone.
        g.localPosition = {0, -5.5f, 0};
        world.AddShape(ground, g);

        BodyId tree = world.CreateBody({});
        ShapeDef d;
        d.kind = c.kind;
        d.size = Vec3(2);  // box: half extent = scale
        d.radius = 1;      // sphere and capsule: radius = scale
        d.height = 6;
        // The base sizes are chosen so that the half width equals the scale for all three kinds.
        // One formula then serves every case: at scale 0.5 a ray from x = 5 meets the surface
        // after 4.5.
        d.scale = Vec3(0.2f);
        ShapeId grown = world.AddShape(tree, d);
        if (c.compound) {
            ShapeDef other;
            other.size = Vec3(0.2f);
            // Well below y = 0, so the ray along that height meets the growing shape and not this
            // one.
            other.localPosition = {0, -4, 0};
            world.AddShape(tree, other);
        }
        BodyDef sd;
        sd.type = BodyType::Kinematic;
        sd.position = {1.3f, 0, 0};  // met when the half width passes 1.2
        BodyId sensor = world.CreateBody(sd);
        ShapeDef ts;
        ts.kind = ShapeKind::Sphere;
        ts.radius = 0.1f;
        ts.isTrigger = true;
        world.AddShape(sensor, ts);
        BodyDef rd;
        rd.type = BodyType::Dynamic;
        rd.position = {0, 5, 0};
        BodyId rider = world.CreateBody(rd);
        ShapeDef rs;
        rs.size = Vec3(0.4f);
        world.AddShape(rider, rs);

        bool inside = false;
        int enters = 0, exits = 0;
        // The sensor is the one trigger in this world and the rider stays out of its reach, so the
        // events need no sorting by shape.
        auto step = [&] {
            world.Step(kDt);
            for (const TriggerEvent& e : world.triggerEvents()) {
                if (e.kind == TriggerEvent::Kind::Enter) ++enters, inside = true;
                if (e.kind == TriggerEvent::Kind::Exit) ++exits, inside = false;
            }
        };
        // Updates the same shape in place and expects the ray to return the same id. An ASSERT
        // that fails in here leaves this lambda only; the loops that call it carry on.
        auto grow = [&](float scale) {
            d.scale = Vec3(scale);
            world.UpdateShape(grown, d);
            step();
            std::optional<RayHit> hit = world.Raycast({5, 0, 0}, {-1, 0, 0}, 10);
            ASSERT_TRUE(hit) << "scale " << scale;
            EXPECT_EQ(hit->shape, grown);
            EXPECT_NEAR(hit->distance, 5 - scale, 0.05f) << "scale " << scale;
            // Met when the half width passes 1.2, give or take the collision margin.
            if (std::abs(scale - 1.2f) > 0.06f) {
                EXPECT_EQ(inside, scale > 1.2f) << "scale " << scale;
            }
        };
        for (int i = 0; i < 60; ++i) step();  // the rider comes to rest on the small tree
        // 0.01 of scale a step, slow enough for the rider to be lifted by the rising surface and
        // not be left inside it.
        for (float s = 0.2f; s < 1.6f; s += 0.01f) grow(s);
        for (int i = 0; i < 60; ++i) step();
        // A capsule's height is 6 * scale, so its top is at 3 * scale; box and sphere end at the
        // scale itself. The rider's centre is half its 0.4 m above that.
        float top = c.kind == ShapeKind::Capsule ? 0.5f * d.height * d.scale.y : d.scale.y;
        EXPECT_NEAR(world.position(rider).y, top + 0.2f, 0.05f) << "the rider is lifted by the growing tree";
        EXPECT_NEAR(world.position(rider).x, 0, 0.05f);
        // Back down past 1.2, so the sensor is left again. With one Enter and one Exit over the
        // whole run, resizing has not broken the pair and opened it anew on the way.
        for (float s = 1.6f; s > 0.9f; s -= 0.01f) grow(s);
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(exits, 1);
    }
}

TEST_F(WorldFixture, ZeroScaleShapesAreSafe) {
    Ground();
    BodyId b = Box({0, 2, 0});
    // A second shape beside the unit box, so the body still has a solid of ordinary size while
    // this one is scaled away.
    ShapeId s = w.AddShape(b, {});
    // Nothing, flat, mirrored, almost nothing, and then a normal size again: the shape has to come
    // back after having had no volume.
    for (Vec3 scale : {Vec3(0), Vec3(0, 1, 0), Vec3(-1, 1, 1), Vec3(1e-9f), Vec3(1)}) {
        ShapeDef d = *w.shapeDef(s);
        d.scale = scale;
        w.UpdateShape(s, d);
        Steps(3);
        Vec3 p = w.position(b);
        // A division by a zero size would give an infinity or NaN, which would spread into the
        // body's position.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST_F(WorldFixture, StaleIdsAreIgnored) {
    BodyId b = Box({0, 0, 0});
    ShapeId s = w.AddShape(b, {});
    w.DestroyBody(b);
    BodyId again = Box({1, 0, 0});  // may reuse the slot
    EXPECT_FALSE(w.IsValid(b));
    // The shape was not removed by itself; its id dies with the body that held it.
    EXPECT_FALSE(w.IsValid(s));
    // If ids were matched by slot alone, this call would move the new body to (9, 9, 9).
    w.SetTransform(b, {9, 9, 9}, Quat(1, 0, 0, 0));
    w.RemoveShape(s);
    // No step has run since the body was made, so the position can be compared exactly.
    EXPECT_EQ(w.position(again), Vec3(1, 0, 0));
    EXPECT_EQ(w.bodyCount(), 1u);
}

// A ray meets the nearest box of a crowded field, whichever of the broad phase's trees holds it
// and however early its search could stop; a box twice in one place is met as the older one. The
// nearest is worked out box by box here, from the boxes' own faces.
TEST_F(WorldFixture, ARayMeetsTheNearestOfManyBoxes) {
    struct Placed {
        BodyId body;
        Vec3 lo, hi;
    };
    std::vector<Placed> boxes;
    // A fixed seed gives the same field and rays on each run, so a failing ray can be looked at
    // again by its number.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> size(0.3f, 2.0f), height(0.0f, 3.0f), unit(-1.0f, 1.0f);
    // On a 3 m grid, so no box reaches a line between the grid's points, where the rays start.
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            Vec3 at(3.0f * i, height(rng), 3.0f * j), extent(size(rng), size(rng), size(rng));
            BodyType type = (i + j) % 3 == 0 ? BodyType::Dynamic : (i + j) % 3 == 1 ? BodyType::Kinematic : BodyType::Static;
            BodyId b = Box(at, type, extent);
            // The corners are relative to the centre for now. The dynamic boxes fall before the
            // rays are cast, so the positions are added after the steps.
            boxes.push_back({b, -0.5f * extent, 0.5f * extent});
            // Twins are left out of the list on purpose: a hit on one is then recognised by its
            // body not being found there. Dynamic boxes get none, since an overlapping solid would
            // push them away.
            if (type != BodyType::Dynamic && (i * 12 + j) % 7 == 0) Box(at, BodyType::Static, extent);  // the later twin is never met
        }
    }
    // The resting boxes move to the broad phase's tree of resting things; the falling ones stay
    // in that of moving things (falling straight, unturned).
    Steps(3);
    for (Placed& b : boxes) {
        b.lo += w.position(b.body);
        b.hi += w.position(b.body);
    }
    // Cuts the ray by the pairs of faces on the three axes and keeps the stretch common to them.
    // Returns the distance to where it begins, or -1 for a miss. With faces at x = 2 and 3, a ray
    // from 0 along +x is inside from 2 to 3 on that axis. Distances are true ones because the
    // direction passed in has length 1.
    auto enters = [](Vec3 from, Vec3 dir, const Placed& b) {
        float near = 0, far = 1e9f;
        for (int a = 0; a < 3; ++a) {
            // Parallel to these faces there is no crossing to divide for: the ray is between them
            // all the way or not at all.
            if (dir[a] == 0) {
                if (from[a] < b.lo[a] || from[a] > b.hi[a]) return -1.0f;
                continue;
            }
            float t0 = (b.lo[a] - from[a]) / dir[a], t1 = (b.hi[a] - from[a]) / dir[a];
            // For a negative direction t0 and t1 come in reverse order, hence the min and max.
            // Starting from 0 keeps boxes behind the start out.
            near = std::max(near, std::min(t0, t1));
            far = std::min(far, std::max(t0, t1));
        }
        return near <= far ? near : -1.0f;
    };
    std::uniform_int_distribution<int> cell(0, 10), axis(0, 5);
    int met = 0;
    for (int ray = 0; ray < 400; ++ray) {
        // Starts lie 1.5 m off the grid points in x and z while boxes reach at most 1 m from them,
        // so no ray begins inside a box.
        Vec3 from(3.0f * cell(rng) + 1.5f, height(rng), 3.0f * cell(rng) + 1.5f);
        Vec3 dir(unit(rng), 0.3f * unit(rng), unit(rng));
        if (ray % 4 == 0) {  // along an axis: the other two directions are exactly zero
            int a = axis(rng);
            dir = Vec3(0);
            // a from 0 to 5 gives three axes in two directions: 4, for instance, is -y. These rays
            // keep to the lanes between the rows and meet nothing, which tests misses with exact
            // zeros in the direction.
            dir[a % 3] = a < 3 ? 1.0f : -1.0f;
            if (a % 3 == 1) from.y = 1.5f;
        }
        dir = glm::normalize(dir);
        float reach = 2.0f + 30.0f * (0.5f + 0.5f * unit(rng));
        const Placed* nearest = nullptr;
        float best = reach;
        for (const Placed& b : boxes) {
            float at = enters(from, dir, b);
            // A box as near as the best so far does not replace it, so the one created first is
            // kept, as the world is expected to do.
            if (at >= 0 && at <= best && !(nearest && at == best)) nearest = &b, best = at;
        }
        std::optional<RayHit> hit = w.Raycast(from, dir, reach);
        if (!nearest) {
            // (Grazing a box within its margin may still count.)
            if (hit) {
                // The ray found no box by the faces alone, so a hit can be excused only at its
                // very end, where a margin may reach in.
                EXPECT_GT(hit->distance, reach - 0.05f) << "ray " << ray;
            }
            continue;
        }
        ++met;
        ASSERT_TRUE(hit) << "ray " << ray << " should meet the box at " << best;
        EXPECT_NEAR(hit->distance, best, 1e-3f) << "ray " << ray;
        if (std::abs(hit->distance - best) < 1e-3f) {
            // Another box as near (within rounding) may be the one met; never a younger twin.
            auto got = std::find_if(boxes.begin(), boxes.end(), [&](const Placed& b) { return b.body == w.bodyOf(hit->shape); });
            // A body missing from the list must be one of the twins, which were not recorded.
            ASSERT_NE(got, boxes.end()) << "ray " << ray << " met a younger twin";
            EXPECT_NEAR(enters(from, dir, *got), best, 1e-3f) << "ray " << ray;
        }
    }
    // Makes sure that the comparison was really made for a good share of the 400 rays and did not
    // pass on misses alone.
    EXPECT_GT(met, 80);
}

TEST_F(WorldFixture, QueriesHonourLayersTriggersAndDistance) {
    Layers::SetName(3, "Obstacle");
    BodyId near = Box({0, 0, 3}, BodyType::Static, Vec3(1), 0);
    BodyId wall = Box({0, 0, 6}, BodyType::Static, Vec3(1), 3);
    BodyId zone = w.CreateBody({});
    Trigger(zone, 0.5f);
    LayerMask obstacles = 1u << 3;

    // The direction has length 2, yet the distance comes back in metres: 6 - 0.5 = 5.5. The nearer
    // box is on layer 0, which the mask leaves out.
    auto hit = w.Raycast({0, 0, 0}, {0, 0, 2}, 100, obstacles);
    ASSERT_TRUE(hit);
    EXPECT_EQ(w.bodyOf(hit->shape), wall);
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 5.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    hit = w.Raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(w.bodyOf(hit->shape), near);  // the trigger at the origin holds the ray's start: ignored anyway
    // The nearest face is at 2.5, just past the end of this ray. The next line's zero direction
    // leads nowhere and must give no hit.
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 1}, 2.4f));
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 0}, 100));

    EXPECT_EQ(w.OverlapSphere({0, 0, 0}, 1).size(), 0u);
    // The same sphere as above, now counting triggers: it finds the zone, and the box at z = 3
    // begins 1.5 m beyond its edge.
    EXPECT_EQ(w.OverlapSphere({0, 0, 0}, 1, kAllLayers, QueryTriggers::Collide).size(), 1u);
    // Midway between the two boxes, whose facing sides are at z = 3.5 and 5.5. Each is 1 m away,
    // so 1.1 reaches both and 0.9 neither.
    auto all = w.OverlapSphere({0, 0, 4.5f}, 1.1f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(w.bodyOf(all[0]), near);  // oldest first
    EXPECT_EQ(w.OverlapSphere({0, 0, 4.5f}, 1.1f, obstacles).size(), 1u);
    EXPECT_EQ(w.OverlapSphere({0, 0, 4.5f}, 0.9f).size(), 0u);
}

// Rays and sphere queries against each kind of shape, turned and scaled: where the surface is, its
// normal there, and no hit from inside.
TEST_F(WorldFixture, QueriesMeetEachShapeAtItsSurface) {
    struct Case {
        const char* what;
        ShapeDef shape;
        Quat turn;
        Vec3 from, dir;
        float distance;  // < 0: no hit
        Vec3 normal;
    };
    // Arguments that a kind has no use for are passed as zero or empty by the callers below.
    auto shape = [](ShapeKind kind, Vec3 size, float radius, float height, Vec3 scale = Vec3(1)) {
        ShapeDef d;
        d.kind = kind;
        d.size = size;
        d.radius = radius;
        d.height = height;
        d.scale = scale;
        return d;
    };
    const ShapeDef box = shape(ShapeKind::Box, {2, 1, 4}, 0, 0);
    // Scaling a sphere unevenly keeps it a sphere, sized by the largest axis: 0.5 * 3.
    const ShapeDef ball = shape(ShapeKind::Sphere, {}, 0.5f, 0, Vec3(1, 3, 1));  // radius 1.5: the largest axis
    // The y scale doubles the height from 3 to 6 but leaves the radius at 0.5, since x and z are
    // unscaled. The caps' centres are therefore at 3 - 0.5.
    const ShapeDef pill = shape(ShapeKind::Capsule, {}, 0.5f, 3, Vec3(1, 2, 1));  // 6 m tall: caps at y = +-2.5
    const Quat yaw90 = math::FromEuler({0, 90, 0});
    const Quat roll90 = math::FromEuler({0, 0, 90});
    // The slanting ray goes 2 in x and 1 in z to the face, sqrt(5) in all. The sphere met 0.9
    // above its middle is sqrt(1.5² - 0.9²) = 1.2 deep there, with normal (0, 0.9, -1.2) / 1.5.
    // The cap met 0.3 above its centre is sqrt(0.5² - 0.3²) = 0.4 deep.
    Case cases[] = {
        {"box face", box, Quat(1, 0, 0, 0), {-5, 0, 0}, {1, 0, 0}, 4, {-1, 0, 0}},
        {"box top, from above", box, Quat(1, 0, 0, 0), {0.9f, 3, 1.9f}, {0, -1, 0}, 2.5f, {0, 1, 0}},
        {"turned box: its long side now along x", box, yaw90, {-5, 0, 0}, {1, 0, 0}, 3, {-1, 0, 0}},
        {"box, slanting ray", box, Quat(1, 0, 0, 0), {-3, 0, -1}, {1, 0, 0.5f}, std::sqrt(5.0f), {-1, 0, 0}},
        {"box missed", box, Quat(1, 0, 0, 0), {-5, 0.6f, 0}, {1, 0, 0}, -1, {}},
        {"box, from inside", box, Quat(1, 0, 0, 0), {0.5f, 0, 0}, {1, 0, 0}, -1, {}},
        {"box behind the ray", box, Quat(1, 0, 0, 0), {5, 0, 0}, {1, 0, 0}, -1, {}},
        {"sphere", ball, Quat(1, 0, 0, 0), {0, 0, -5}, {0, 0, 1}, 3.5f, {0, 0, -1}},
        {"sphere, off centre", ball, Quat(1, 0, 0, 0), {0, 0.9f, -5}, {0, 0, 1}, 5 - 1.2f, {0, 0.6f, -0.8f}},
        {"sphere, from inside", ball, Quat(1, 0, 0, 0), {0, 0, 1}, {0, 0, 1}, -1, {}},
        {"capsule side", pill, Quat(1, 0, 0, 0), {-5, 1, 0}, {1, 0, 0}, 4.5f, {-1, 0, 0}},
        {"capsule cap, from above", pill, Quat(1, 0, 0, 0), {0, 9, 0}, {0, -1, 0}, 6, {0, 1, 0}},
        {"capsule cap, slanting", pill, Quat(1, 0, 0, 0), {-5, 2.5f + 0.3f, 0}, {1, 0, 0}, 5 - 0.4f, {-0.8f, 0.6f, 0}},
        {"capsule lying along x", pill, roll90, {-9, 0, 0}, {1, 0, 0}, 6, {-1, 0, 0}},
        {"capsule missed above its cap", pill, Quat(1, 0, 0, 0), {-5, 3.1f, 0}, {1, 0, 0}, -1, {}},
        {"capsule, from inside", pill, Quat(1, 0, 0, 0), {0, 2.2f, 0}, {0, 1, 0}, -1, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld world;
        BodyDef bd;
        bd.rotation = c.turn;
        BodyId b = world.CreateBody(bd);
        ShapeId s = world.AddShape(b, c.shape);
        auto hit = world.Raycast(c.from, c.dir, 50);
        if (c.distance < 0) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->shape, s);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        // The direction is normalised here because the slanting ray's is not of length 1, while
        // distances are in metres.
        EXPECT_NEAR(glm::length(hit->point - (c.from + glm::normalize(c.dir) * c.distance)), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-4f);
        // A sphere reaching just past the surface point meets the shape; one stopping short does not.
        Vec3 p = hit->point - hit->normal * 0.01f + hit->normal * 0.3f;
        // The centre is 0.29 outside the surface, so a radius of 0.3 reaches 0.01 into the shape.
        // Moved out by 0.02 more, it stops 0.01 short.
        EXPECT_EQ(world.OverlapSphere(p, 0.3f).size(), 1u);
        EXPECT_EQ(world.OverlapSphere(p + hit->normal * 0.02f, 0.3f).size(), 0u);
        // Cut off 0.01 before the surface, the same ray must find nothing.
        EXPECT_FALSE(world.Raycast(c.from, c.dir, c.distance - 0.01f));
    }
}

TEST_F(WorldFixture, CompoundChildrenKeepTheirOwnLayers) {
    Layers::SetName(2, "Body");
    BodyDef bd;
    bd.type = BodyType::Kinematic;
    BodyId b = w.CreateBody(bd);
    ShapeDef left, right;
    left.localPosition = {-2, 0, 0};
    right.localPosition = {2, 0, 0};
    right.layer = 2;
    ShapeId l = w.AddShape(b, left);
    ShapeId r = w.AddShape(b, right);
    auto hits = w.OverlapSphere({2, 0, 0}, 0.2f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], r);
    // The body does have a shape on layer 0, but at the other end. The mask has to be tested
    // against the shape standing here, not against the body as a whole.
    EXPECT_TRUE(w.OverlapSphere({2, 0, 0}, 0.2f, 1u << 0).empty());
    // The left box stands in the way, at x = -2, but is on layer 0; the ray has to pass it and go
    // on to the right one on the same body.
    auto ray = w.Raycast({-5, 0, 0}, {1, 0, 0}, 20, 1u << 2);
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->shape, r);
    // The same ray without a mask stops at the left box, so it was the mask that let the first one
    // through.
    ray = w.Raycast({-5, 0, 0}, {1, 0, 0}, 20);
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->shape, l);
}

}  // namespace
