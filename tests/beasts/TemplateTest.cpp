// The game's beast and trap templates and their animation controllers: the parts the code relies
// on, the triggers and events it uses, and every state moving the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "beasts/BeastAnimationEvent.h"
#include "beasts/BeastAtkArea.h"
#include "beasts/BeastBase.h"
#include "beasts/ExclamationMark.h"
#include "beasts/FieldOfView.h"
#include "beasts/Patrol.h"
#include "beasts/TrapNet.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/nav/NavScanner.h"
#include "platform/nav/PathAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/data/SceneFile.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"

using namespace platform;

namespace {

// Uses EXPECT rather than ASSERT because a fatal assertion cannot leave a function that returns a
// value. A failed load is reported with the loader's last error and gives null, so callers must
// assert the result before using it.
SceneObject* Load(const char* path) {
    auto t = Resources::Load<Template>(path);
    EXPECT_TRUE(t) << Resources::LastError();
    return t ? t->Instantiate(nullptr) : nullptr;
}

// Local placement of every part below (and including) `o`, depth first.
struct Part {
    Vec3 p, s;
    Quat q;
};
// A parent is written before its children, and children in their own order. Two poses of the same
// unchanged hierarchy therefore line up index by index, which Change relies on.
void Collect(const SceneObject* o, std::vector<Part>& out) {
    out.push_back({o->localPosition(), o->localScale(), o->localRotation()});
    for (SceneObject* c : o->children()) Collect(c, out);
}
std::vector<Part> Pose(const SceneObject* o) {
    std::vector<Part> out;
    Collect(o, out);
    return out;
}
// The largest change of any part between two poses: metres of position or scale, or degrees/100.
float Change(const std::vector<Part>& a, const std::vector<Part>& b) {
    float most = 0;
    // Stops at the shorter list, so parts added or removed between the two poses are not counted
    // as a change.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        most = std::max(most, glm::length(a[i].p - b[i].p));
        most = std::max(most, glm::length(a[i].s - b[i].s));
        // q and -q are the same rotation, so the sign of the dot product is dropped. The dot is
        // the cosine of half the angle; rounding can push it just above 1, where acos would give
        // NaN, hence the min below. A turn of 10 degrees gives 2 * 5 / 100 = 0.1, as much as a
        // move of 10 cm.
        float d = std::abs(glm::dot(a[i].q, b[i].q));
        most = std::max(most, 2 * std::acos(std::min(d, 1.0f)) * math::kRad2Deg / 100);
    }
    return most;
}

// Each name serves twice: as the trigger the controller must answer and as the name of the state
// it must lead to, which EveryStateMovesTheBeast compares.
const char* const kBeastTriggers[] = {"Idle",    "Walk",    "Eat",     "Roar",    "Attack1", "Attack2",
                                      "InTrap1", "InTrap2", "InTrap3", "InTrap4", "Die"};

// Follows the indices from the first transition with this trigger to its target state and on to
// that state's clip. The pointer leads into the controller's own list, so the controller must
// outlive it. Null means that no transition uses the trigger.
const AnimClip* ClipOfTrigger(const AnimatorController& c, const std::string& trigger) {
    for (const AnimTransition& t : c.transitions)
        if (t.trigger == trigger) return &c.clips[static_cast<size_t>(c.states[static_cast<size_t>(t.to)].clip)];
    return nullptr;
}
// Gives the time of the first event with this method name, or -1 if the clip has none. A check for
// at least 0 thus also proves that the event exists.
float EventTime(const AnimClip& clip, const std::string& method) {
    for (const AnimEvent& e : clip.events)
        if (e.method == method) return e.time;
    return -1;
}

TEST(BeastTemplate, HoldsEveryPartTheBeastAndItsEyesUse) {
    Engine engine;
    SceneObject* b = Load("Beasts/beast02");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->layer(), Layers::NameToLayer("Beast"));
    ASSERT_TRUE(b->GetComponent<Rigidbody>());
    EXPECT_TRUE(b->GetComponent<Rigidbody>()->isKinematic());
    auto* beast = b->GetComponent<BeastBase>();
    ASSERT_TRUE(beast);
    // What the beast takes on create.
    EXPECT_TRUE(beast->agent && beast->agentTarget && beast->exclamationMark && beast->atkArea && beast->animator &&
                beast->animationEvent && beast->patrolArea);
    EXPECT_EQ(beast->animator->objectPtr(), beast->animationEvent->objectPtr());

    // The body the traps know, and the bite reach.
    SceneObject* body = b->FindChild("BeastBody");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->layer(), Layers::NameToLayer("Beast"));
    EXPECT_TRUE(body->GetComponent<Collider>());
    auto* reach = beast->atkArea->object().GetComponent<SphereCollider>();
    ASSERT_TRUE(reach);
    EXPECT_TRUE(reach->isTrigger());
    EXPECT_NE(beast->atkArea->object().name(), "AtkArea");  // that name is the lumberjack's axe reach

    // The view cone looks for the lumberjack's body only, and trees and rocks hide him.
    Patrol* view = beast->patrolArea.get();
    FieldOfView* fov = view->fieldOfView.get();
    ASSERT_TRUE(fov);
    EXPECT_EQ(fov->targetMask.mask, Layers::GetMask({"Player"}));
    EXPECT_EQ(fov->obstacleMask.mask, Layers::GetMask({"Tree", "Obstacle"}));
    EXPECT_EQ(fov->viewMeshFilter.get(), view->object().GetComponent<MeshFilter>());
    EXPECT_EQ(view->showArea->objectPtr(), fov->viewMeshFilter->objectPtr());
    ASSERT_TRUE(view->dot && view->veiwMaterialWhite && view->veiwMaterialRed);
    EXPECT_TRUE(view->veiwMaterialWhite->transparent && view->veiwMaterialRed->transparent);
    EXPECT_GT(fov->viewRadius, 0);
    // The product is the number of steps in the drawn cone, and each step adds one triangle. 90
    // degrees at 0.25 gives 22 steps, while a product near 0 would leave no visible cone at all.
    EXPECT_GT(fov->viewAngle * fov->meshResolution, 1);

    // The alert marker: a world-space ring that fills round.
    ExclamationMark* mark = beast->exclamationMark.get();
    auto* canvas = mark->object().GetComponent<ui::Canvas>();
    ASSERT_TRUE(canvas && mark->progress);
    EXPECT_EQ(canvas->renderMode, ui::RenderMode::WorldSpace);
    EXPECT_EQ(mark->progress->fillMethod, ui::FillMethod::Radial360);
}

TEST(BeastTemplate, TheControllerAnswersEveryTriggerAndItsClipsSendTheirEvents) {
    Engine engine;
    auto c = Resources::Load<AnimatorController>("Anim/Beast");
    ASSERT_TRUE(c) << Resources::LastError();
    for (const char* t : kBeastTriggers) EXPECT_TRUE(c->UsesTrigger(t)) << t;
    for (const char* t : {"Attack1", "Attack2"}) {
        const AnimClip* clip = ClipOfTrigger(*c, t);
        ASSERT_TRUE(clip) << t;
        // The order matters: between AttackStart and Bite the beast may not begin another attack,
        // and leaving its reach in that gap still saves the lumberjack. Since a missing event
        // reads -1, the chain start >= 0, bite > start, end > bite also fails when one of the
        // three is absent.
        const float start = EventTime(*clip, "AttackStart"), bite = EventTime(*clip, "Bite"), end = EventTime(*clip, "AttackEnd");
        EXPECT_GE(start, 0) << t;
        EXPECT_GT(bite, start) << t;
        EXPECT_GT(end, bite) << t;
    }
    for (const char* t : {"InTrap1", "InTrap2", "InTrap3", "InTrap4"}) {
        const AnimClip* clip = ClipOfTrigger(*c, t);
        ASSERT_TRUE(clip) << t;
        EXPECT_GE(EventTime(*clip, "ChangeTrapAnimation"), 0) << t;
        EXPECT_FALSE(clip->loop) << t << " must end to ask for the next struggle";
    }
}

TEST(BeastTemplate, EveryStateMovesTheBeast) {
    for (const char* trigger : kBeastTriggers) {
        // A new engine and a new beast for every trigger, so that no state inherits a pose or a
        // pending transition from the one before.
        Engine engine;
        SceneObject* b = Load("Beasts/beast02");
        ASSERT_TRUE(b);
        SceneObject* model = b->FindChild("Model");
        auto* anim = model->GetComponent<Animator>();
        engine.RunFrame(0.02f);
        const auto rest = Pose(model);
        // Idle is expected without any trigger: it is the state the controller has to start in.
        if (std::string(trigger) != "Idle") anim->SetTrigger(trigger);
        engine.RunFrames(15, 0.02f);
        const auto a = Pose(model);
        // A second sample, 0.24 s after the first at 0.3 s. A cyclic movement may happen to be
        // back near its rest pose at one sample, so the larger of the two changes counts. The
        // state must also still be the triggered one after these 27 frames.
        engine.RunFrames(12, 0.02f);
        const auto later = Pose(model);
        EXPECT_EQ(anim->state(), trigger);
        // 0.05 stands for 5 cm of movement or a turn of 5 degrees in at least one part.
        EXPECT_GT(std::max(Change(rest, a), Change(a, later)), 0.05f) << trigger << " barely moves";
    }
}

TEST(TrapTemplate, HoldsTheButtonTheNetsAndTheirAnimations) {
    Engine engine;
    SceneObject* t = Load("Items/TrapNet");
    ASSERT_TRUE(t);
    auto* trap = t->GetComponent<TrapNet>();
    ASSERT_TRUE(trap);
    auto* sphere = t->GetComponent<SphereCollider>();
    ASSERT_TRUE(sphere);
    EXPECT_TRUE(sphere->isTrigger());
    ASSERT_TRUE(trap->btnButtom && trap->btnUp && trap->net && trap->captureNetwork && trap->networkAnima);
    EXPECT_EQ(trap->captureNetwork->parent(), t);
    // The animation has to sit on the capture net itself, since the test below switches on both
    // that object and this component before expecting movement.
    EXPECT_EQ(trap->networkAnima->objectPtr(), trap->captureNetwork.get());

    auto* anim = t->GetComponent<Animator>();
    ASSERT_TRUE(anim && anim->controller);
    EXPECT_TRUE(anim->controller->UsesTrigger("Touch"));
    const AnimClip* press = ClipOfTrigger(*anim->controller, "Touch");
    ASSERT_TRUE(press);
    EXPECT_GE(EventTime(*press, "ButtonAnimationEvent"), 0);
    // The event has to come strictly before the clip's end; the check above rules out the -1 of a
    // missing event.
    EXPECT_LT(EventTime(*press, "ButtonAnimationEvent"), press->length);

    // The press moves the button and raises the net; the capture net heaves once switched on.
    engine.RunFrame(0.02f);
    const auto rest = Pose(t);
    anim->SetTrigger("Touch");
    engine.RunFrames(5, 0.02f);
    EXPECT_GT(Change(rest, Pose(t)), 0.02f);
    trap->captureNetwork->SetActive(true);
    trap->networkAnima->SetEnabled(true);
    // One frame passes before the reference pose is taken, so that a jump from the stored pose to
    // the clip's first pose is not mistaken for heaving. Only movement in the following 0.3 s
    // counts.
    engine.RunFrame(0.02f);
    const auto held = Pose(trap->captureNetwork.get());
    engine.RunFrames(15, 0.02f);
    EXPECT_GT(Change(held, Pose(trap->captureNetwork.get())), 0.03f);
}

}  // namespace

namespace {

// A beast walking up to the shore (after the lumberjack standing at the water's edge) keeps its
// whole body over the ground: the play scene's navigation keeps a beast's centre at least as far
// from the edges of the ground as the front of its body reaches.
TEST(BeastTemplate, ThePlayScenesNavigationKeepsABeastsBodyOnLand) {
    Engine engine;
    InstallSceneFiles(engine.world());
    ASSERT_TRUE(engine.world().LoadSceneNow("PlayScene")) << Resources::LastError();
    NavScanner* scanner = World::Current().FindComponent<NavScanner>();
    ASSERT_TRUE(scanner);
    SceneObject* beast = Load("Beasts/beast02");
    ASSERT_TRUE(beast);
    auto* body = beast->FindChild("BeastBody")->GetComponent<BoxCollider>();
    ASSERT_TRUE(body);
    const float front = body->object().localPosition().z + body->center().z + body->size().z / 2;
    EXPECT_GE(scanner->agentRadius + scanner->edgeMargin + 1e-4f, front);
    EXPECT_LE(scanner->agentRadius, 0.5f) << "between rocks and trees a beast keeps only its radius";
}

}  // namespace
