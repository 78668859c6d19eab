/*
 * Plays clips through an AudioSource in a headless engine and checks both sides of each action:
 * what the source reports of itself, and what the audio service holds as voices, positions, gains
 * and a history of clips begun. Tests move time by running frames of a fixed length, so the moment
 * a clip starts or ends can be worked out exactly. The source has one voice for its own clip,
 * which Play and PlayDelayed replace, and further voices for one-shots, which overlap it. Counting
 * active voices shows any that stay behind or are cut off too early.
 */
#include <gtest/gtest.h>

#include "AudioTestClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/scene/ComponentRegistry.h"

using namespace platform;

namespace {

// A headless engine (silent audio) with one object carrying a source.
class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() : object(NewObject("speaker")), source(object->AddComponent<AudioSource>()) {}

    AudioService& audio() { return AudioSystem::Current()->service(); }
    // Clip names in the order they began to sound. A delayed clip is missing here until its delay
    // is over, which the delay tests rely on.
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        for (auto& p : AudioSystem::Current()->service().history()) out.push_back(p.clip);
        return out;
    }

    // Must stay the first member: members are built in the order they are declared, and the object
    // and its source are created while the engine exists. It is also destroyed last, after the
    // clips below are released.
    Engine engine;
    SceneObject* object;
    AudioSource* source;
    // In frames of 0.1 s the tap lasts three, the roar ten, and the music longer than any test
    // here runs.
    std::shared_ptr<AudioClip> tap = TestClip("tap", 0.3);
    std::shared_ptr<AudioClip> roar = TestClip("roar", 1.0);
    std::shared_ptr<AudioClip> music = TestClip("music", 5.0);
};

}  // namespace

TEST_F(AudioSourceTest, AHeadlessEngineHasTheSilentBackend) {
    // Asserted rather than expected, because audio() dereferences this pointer.
    ASSERT_NE(AudioSystem::Current(), nullptr);
    EXPECT_TRUE(audio().silent());
    EXPECT_EQ(audio().maxVoices(), AudioSystem::kVoices);
}

TEST_F(AudioSourceTest, TwoOneShotsInOneFrameBothSoundAndOverlap) {
    source->PlayOneShot(tap);
    source->PlayOneShot(roar, 0.5f);
    EXPECT_EQ(Played(), (std::vector<std::string>{"tap", "roar"}));
    EXPECT_EQ(source->oneShotsPlaying(), 2);
    // After 0.2 s both still sound, as the shorter one lasts 0.3 s.
    engine.RunFrames(2, 0.1f);
    EXPECT_EQ(source->oneShotsPlaying(), 2);
    EXPECT_FALSE(source->isPlaying()) << "one-shots are not the source's own clip";

    // The tap (0.3 s) is done after 0.3 s of frames; its voice is freed, the roar sounds on.
    engine.RunFrame(0.1f);
    EXPECT_EQ(source->oneShotsPlaying(), 1);
    EXPECT_EQ(audio().activeVoices(), 1);
    // Three frames and these seven make 1.0 s, the whole length of the roar.
    engine.RunFrames(7, 0.1f);
    EXPECT_EQ(source->oneShotsPlaying(), 0);
    EXPECT_EQ(audio().activeVoices(), 0);
}

TEST_F(AudioSourceTest, AOneShotOverlapsTheOwnClipWithoutDisturbingIt) {
    source->SetClip(music);
    source->Play();
    engine.RunFrames(3, 0.1f);
    source->PlayOneShot(tap);
    EXPECT_TRUE(source->isPlaying());
    // Three frames of 0.1 s: the one-shot neither restarted the music nor moved its position.
    EXPECT_NEAR(audio().Position(source->voice()), 0.3, 1e-6);
    EXPECT_EQ(audio().playingVoices(), 2);
}

TEST_F(AudioSourceTest, PlayDelayedReplacesTheOwnClipAndStartsAfterItsDelayInFrameTime) {
    source->SetClip(music);
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(tap);
    // Leaves the tap 0.2 s to sound, so it is still there when the delayed play is asked for and
    // gone before the roar starts.
    engine.RunFrame(0.1f);

    source->SetClip(roar);
    EXPECT_FALSE(source->isPlaying()) << "setting another clip stops the old one";
    source->SetLoop(false);
    source->PlayDelayed(0.5f);
    // Taken in the same frame as the request, so that the start time in the history can be
    // measured against it.
    const double askedAt = Time::time();
    EXPECT_TRUE(source->isPlaying()) << "waiting out its delay counts as playing";
    EXPECT_EQ(audio().State(source->voice()), VoiceState::Waiting);
    EXPECT_EQ(source->oneShotsPlaying(), 1) << "one-shots sound on";

    // 0.4 s of the 0.5 s delay have passed; the fifth frame below completes it.
    engine.RunFrames(4, 0.1f);
    EXPECT_EQ(audio().State(source->voice()), VoiceState::Waiting);
    EXPECT_EQ(Played(), (std::vector<std::string>{"music", "tap"}));
    engine.RunFrame(0.1f);
    EXPECT_EQ(audio().State(source->voice()), VoiceState::Playing);
    EXPECT_EQ(Played(), (std::vector<std::string>{"music", "tap", "roar"}));
    EXPECT_NEAR(audio().history().back().time - askedAt, 0.5, 1e-5);
    EXPECT_EQ(audio().Clip(source->voice()), roar.get());
    EXPECT_EQ(audio().activeVoices(), 1) << "the music is gone and the tap has ended";
}

TEST_F(AudioSourceTest, ALaterDelayedPlayReplacesAnEarlierOneThatHasNotStarted) {
    source->SetClip(roar);
    source->PlayDelayed(0.3f);
    engine.RunFrame(0.1f);
    source->PlayDelayed(0.5f);
    // The first request was due at 0.3 s, the second, asked for at 0.1 s, at 0.6 s. The clock now
    // stands at 0.5 s, so an empty history shows that the first was dropped and not merely joined
    // by the second.
    engine.RunFrames(4, 0.1f);
    EXPECT_TRUE(Played().empty());
    engine.RunFrame(0.1f);
    EXPECT_EQ(Played(), (std::vector<std::string>{"roar"}));
    EXPECT_EQ(audio().activeVoices(), 1);
}

TEST_F(AudioSourceTest, PlayRestartsTheOwnClipFromItsBeginning) {
    source->SetClip(roar);
    source->Play();
    engine.RunFrames(5, 0.1f);
    source->Play();
    EXPECT_DOUBLE_EQ(audio().Position(source->voice()), 0.0);
    EXPECT_EQ(audio().activeVoices(), 1);
    // 0.9 s after the restart but 1.4 s after the first Play: without the restart the 1 s roar
    // would have ended by now.
    engine.RunFrames(9, 0.1f);
    EXPECT_TRUE(source->isPlaying());
    engine.RunFrame(0.1f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsTheOwnClipAndTheOneShotsUntilUnPauseOrPlay) {
    source->SetClip(music);
    source->Play();
    source->PlayOneShot(roar);
    engine.RunFrames(2, 0.1f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    EXPECT_EQ(source->oneShotsPlaying(), 0);
    // Two seconds, twice the roar's length: if a paused voice still advanced, the one-shot would
    // have ended and only one voice would be left.
    engine.RunFrames(20, 0.1f);
    EXPECT_NEAR(audio().Position(source->voice()), 0.2, 1e-6);
    EXPECT_EQ(audio().activeVoices(), 2) << "paused one-shots are kept, not ended";

    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->oneShotsPlaying(), 1);
    engine.RunFrame(0.1f);
    source->Pause();
    source->Play();
    // 0.2 s before the first pause and 0.1 s after it. Play goes back to the beginning only when
    // the source is not paused, and it wakes the paused one-shots too.
    EXPECT_NEAR(audio().Position(source->voice()), 0.3, 1e-6) << "Play resumes a paused source";
    EXPECT_EQ(source->oneShotsPlaying(), 1);
}

TEST_F(AudioSourceTest, PausingADelayedPlayHoldsItsDelay) {
    source->SetClip(roar);
    source->PlayDelayed(0.3f);
    engine.RunFrame(0.1f);
    source->Pause();
    // 0.2 s of the delay are left at the pause, and this whole second must not use them up. Of the
    // two frames after UnPause the first leaves 0.1 s and the second starts the roar.
    engine.RunFrames(10, 0.1f);
    EXPECT_TRUE(Played().empty());
    source->UnPause();
    engine.RunFrame(0.1f);
    EXPECT_TRUE(Played().empty());
    engine.RunFrame(0.1f);
    EXPECT_EQ(Played(), (std::vector<std::string>{"roar"}));
}

TEST_F(AudioSourceTest, VolumeScalesTheOwnClipAndTheOneShotsAtOnce) {
    source->SetVolume(0.8f);
    source->SetClip(music);
    source->Play();
    source->PlayOneShot(tap, 0.5f);
    ASSERT_EQ(audio().history().size(), 2u);
    EXPECT_FLOAT_EQ(audio().history()[0].gain, 0.8f);
    // The source's volume times the one-shot's own scale: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(audio().history()[1].gain, 0.4f);

    source->SetVolume(0.5f);
    // A voice already sounding follows the new volume, while its history entry does not.
    EXPECT_FLOAT_EQ(audio().Gain(source->voice()), 0.5f);
    EXPECT_FLOAT_EQ(audio().history().back().gain, 0.4f) << "the history keeps the gain it began with";
    source->PlayOneShot(tap);
    EXPECT_FLOAT_EQ(audio().history().back().gain, 0.5f);

    // Volume is held within 0 to 1, so 7 becomes 1 and -1 becomes 0, and the limited value reaches
    // the sounding voice.
    source->SetVolume(7);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    source->SetVolume(-1);
    EXPECT_FLOAT_EQ(source->volume(), 0.0f);
    EXPECT_FLOAT_EQ(audio().Gain(source->voice()), 0.0f);
}

TEST_F(AudioSourceTest, DeactivatingTheObjectSilencesEverythingAndAnInactiveSourceRefusesToPlay) {
    source->SetClip(music);
    source->Play();
    source->PlayOneShot(tap);
    object->SetActive(false);
    EXPECT_EQ(audio().activeVoices(), 0);

    LogCapture log;
    source->Play();
    source->PlayOneShot(tap);
    EXPECT_EQ(audio().activeVoices(), 0);
    // One line for each refused call, Play and PlayOneShot.
    EXPECT_EQ(log.Count("is disabled or inactive"), 2);
}

TEST_F(AudioSourceTest, DestroyingTheObjectFreesItsVoices) {
    source->SetClip(music);
    source->Play();
    source->PlayOneShot(tap);
    Destroy(object);
    // The voices are counted after a frame has run, so this does not promise that Destroy frees
    // them at once.
    engine.RunFrame(0.1f);
    EXPECT_EQ(audio().activeVoices(), 0);
}

TEST_F(AudioSourceTest, PlayingWithoutAClipIsLoggedAndPlaysNothing) {
    LogCapture log;
    source->Play();
    source->PlayDelayed(1);
    source->PlayOneShot(nullptr);
    EXPECT_EQ(log.Count("has no clip"), 3);
    EXPECT_EQ(audio().activeVoices(), 0);
}

TEST_F(AudioSourceTest, DataCanSetTheFieldsAndPlayOnEnableStartsTheClip) {
    const ComponentInfo* info = ComponentRegistry::Get().Find("AudioSource");
    ASSERT_NE(info, nullptr);
    // Uses EXPECT, since ASSERT cannot be used in a function that returns a value; the ASSERT_TRUE
    // below stops the test before a null field is dereferenced.
    auto field = [&](const char* name) {
        const FieldDesc* f = info->FindField(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    };
    const FieldDesc* clip = field("clip");
    ASSERT_TRUE(clip && field("volume") && field("loop") && field("playOnEnable"));
    EXPECT_EQ(clip->type->kind, FieldKind::Resource);
    EXPECT_EQ(clip->type->resourceKind, "audioclip");

    // What a template does: fields first, then the lifecycle.
    SceneObject* jukebox = engine.world().NewObject("jukebox", nullptr, false);
    auto* s = jukebox->AddComponent<AudioSource>();
    clip->type->setResource(clip->address(s), music);
    *static_cast<float*>(field("volume")->address(s)) = 0.25f;
    *static_cast<bool*>(field("loop")->address(s)) = true;
    *static_cast<bool*>(field("playOnEnable")->address(s)) = true;
    // The fields must be set before this call: it enables the source, and playOnEnable then starts
    // the clip with the gain and loop flag just written.
    engine.world().Awaken(jukebox);

    EXPECT_TRUE(s->isPlaying());
    ASSERT_FALSE(audio().history().empty());
    EXPECT_EQ(audio().history().back().clip, "music");
    EXPECT_FLOAT_EQ(audio().history().back().gain, 0.25f);
    EXPECT_TRUE(audio().history().back().loop);

    // Methods by name, as buttons and animation events call them.
    EXPECT_TRUE(ComponentRegistry::Call(*s, "Pause"));
    EXPECT_TRUE(s->isPaused());
    MethodArg later;
    later.kind = MethodArg::Kind::Float;
    later.f = 0.2f;
    EXPECT_TRUE(ComponentRegistry::Call(*s, "PlayDelayed", later));
    // No frame has run since the call, so the whole delay is left, and the paused music has made
    // way for the waiting clip.
    EXPECT_NEAR(audio().DelayLeft(s->voice()), 0.2, 1e-6);
}

TEST(AudioSystemOutput, SilentIsForcedEvenForAnEngineWithAWindow) {
    // Set before the engine is built, so that the engine starts its audio with this choice.
    AudioSystem::SetOutput(AudioOutput::Silent);
    Engine::Options o;
    o.headless = false;
    {
        Engine engine(o);
        EXPECT_TRUE(AudioSystem::Current()->service().silent());
    }
    // The setting does not belong to one engine, so it is put back for later tests, after the
    // inner scope has destroyed this one.
    AudioSystem::SetOutput(AudioOutput::Auto);
}
