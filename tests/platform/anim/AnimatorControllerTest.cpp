/*
 * Feeds broken or unusual animation controllers to the loader, the parser and the Animator, and
 * checks both the logged or returned error and what still runs afterwards. The fixture tests build
 * a model, step the engine so that the Animator binds, then compare captured log lines with the
 * part positions and the calls the probe recorded. One of them builds its controllers in code, so
 * their first check comes at binding and not at parsing. The last test needs no engine: it damages
 * a valid JSON document in one way at a time and expects the parser to name the place of the
 * mistake.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "AnimProbe.h"
#include "platform/core/Log.h"
#include "platform/scene/Template.h"

using namespace platform;
using Json = nlohmann::json;

namespace {

// The first log line that contains `text`, or "".
std::string LineWith(const LogCapture& log, const std::string& text) {
    // Stops at the first match, so it cannot show that a message was repeated; the tests use
    // log.Count for that.
    for (const std::string& l : log.lines())
        if (l.find(text) != std::string::npos) return l;
    return "";
}

TEST_F(AnimTest, APartMissingUnderTheModelIsOneErrorAndTheOtherTracksStillPlay) {
    // The capture has to exist before the first frame, because binding, which looks up the parts,
    // waits for that step.
    LogCapture log;
    SceneObject* a = Model("Anim/BadPart", "Beast");
    SceneObject* b = Model("Anim/BadPart", "Beast");
    engine.RunFrame(0.25f);

    std::string line = LineWith(log, "\"Body/Missing\"");
    EXPECT_NE(line.find("BadPart.json"), std::string::npos) << line;
    EXPECT_NE(line.find("clip \"Raise\""), std::string::npos) << line;
    EXPECT_NE(line.find("not found under \"Beast\""), std::string::npos) << line;
    EXPECT_EQ(log.Count("\"Body/Missing\""), 1);  // two beasts share the controller: logged once
    // The valid Body track still runs: 0.25 s into the clip gives y = 0.25. Checking both models
    // shows that the one whose error was not logged again plays too.
    for (SceneObject* m : {a, b}) EXPECT_NEAR(m->FindChild("Body")->localPosition().y, 0.25f, 1e-5f);
}

TEST_F(AnimTest, AnEventMethodNoBehaviourAnswersIsOneErrorAndTheOtherEventsStillFire) {
    LogCapture log;
    SceneObject* m = Model("Anim/BadMethod");
    engine.RunFrames(5, 0.1f);

    std::string line = LineWith(log, "\"NoSuchMethod\"");
    EXPECT_NE(line.find("BadMethod.json"), std::string::npos) << line;
    EXPECT_NE(line.find("clip \"Beat\""), std::string::npos) << line;
    EXPECT_EQ(log.Count("\"NoSuchMethod\""), 1);
    // Comparing the whole list, and not just a count, also shows that the unanswered event led to
    // no other call.
    EXPECT_EQ(ProbeOf(m).Methods(), std::vector<std::string>{"Quarter"});
}

TEST_F(AnimTest, AnEventMethodOnlyAnotherObjectAnswersDoesNotCount) {
    // The probe sits on a child, not on the animated object: events are called on the object only.
    LogCapture log;
    // Built by hand because Model() would put a probe on the root, which would then answer the
    // events.
    SceneObject* root = NewObject("Model");
    SceneObject* child = NewObject("Body", root);
    auto* probe = child->AddComponent<AnimProbe>();
    root->AddComponent<Animator>()->controller = Resources::Load<AnimatorController>("Anim/Events");
    // Twelve frames of 0.1 s make 1.2 s, enough to pass the clip's last event at 1 s.
    engine.RunFrames(12, 0.1f);
    // One error for each of the clip's five event methods, although the probe on the child
    // declares them all.
    EXPECT_EQ(log.Count("is answered by no behaviour on \"Model\""), 5);
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(AnimTest, AMalformedOrMissingControllerFileIsALoadErrorAndTheAnimatorStaysHarmless) {
    LogCapture log;
    EXPECT_FALSE(Resources::Load<AnimatorController>("Anim/Syntax"));
    std::string line = LineWith(log, "Syntax.json");
    EXPECT_NE(line.find("line 4, column"), std::string::npos) << line;

    EXPECT_FALSE(Resources::Load<AnimatorController>("Anim/Nowhere"));
    line = LineWith(log, "Nowhere.json");
    EXPECT_NE(line.find("cannot be read"), std::string::npos) << line;

    // A number too large to hold is the controller's own error, also when a template asks for it.
    for (const char* path : {"Anim/Overflow", "Holder"}) {
        SCOPED_TRACE(path);
        // Without this, the overflow line logged in the first pass would also satisfy the check in
        // the second.
        log.Clear();
        if (std::string(path) == "Holder")
            EXPECT_FALSE(Resources::Load<Template>(path));
        else
            EXPECT_FALSE(Resources::Load<AnimatorController>(path));
        line = LineWith(log, "number overflow");
        // The same file is expected in both passes: loading the template "Holder" must blame
        // Overflow.json, where the number stands, and not the template.
        EXPECT_NE(line.find("animation controller " AXE_TEST_DIR "/platform/anim/data/Anim/Overflow.json: "),
                  std::string::npos)
            << line;
    }

    // The load inside Model() fails again, so this Animator has a null controller. Setting a
    // trigger, stepping and asking for the state must all cope with that.
    SceneObject* m = Model("Anim/Syntax");
    Animator& anim = AnimOf(m);
    EXPECT_FALSE(anim.controller);
    anim.SetTrigger("Atk");
    engine.RunFrames(3, 0.1f);
    EXPECT_EQ(anim.state(), "");
    EXPECT_TRUE(ProbeOf(m).calls.empty());
}

TEST_F(AnimTest, AControllerBuiltInCodeIsCheckedWhenBoundAndABrokenOneStaysStill) {
    auto make = [](const char* file) {
        // Each call builds a separate controller, so damaging the second one below leaves the
        // first intact.
        auto c = std::make_shared<AnimatorController>();
        c->file = file;
        c->channels.push_back(AnimChannel{"Body", AnimProperty::Position});
        AnimClip clip;
        clip.name = "Lift";
        clip.length = 1;
        clip.events = {{0.5f, "Half"}, {0.25f, "Quarter"}};  // out of order: Prepare sorts them
        AnimTrack track;
        track.channel = 0;
        track.times = {0, 1};
        track.vectors = {Vec3(0), Vec3(0, 1, 0)};
        // push_back stores a copy, so the track must be complete here and the clip complete before
        // it is added to the controller.
        clip.tracks.push_back(track);
        c->clips.push_back(clip);
        c->states.push_back(AnimState{"Lift", 0});
        return c;
    };
    auto made = make("made in code");
    SceneObject* m = Model("Anim/Events");
    // Replaced before the first frame, so no event of the loaded "Anim/Events" fires.
    AnimOf(m).controller = made;
    // Six frames of 0.1 s reach 0.6 s: past the events at 0.25 and 0.5, and 0.6 of the way from y
    // = 0 to y = 1.
    engine.RunFrames(6, 0.1f);
    EXPECT_EQ(ProbeOf(m).Methods(), (std::vector<std::string>{"Quarter", "Half"}));
    EXPECT_NEAR(m->FindChild("Body")->localPosition().y, 0.6f, 1e-5f);

    LogCapture log;
    auto broken = make("broken in code");
    broken->clips[0].tracks[0].vectors.pop_back();  // two key times, one value
    SceneObject* b = Model("Anim/Events", "Broken");
    AnimOf(b).controller = broken;
    // Three frames but one expected message: the failed check must not be logged again in every
    // step.
    engine.RunFrames(3, 0.1f);
    EXPECT_EQ(log.Count("broken in code"), 1);
    EXPECT_EQ(log.Count("stays still"), 1);
    EXPECT_TRUE(ProbeOf(b).calls.empty());
    EXPECT_EQ(b->FindChild("Body")->localPosition(), Vec3(0));
}

// One row of the table below: a label for the trace, an edit that introduces a single mistake, and
// the start of the error it must cause.
struct BadDocument {
    const char* what;
    std::function<void(Json&)> change;
    const char* message;  // expected in the error, after the file name
};

TEST(AnimatorControllerFormat, EachMistakeIsNamedWithItsPlaceInTheFile) {
    const Json valid = Json::parse(R"({
        "entry": "S",
        "clips": {"A": {"length": 1, "loop": true,
                        "events": [{"time": 0.5, "method": "M"}],
                        "tracks": [{"part": "P", "position": [[0, [0, 0, 0]], [1, [0, 1, 0]]]}]}},
        "states": {"S": "A", "T": "A"},
        "transitions": [{"from": "S", "trigger": "Go", "to": "T"}]
    })");
    std::string error;
    // Stops the test if the base document is rejected, since the failures below would then prove
    // nothing about the edits.
    ASSERT_TRUE(AnimatorController::Parse(valid.dump(), "inline.json", error)) << error;

    const BadDocument cases[] = {
        {"not an object", [](Json& j) { j = Json::array(); }, "at /: expected an object"},
        {"no clips", [](Json& j) { j.erase("clips"); }, "at /clips: missing"},
        {"unknown member", [](Json& j) { j["clips"]["A"]["lenght"] = 1; },
         "at /clips/A/lenght: unknown member"},
        {"zero length", [](Json& j) { j["clips"]["A"]["length"] = 0; },
         "at /clips/A/length: a clip lasts at least"},
        {"length as text", [](Json& j) { j["clips"]["A"]["length"] = "1"; },
         "at /clips/A/length: expected a number"},
        {"loop as text", [](Json& j) { j["clips"]["A"]["loop"] = "yes"; },
         "at /clips/A/loop: expected true or false"},
        {"negative speed", [](Json& j) { j["clips"]["A"]["speed"] = -1; }, "at /clips/A/speed"},
        {"event after the end", [](Json& j) { j["clips"]["A"]["events"][0]["time"] = 1.5; },
         "at /clips/A/events/0/time: event time outside the clip"},
        {"event without method", [](Json& j) { j["clips"]["A"]["events"][0].erase("method"); },
         "at /clips/A/events/0/method: missing"},
        {"keys out of order",
         [](Json& j) {
             // In the expected path, 1 is the second key and 0 its time: 0.2 comes after 0.5.
             j["clips"]["A"]["tracks"][0]["position"] = Json::parse("[[0.5, [0,0,0]], [0.2, [0,0,0]]]");
         },
         "at /clips/A/tracks/0/position/1/0: key times must ascend"},
        {"key with two numbers",
         [](Json& j) { j["clips"]["A"]["tracks"][0]["position"][0][1] = Json::parse("[0, 1]"); },
         "at /clips/A/tracks/0/position/0/1: expected [x, y, z]"},
        {"track without keys", [](Json& j) { j["clips"]["A"]["tracks"][0].erase("position"); },
         "at /clips/A/tracks/0: a track needs"},
        {"state of no clip", [](Json& j) { j["states"]["S"] = "B"; }, "at /states/S: no clip named \"B\""},
        {"state named *", [](Json& j) { j["states"]["*"] = "A"; }, "at /states/*: \"*\" cannot name a state"},
        {"unknown entry", [](Json& j) { j["entry"] = "Q"; }, "at /entry: no state named \"Q\""},
        {"transition to nowhere", [](Json& j) { j["transitions"][0]["to"] = "Q"; },
         "at /transitions/0/to: no state named \"Q\""},
        {"end transition from any state",
         [](Json& j) { j["transitions"][0] = Json::parse(R"({"from": "*", "to": "T"})"); },
         "at /transitions/0: a transition without a trigger"},
        {"two end transitions",
         [](Json& j) {
             // The base document already holds transition 0, so these become 1 and 2. The first
             // end-of-clip transition from "S" is legal; the second is the one reported.
             j["transitions"].push_back(Json::parse(R"({"from": "S", "to": "T"})"));
             j["transitions"].push_back(Json::parse(R"({"from": "S", "to": "S"})"));
         },
         "at /transitions/2: state \"S\" already has an end-of-clip transition"},
        {"self from a named state", [](Json& j) { j["transitions"][0]["self"] = true; },
         "at /transitions/0/self"},
        {"kept time at the end of a clip",
         [](Json& j) { j["transitions"].push_back(Json::parse(R"({"from": "S", "to": "T", "keepTime": true})")); },
         "at /transitions/1/keepTime: only a transition on a trigger keeps the clip time"},
    };
    for (const BadDocument& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row keeps the mistakes from adding up.
        Json doc = valid;
        c.change(doc);
        error.clear();
        EXPECT_FALSE(AnimatorController::Parse(doc.dump(), "inline.json", error));
        // Including the file name and colon in the search pins the path directly behind them.
        EXPECT_NE(error.find("animation controller inline.json: " + std::string(c.message)),
                  std::string::npos)
            << error;
    }

    // Texts that are not JSON at all, down to a number no double can hold (which the JSON reader
    // reports with an exception of another kind than its syntax errors).
    const std::pair<const char*, const char*> texts[] = {
        {R"({"entry": )", "animation controller inline.json: parse error at line 1"},
        {R"({"entry": "S", "fade": 1e400})", "animation controller inline.json: number overflow parsing '1e400'"},
    };
    for (const auto& [text, message] : texts) {
        SCOPED_TRACE(text);
        error.clear();
        // Parse has to turn both kinds of JSON exception into a null result and a message; one
        // that escaped would fail the test.
        EXPECT_FALSE(AnimatorController::Parse(text, "inline.json", error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

}  // namespace
