/*
 * Exercises object pooling: instances are made from a template on demand, handed out placed and
 * active, and kept inactive in a queue once given back. The fixture builds one pool under a holder
 * object for each test, and the tests drive it either directly or through the manager by pool
 * name. A static creation counter tells reuse from a fresh build. The manager is a singleton that
 * outlives a test, so its pools are destroyed both before and after each one. Frames are run by
 * hand where a countdown, a destruction or a scene load has to take effect.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/scene/Template.h"
#include "state/ObjectInfo.h"
#include "state/ObjectPoolManager.h"

using namespace platform;

namespace {

// Counts the lifecycle of pooled pieces.
class Piece : public Behaviour {
public:
    // Shared by all instances and by all tests in the process, so SetUp has to zero it before the
    // pool makes anything.
    static inline int created = 0;
    void OnCreate() override { ++created; }
};

std::shared_ptr<Template> PieceTemplate() {
    return std::make_shared<CodeTemplate>("Piece", [](World& w, SceneObject* parent) {
        SceneObject* o = w.NewObject("Piece", parent, false);
        // Differs from every position the tests ask for, so a position check passes only if Get
        // has placed the instance itself.
        o->SetLocalPosition({0, 5, 0});
        o->AddComponent<Piece>();
        return o;
    });
}

struct PoolFixture : ::testing::Test {
    void SetUp() override {
        ObjectPoolManager::instance().Destroy();
        Piece::created = 0;
        holder = NewObject("GameScene");
        pool = ObjectPoolManager::instance().CreateObjectPool<WoodPool>("WoodPool_TreeMidWood");
        pool->Init("WoodPool_TreeMidWood", holder);
        // Must be set before the first Get or Prewarm: with no template and nothing idle, Get
        // returns null.
        pool->prefab = PieceTemplate();
    }
    void TearDown() override { ObjectPoolManager::instance().Destroy(); }
    Engine engine;
    SceneObject* holder = nullptr;
    WoodPool* pool = nullptr;
};

TEST_F(PoolFixture, GetOnAnEmptyPoolMakesAPlacedActiveInstanceWithItsInfo) {
    SceneObject* o = ObjectPoolManager::instance().GetGameObject("WoodPool_TreeMidWood", {1, 2, 3}, {0, 90, 0});
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(o->parent(), holder);
    EXPECT_EQ(o->position(), Vec3(1, 2, 3));
    EXPECT_NEAR(o->eulerAngles().y, 90, 1e-3f);
    ObjectInfo* info = o->GetComponent<ObjectInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->poolName, "WoodPool_TreeMidWood");
    EXPECT_EQ(info->lifetime, 0);
}

TEST_F(PoolFixture, GivenBackInstancesComeBackOldestFirst) {
    SceneObject* a = pool->Get({}, {}, 0);
    SceneObject* b = pool->Get({}, {}, 0);
    pool->Remove(a);
    pool->Remove(b);
    EXPECT_FALSE(a->activeSelf());
    // First in, first out: a was given back before b, so it leaves first. The count of 2 below
    // shows that neither Get built a new piece.
    EXPECT_EQ(pool->Get({4, 0, 0}, {}, 0), a);
    EXPECT_EQ(a->position(), Vec3(4, 0, 0));
    EXPECT_EQ(pool->Get({}, {}, 0), b);
    EXPECT_EQ(Piece::created, 2);
}

TEST_F(PoolFixture, KeepsMaxCountPlusOneIdleAndDestroysTheRest) {
    std::vector<SceneObject*> out;
    for (int i = 0; i < 12; ++i) out.push_back(pool->Get({}, {}, 0));
    // A raw pointer can't tell that its object is gone; this reference turns false once it is
    // destroyed. The last piece is given back twelfth, when 11 are already idle, so it is the one
    // dropped.
    Ref<SceneObject> last(out.back());
    for (auto* o : out) pool->Remove(o);
    EXPECT_EQ(pool->objQueue.size(), 11u);
    engine.RunFrame(0.02f);
    EXPECT_FALSE(last);
}

TEST_F(PoolFixture, PrewarmedInstancesAreHandedOutBeforeAnyIsMade) {
    pool->Prewarm(3);
    ASSERT_EQ(pool->objQueue.size(), 3u);
    EXPECT_EQ(Piece::created, 3);
    for (auto& r : pool->objQueue) EXPECT_FALSE(r->activeSelf());
    for (int i = 0; i < 3; ++i) {
        SceneObject* o = pool->Get({1, 0, 0}, {}, 0);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->activeSelf());
        EXPECT_EQ(o->GetComponent<ObjectInfo>()->poolName, "WoodPool_TreeMidWood");
    }
    EXPECT_EQ(Piece::created, 3);
    // The three prewarmed pieces are all out, so this fourth request has to build one.
    pool->Get({}, {}, 0);
    EXPECT_EQ(Piece::created, 4);
    pool->Prewarm(100);  // no more than the pool keeps
    EXPECT_EQ(static_cast<int>(pool->objQueue.size()), pool->maxCount + 1);
}

TEST_F(PoolFixture, GivingBackTwiceLogsAndKeepsOneEntry) {
    LogCapture logs;
    SceneObject* a = pool->Get({}, {}, 0);
    pool->Remove(a);
    pool->Remove(a);
    EXPECT_EQ(pool->objQueue.size(), 1u);
    EXPECT_EQ(logs.Count("----对象已在池中不能销毁-----"), 1);
}

TEST_F(PoolFixture, NegativeLifetimeUnknownPoolsAndMissingTemplates) {
    LogCapture logs;
    EXPECT_EQ(pool->Get({}, {}, -1), nullptr);
    EXPECT_EQ(logs.Count("-------Error : lifeTime-------"), 1);
    EXPECT_EQ(ObjectPoolManager::instance().GetGameObject("nope", {}, {}), nullptr);
    ObjectPoolManager::instance().RemoveGameObject("nope", holder);  // ignored
    EXPECT_TRUE(holder->activeSelf());
    // Nothing has been given back yet, so the queue is empty and Get can't avoid needing the
    // template.
    pool->prefab = nullptr;
    EXPECT_EQ(pool->Get({}, {}, 0), nullptr);
    // A name is bound to its pool's type: another type gets null, while the same type gets the
    // existing pool back.
    EXPECT_EQ(ObjectPoolManager::instance().CreateObjectPool<TreePool>("WoodPool_TreeMidWood"), nullptr);
    EXPECT_EQ(ObjectPoolManager::instance().CreateObjectPool<WoodPool>("WoodPool_TreeMidWood"), pool);
}

TEST_F(PoolFixture, LifetimeSendsTheInstanceBackAndAnEarlyReturnCancelsIt) {
    SceneObject* a = pool->Get({}, {}, 2);
    // 99 steps of 0.02 s make 1.98 s, just short of the 2 s lifetime; two more pass it.
    engine.RunFrames(99, 0.02f);
    EXPECT_TRUE(a->activeSelf());
    engine.RunFrames(2, 0.02f);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool->objQueue.size(), 1u);

    SceneObject* b = pool->Get({}, {}, 1);  // a again, with a new countdown
    EXPECT_EQ(b, a);
    pool->Remove(b);
    SceneObject* c = pool->Get({}, {}, 0);  // out for good now
    // 2 s of frames, well past the 1 s countdown that the early Remove cancelled. Had it survived,
    // it would have switched off the piece now in use. A lifetime of 0 sets no countdown.
    engine.RunFrames(100, 0.02f);
    EXPECT_TRUE(c->activeSelf());
}

TEST_F(PoolFixture, AfterASceneReloadDeadEntriesAreReplacedAndOnePoolPerName) {
    engine.world().RegisterSceneBuilder("PlayScene", [](World&) { NewObject("GameScene"); });
    for (int i = 0; i < 3; ++i) pool->Remove(pool->Get({}, {}, 0));
    // Each Get takes back the piece just returned, so four rounds leave one idle entry, which the
    // scene loads below then destroy.
    pool->Remove(pool->Get({}, {}, 0));
    ASSERT_EQ(pool->objQueue.size(), 1u);
    for (int reload = 0; reload < 3; ++reload) {
        engine.world().LoadScene("PlayScene");
        engine.RunFrame(0.02f);
        EXPECT_EQ(ObjectPoolManager::instance().CreateObjectPool<WoodPool>("WoodPool_TreeMidWood"), pool);
    }
    EXPECT_EQ(ObjectPoolManager::instance().namePoolDict.size(), 1u);
    SceneObject* fresh = pool->Get({}, {}, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->activeInHierarchy());
    EXPECT_EQ(fresh->parent(), nullptr);  // its first parent went with the old scene
    // The dead entry was dropped when Get passed over it, and the fresh piece is out, so nothing
    // is left queued.
    EXPECT_TRUE(pool->objQueue.empty());
}

}  // namespace
