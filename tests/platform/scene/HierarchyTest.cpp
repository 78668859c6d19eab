#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VecExpect.h"

#include "platform/engine/Engine.h"

using namespace platform;

namespace {


class Marker : public Behaviour {};
class OtherMarker : public Behaviour {};
class DerivedMarker : public Marker {};
class Deeper : public DerivedMarker {};
class SecondBase {
public:
    virtual ~SecondBase() = default;
    int x = 7;
};
class Mixed : public SecondBase, public OtherMarker {};

TEST(Hierarchy, WorldPlacementComposesDownTheTree) {
    Engine e;
    SceneObject* p = NewObject("p");
    p->SetLocalPosition({10, 0, 0});
    p->SetLocalEulerAngles({0, 90, 0});
    p->SetLocalScale({2, 2, 2});
    SceneObject* c = NewObject("c", p);
    c->SetLocalPosition({0, 0, 1});
    ExpectVec(c->position(), {12, 0, 0});  // +z of the parent is world +x, scaled by 2
    ExpectVec(c->forward(), {1, 0, 0});
    ExpectVec(c->lossyScale(), {2, 2, 2});
    // Going back to local space undoes the parent: the offset from it is (0, 4, 0), the turn about
    // y leaves that as it is, and the scale of 2 halves it to (0, 2, 0).
    c->SetPosition({10, 4, 0});
    ExpectVec(c->localPosition(), {0, 2, 0});
    c->SetRotation(math::FromEuler({0, 0, 0}));
    // To face the world's way the child has to undo its parent's 90 degrees. That is -90, which is
    // read back as 270.
    ExpectVec(c->localEulerAngles(), {0, 270, 0}, 1e-2f);
    ExpectVec(p->InverseTransformPoint(p->TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST(Hierarchy, ReparentingKeepsWorldOrLocalPlacement) {
    Engine e;
    SceneObject* a = NewObject("a");
    a->SetLocalPosition({5, 0, 0});
    SceneObject* b = NewObject("b");
    b->SetLocalPosition({1, 1, 1});
    // With true the world position stays and the local one is worked out anew: 1 - 5 = -4 on x.
    b->SetParent(a, true);
    ExpectVec(b->position(), {1, 1, 1});
    ExpectVec(b->localPosition(), {-4, 1, 1});
    SceneObject* c = NewObject("c");
    c->SetLocalPosition({1, 1, 1});
    // With false the local position stays, so the object jumps in the world: 5 + 1 = 6 on x.
    c->SetParent(a, false);
    ExpectVec(c->position(), {6, 1, 1});
    // A child cannot become the parent of its own ancestor.
    a->SetParent(b);
    EXPECT_EQ(a->parent(), nullptr);
}

TEST(Hierarchy, ChildrenKeepOrderAndCanMoveToTheLastPlace) {
    Engine e;
    SceneObject* root = NewObject("root");
    for (const char* n : {"x", "y", "z"}) NewObject(n, root);
    // Moving x to the end closes the gap it leaves, so the order becomes y, z, x.
    root->FindChild("x")->SetAsLastSibling();
    ASSERT_EQ(root->childCount(), 3u);
    EXPECT_EQ(root->child(0)->name(), "y");
    EXPECT_EQ(root->child(2)->name(), "x");
    EXPECT_EQ(root->FindChild("x")->siblingIndex(), 2);
    NewObject("deep", root->FindChild("y"));
    EXPECT_NE(root->FindChild("y/deep"), nullptr);
    EXPECT_EQ(root->FindChild("y/none"), nullptr);
    // The path leaves out the starting object's own name, so it can be passed straight back to
    // FindChild on that object.
    EXPECT_EQ(root->FindChild("y/deep")->PathFrom(root), "y/deep");
}

TEST(Hierarchy, TransformVersionGrowsWhenAnAncestorMoves) {
    Engine e;
    SceneObject* p = NewObject("p");
    SceneObject* c = NewObject("c", p);
    uint32_t v = c->transformVersion();
    // Reading the position before the move gives any stored world placement the chance to be
    // filled in. A stale value would then show in the last check.
    c->position();
    p->SetLocalPosition({1, 0, 0});
    EXPECT_GT(c->transformVersion(), v);
    ExpectVec(c->position(), {1, 0, 0});
}

TEST(Lookups, ComponentsOnSelfParentsAndChildren) {
    Engine e;
    SceneObject* root = NewObject("root");
    auto* rootMark = root->AddComponent<Marker>();
    SceneObject* mid = NewObject("mid", root);
    SceneObject* leaf = NewObject("leaf", mid);
    // Made before "on", so it comes first among the children. That order decides which marker the
    // search returns once inactive objects count.
    SceneObject* off = NewObject("off", root);
    auto* hidden = off->AddComponent<OtherMarker>();
    off->SetActive(false);
    SceneObject* on = NewObject("on", root);
    auto* shown = on->AddComponent<OtherMarker>();

    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), rootMark);
    EXPECT_EQ(leaf->GetComponent<Marker>(), nullptr);
    // Depth first over active objects: the inactive child is skipped unless asked for.
    EXPECT_EQ(root->GetComponentInChildren<OtherMarker>(), shown);
    EXPECT_EQ(root->GetComponentInChildren<OtherMarker>(true), hidden);
    EXPECT_EQ(root->GetComponentsInChildren<OtherMarker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<OtherMarker>(true).size(), 2u);
}

// Look-ups by type see a behaviour under each of its types, however it was made: as a component
// of its own type, through the registry's path of a plain Behaviour, or with a second base.
TEST(Lookups, ByTypeSeeEveryTypeABehaviourIs) {
    Engine e;
    SceneObject* o = NewObject("o");
    auto* deeper = o->AddComponent<Deeper>();
    auto* plain = static_cast<DerivedMarker*>(o->Attach(std::make_unique<DerivedMarker>()));
    auto* mixed = o->AddComponent<Mixed>();
    EXPECT_EQ(o->GetComponent<Marker>(), deeper);
    EXPECT_EQ(o->GetComponent<DerivedMarker>(), deeper);
    EXPECT_EQ(o->GetComponent<Deeper>(), deeper);
    EXPECT_EQ(o->GetComponent<OtherMarker>(), mixed);
    EXPECT_EQ(o->GetComponent<Mixed>(), mixed);
    EXPECT_EQ(o->GetComponent<Mixed>()->x, 7);  // the right part of the object, past its first base
    EXPECT_EQ(o->GetComponents<Marker>(), (std::vector<Marker*>{deeper, plain}));
    EXPECT_EQ(o->GetComponents<DerivedMarker>(), (std::vector<DerivedMarker*>{deeper, plain}));
    EXPECT_EQ(o->GetComponents<Deeper>().size(), 1u);
    std::vector<Behaviour*> all;
    for (Behaviour* b : o->Each<Behaviour>()) all.push_back(b);
    EXPECT_EQ(all.size(), 3u);
    // Asked again (now from what was learnt), the answers are the same.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(IsA<Marker>(*plain));
        EXPECT_FALSE(IsA<Deeper>(*plain));
        EXPECT_FALSE(IsA<Marker>(*mixed));
        EXPECT_EQ(World::Current().FindAllComponents<DerivedMarker>().size(), 2u);
        EXPECT_EQ(World::Current().FindComponent<OtherMarker>(), mixed);
    }
    Destroy(deeper);
    EXPECT_EQ(o->GetComponent<Marker>(), plain);  // one on its way out is not found
}

// Tags are listed as they are given: the lists follow changes of tag, activity, scene and life.
TEST(Lookups, TaggedObjectsAreFoundThroughEveryChange) {
    Engine e;
    World& w = World::Current();
    SceneObject* a = NewObject("a");
    SceneObject* b = NewObject("b");
    SceneObject* kept = NewObject("kept");
    kept->SetTag("Tree");
    w.DontDestroyOnLoad(kept);
    a->SetTag("Tree");
    b->SetTag("Tree");
    // The active scene first, then the kept objects; in each the order the tags came in.
    EXPECT_EQ(w.FindAllWithTag("Tree"), (std::vector<SceneObject*>{a, b, kept}));
    EXPECT_EQ(FindWithTag("Tree"), a);
    a->SetTag("Wood");
    EXPECT_EQ(w.FindAllWithTag("Tree"), (std::vector<SceneObject*>{b, kept}));
    EXPECT_EQ(FindWithTag("Wood"), a);
    b->SetActive(false);
    EXPECT_EQ(FindWithTag("Tree"), kept);
    b->SetActive(true);
    a->SetTag("Untagged");
    EXPECT_EQ(FindWithTag("Wood"), nullptr);
    std::vector<SceneObject*> untagged;
    w.FindAllWithTag("Untagged", untagged);
    EXPECT_EQ(untagged, (std::vector<SceneObject*>{a}));
    Destroy(b);
    EXPECT_EQ(FindWithTag("Tree"), kept);  // destroyed at the end of the frame, gone at once
    e.RunFrame(0.02f);
    SceneObject* c = NewObject("c");  // may take b's memory: it must not inherit b's tag
    EXPECT_EQ(w.FindAllWithTag("Tree"), (std::vector<SceneObject*>{kept}));
    c->SetTag("Tree");
    EXPECT_EQ(w.FindAllWithTag("Tree"), (std::vector<SceneObject*>{c, kept}));
}

TEST(Lookups, FindByNameAndTagSeesActiveObjectsOnly) {
    Engine e;
    SceneObject* a = NewObject("Canvas");
    SceneObject* t = NewObject("Toast", a);
    t->SetTag("Player");
    EXPECT_EQ(FindObject("Toast"), t);
    EXPECT_EQ(FindWithTag("Player"), t);
    // Only the parent is switched off. Toast's own flag is untouched, yet it no longer counts as
    // active because an ancestor is not.
    a->SetActive(false);
    EXPECT_EQ(FindObject("Toast"), nullptr);
    EXPECT_EQ(FindWithTag("Player"), nullptr);
    EXPECT_EQ(a->FindChild("Toast"), t);  // a child by name includes inactive ones
}

}  // namespace
