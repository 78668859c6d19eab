/*
 * Checks how buttons turn touches and mouse clicks into calls on game components. The fixture
 * binds a button to a probe that writes down each call it receives, and the tests compare that
 * record with what the input should have caused. Input is either a whole gesture through Tap or
 * Click, or single finger events fed by hand, each followed by an engine frame before the result
 * is read. The actions name their component and method as text, so lookup, argument conversion and
 * failure handling are covered too.
 */
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/core/Log.h"
#include "platform/scene/ComponentRegistry.h"

using namespace uitest;

// A behaviour with methods callable by name, as the game's screens have them.
class ClickProbe : public Behaviour {
public:
    // One line per call, in call order. std::to_string prints a float with six decimals, which is
    // why 0.5 is expected as "Take 0.500000".
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Take(float v) { calls.push_back("Take " + std::to_string(v)); }
    void Level(int n) { calls.push_back("Level " + std::to_string(n)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    // Ties each text name to a member function. An action can reach only the names listed here, so
    // a new probe method needs an entry as well.
    static void Declare(Fields<ClickProbe>& f) {
        f.Method("Ping", &ClickProbe::Ping)
            .Method("Take", &ClickProbe::Take)
            .Method("Level", &ClickProbe::Level)
            .Method("Say", &ClickProbe::Say);
    }
};
AXE_COMPONENT(ClickProbe);

namespace {

// Sets kind along with the value, since the kind tells which member of the argument holds the
// data.
MethodArg Float(float f) {
    MethodArg a;
    a.kind = MethodArg::Kind::Float;
    a.f = f;
    return a;
}
MethodArg Int(int i) {
    MethodArg a;
    a.kind = MethodArg::Kind::Int;
    a.i = i;
    return a;
}

class ButtonTest : public UiScene {
protected:
    // The base set-up has to run first, because the button is added to the scene it prepares. The
    // default action passes 0.5 to Take, so tests that need other actions replace onClick.
    void SetUp() override {
        UiScene::SetUp();
        manager = NewObject("GameManager");
        probe = manager->AddComponent<ClickProbe>();
        start = AddButton("Start", {0, 0}, {300, 120});
        start->onClick.push_back(ButtonAction{Ref<SceneObject>(manager), "ClickProbe", "Take", Float(0.5f)});
    }
    SceneObject* manager = nullptr;
    ClickProbe* probe = nullptr;
    Button* start = nullptr;
    // The start button is 300 by 120 around the centre and reaches 60 units up and down, so a
    // point 400 units away is well clear of it. The second button some tests add sits exactly
    // there.
    const Vec2 on = Px({0, 0});
    const Vec2 off = Px({0, 400});
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(ButtonTest, ATapCallsTheBoundMethodWithItsArgument) {
    Tap(on, on);
    EXPECT_EQ(probe->calls, (Calls{"Take 0.500000"}));
    // A drag that stays on the button is still a click.
    Tap(on, on + Vec2(100, 20));
    // The button reaches 150 units sideways and 60 vertically from its centre, so a release at
    // (100, 20) is still inside.
    EXPECT_EQ(probe->calls.size(), 2u);
}

TEST_F(ButtonTest, AMouseClickCallsTheBoundMethod) {
    Click(on, on);
    EXPECT_EQ(probe->calls, (Calls{"Take 0.500000"}));
}

TEST_F(ButtonTest, APressThatEndsElsewhereDoesNotClick) {
    Tap(on, off);
    Click(on, off);
    Tap(off, on);  // nor one that starts elsewhere
    Click(off, on);
    // Pressed on one button, released on another: neither clicks.
    Button* other = AddButton("Other", {0, 400}, {300, 120});
    other->onClick.push_back(ButtonAction{Ref<SceneObject>(manager), "ClickProbe", "Ping", {}});
    Tap(on, off);
    Tap(off, on);
    // The message after << is evaluated only when the check fails, and then the list has an entry,
    // so front() is never called on an empty vector.
    EXPECT_TRUE(probe->calls.empty()) << probe->calls.front();
    // Sliding off and back on before the release clicks (the press stays with the button).
    Input::FeedFingerDown(0, on);
    engine.RunFrame(0.02f);
    Input::FeedFingerMove(0, off);
    engine.RunFrame(0.02f);
    // isPressed follows whether the finger is over the button right now, while the press itself is
    // kept. That is why it turns true again when the finger slides back.
    EXPECT_FALSE(start->isPressed());
    Input::FeedFingerMove(0, on);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(start->isPressed());
    Input::FeedFingerUp(0, on);
    engine.RunFrame(0.02f);
    EXPECT_FALSE(start->isPressed());
    EXPECT_EQ(probe->calls.size(), 1u);
}

TEST_F(ButtonTest, ClicksNeedAnInteractableButtonAtPressAndRelease) {
    start->interactable = false;
    Tap(on, on);
    Click(on, on);
    EXPECT_TRUE(probe->calls.empty());
    start->interactable = true;
    // Switched off while held: the release does not click.
    Input::FeedFingerDown(0, on);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(start->isPressed());
    // The object is inactive only during the frame that handles the release. Activating it again
    // afterwards must not bring the old press back.
    start->object().SetActive(false);
    Input::FeedFingerUp(0, on);
    engine.RunFrame(0.02f);
    start->object().SetActive(true);
    // A cancelled touch does not click either.
    Input::FeedFingerDown(0, on);
    engine.RunFrame(0.02f);
    Input::FeedFingerCancel(0);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(probe->calls.empty());
    // A normal tap still clicks, so neither the interrupted press nor the cancelled touch leaves
    // the button stuck.
    Tap(on, on);
    EXPECT_EQ(probe->calls.size(), 1u);
}

TEST_F(ButtonTest, ActionsRunInOrderWithTheirArguments) {
    start->onClick.clear();
    SceneObject* child = NewObject("Child", &start->object());
    // Three probes sit on three objects, so each record shows which target an action reached. The
    // action with an empty target must land on the button's own probe, not on the manager's or the
    // child's.
    ClickProbe* own = start->object().AddComponent<ClickProbe>();
    ClickProbe* childProbe = child->AddComponent<ClickProbe>();
    MethodArg text;
    text.kind = MethodArg::Kind::String;
    text.s = "hi";
    start->onClick = {
        ButtonAction{Ref<SceneObject>(manager), "ClickProbe", "Level", Int(4)},
        ButtonAction{Ref<SceneObject>(manager), "ClickProbe", "Take", Int(2)},   // data's 2 to a float
        ButtonAction{Ref<SceneObject>(manager), "ClickProbe", "Level", Float(3)},  // data's 3.0 to an int
        ButtonAction{Ref<SceneObject>(manager), "", "Say", text},                  // any component
        ButtonAction{{}, "ClickProbe", "Ping", {}},                                // the button's own object
        ButtonAction{Ref<SceneObject>(child), "ClickProbe", "Ping", {}},
    };
    int order = 0;
    // The listener stores how many calls the manager's probe had at that moment; 4 means that all
    // its data actions had already run.
    start->AddListener([&] { order = static_cast<int>(probe->calls.size()); });
    Tap(on, on);
    EXPECT_EQ(probe->calls, (Calls{"Level 4", "Take 2.000000", "Level 3", "Say hi"}));
    EXPECT_EQ(own->calls, (Calls{"Ping"}));
    EXPECT_EQ(childProbe->calls, (Calls{"Ping"}));
    EXPECT_EQ(order, 4);  // code listeners after the data actions
}

TEST_F(ButtonTest, BrokenActionsAreLoggedAndSkipped) {
    SceneObject* gone = NewObject("Gone");
    MethodArg text;
    text.kind = MethodArg::Kind::String;
    text.s = "x";
    // Five entries fail, each in a different way, and the valid one comes last, so its call proves
    // that a failure does not stop the rest of the list.
    start->onClick = {
        ButtonAction{Ref<SceneObject>(manager), "NoSuchThing", "Ping", {}},
        ButtonAction{Ref<SceneObject>(manager), "ClickProbe", "NoSuchMethod", {}},
        ButtonAction{Ref<SceneObject>(manager), "ClickProbe", "Take", text},  // wrong kind
        ButtonAction{Ref<SceneObject>(manager), "ClickProbe", "", {}},
        ButtonAction{Ref<SceneObject>(gone), "ClickProbe", "Ping", {}},
        ButtonAction{Ref<SceneObject>(manager), "ClickProbe", "Take", Float(0.25f)},
    };
    // The object is destroyed after the action has taken its reference, and the frame lets that
    // take effect before the tap.
    Destroy(gone);
    engine.RunFrame(0.02f);
    // The capture must exist before the tap, as the messages are written while the actions run.
    LogCapture log;
    Tap(on, on);
    EXPECT_EQ(probe->calls, (Calls{"Take 0.250000"}));
    EXPECT_TRUE(log.Contains("has no NoSuchThing"));
    EXPECT_TRUE(log.Contains("has no method NoSuchMethod"));
    EXPECT_TRUE(log.Contains("wrong kind of argument"));
    EXPECT_TRUE(log.Contains("names no method"));
    EXPECT_TRUE(log.Contains("no longer exists"));
}

TEST_F(ButtonTest, TheJoystickIgnoresTouchesOnTheButton) {
    // The game's touch reader asks, at every phase, whether the finger is over the interface.
    std::vector<bool> over;
    Input::FeedFingerDown(0, on);
    engine.RunFrame(0.02f);
    over.push_back(Input::IsPointerOverWidget(Input::GetTouch(0).position));
    Input::FeedFingerMove(0, off);
    engine.RunFrame(0.02f);
    over.push_back(Input::IsPointerOverWidget(Input::GetTouch(0).position));
    // The answer depends on where the finger is now, not on where it went down. A button's press,
    // in contrast, stays with the button when the finger slides off.
    EXPECT_EQ(over, (std::vector<bool>{true, false}));
}

// Each press belongs to its own finger. Finger 2 lifts first and clicks only the other button,
// while finger 1 keeps holding start until its own release.
TEST_F(ButtonTest, TwoFingersPressTwoButtons) {
    Button* other = AddButton("Other", {0, 400}, {300, 120});
    other->onClick.push_back(ButtonAction{Ref<SceneObject>(manager), "ClickProbe", "Ping", {}});
    Input::FeedFingerDown(1, on);
    Input::FeedFingerDown(2, off);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(start->isPressed());
    EXPECT_TRUE(other->isPressed());
    Input::FeedFingerUp(2, off);
    engine.RunFrame(0.02f);
    EXPECT_EQ(probe->calls, (Calls{"Ping"}));
    Input::FeedFingerUp(1, on);
    engine.RunFrame(0.02f);
    EXPECT_EQ(probe->calls, (Calls{"Ping", "Take 0.500000"}));
}
