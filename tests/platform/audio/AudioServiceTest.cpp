/*
 * Drives AudioService by hand and checks its voices, its clock and its record of begun sounds.
 * Time in the service passes through Update, so the silent-backend tests are exact and need no
 * waiting. Play hands back an id, State, Position, DelayLeft and Gain are read through that id,
 * and history() lists sounds as they begin rather than as they are requested. A last test sends
 * the same calls to OpenAL sources.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "AudioTestClips.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Log.h"

using namespace platform;

namespace {

// Runs the service's clock on in steps of `dt` for `seconds`.
void Advance(AudioService& a, double seconds, double dt = 0.1) {
    // The small tolerance stops an extra step caused by rounding: ten additions of 0.1 give
    // slightly less than 1.0, so a plain t < seconds would run an eleventh update.
    for (double t = 0; t + 1e-9 < seconds; t += dt) a.Update(dt);
}

}  // namespace

TEST(AudioService, AVoiceSoundsForItsClipsLengthInGameTimeThenIsFreed) {
    AudioService audio(MakeSilentBackend(4));
    // The clip lasts 0.35 s, between two steps: after three updates of 0.1 it is at 0.3 and still
    // sounds, and the fourth passes its end.
    VoiceId v = audio.Play({.clip = TestClip("a", 0.35)});
    EXPECT_EQ(audio.State(v), VoiceState::Playing);
    ASSERT_EQ(audio.history().size(), 1u);
    EXPECT_EQ(audio.history()[0].clip, "a");
    EXPECT_DOUBLE_EQ(audio.history()[0].time, 0.0);

    Advance(audio, 0.3);
    EXPECT_EQ(audio.State(v), VoiceState::Playing);
    EXPECT_NEAR(audio.Position(v), 0.3, 1e-9);
    audio.Update(0.1);
    EXPECT_EQ(audio.State(v), VoiceState::Gone);
    EXPECT_EQ(audio.activeVoices(), 0);
}

TEST(AudioService, ALoopingVoiceKeepsSoundingAndWrapsItsPosition) {
    AudioService audio(MakeSilentBackend(4));
    VoiceId v = audio.Play({.clip = TestClip("loop", 0.25), .loop = true});
    Advance(audio, 1.0);
    EXPECT_EQ(audio.State(v), VoiceState::Playing);
    // Ten steps cover 1.0 s, which is four whole laps of the 0.25 s clip, so the position is back
    // at 0.
    EXPECT_NEAR(audio.Position(v), 0.0, 1e-9);
    // Turning the loop off lets the current lap finish. From position 0 that takes 0.25 s, which
    // the next 0.3 s cover.
    audio.SetLoop(v, false);
    Advance(audio, 0.3);
    EXPECT_EQ(audio.State(v), VoiceState::Gone);
}

TEST(AudioService, ADelayedVoiceStartsInTheFirstUpdateThatReachesItsDelay) {
    AudioService audio(MakeSilentBackend(4));
    VoiceId v = audio.Play({.clip = TestClip("late", 1.0), .delay = 0.5});
    EXPECT_EQ(audio.State(v), VoiceState::Waiting);
    EXPECT_TRUE(audio.history().empty());
    Advance(audio, 0.4);
    EXPECT_EQ(audio.State(v), VoiceState::Waiting);
    // Four updates have used 0.4 of the 0.5 s delay.
    EXPECT_NEAR(audio.DelayLeft(v), 0.1, 1e-9);
    audio.Update(0.1);
    EXPECT_EQ(audio.State(v), VoiceState::Playing);
    ASSERT_EQ(audio.history().size(), 1u);
    EXPECT_NEAR(audio.history()[0].time, 0.5, 1e-9);
    // The update that ends the delay does not also move the clip on, so the sound is heard from
    // its first sample.
    EXPECT_DOUBLE_EQ(audio.Position(v), 0.0);
}

TEST(AudioService, SoundsDueTogetherStartInTheOrderTheyWereAskedFor) {
    AudioService audio(MakeSilentBackend(8));
    // Slot order differs from request order: the first slot is freed and then taken by the later sound.
    VoiceId first = audio.Play({.clip = TestClip("blocker", 1.0)});
    audio.Play({.clip = TestClip("b", 1.0), .delay = 0.2});
    audio.Stop(first);
    audio.Play({.clip = TestClip("c", 1.0), .delay = 0.2});
    // The blocker began at once and is in the history already. Clearing it leaves just the two
    // delayed sounds to compare.
    audio.ClearHistory();
    // One step uses up both 0.2 s delays, so time cannot decide the order and the order of the
    // requests must.
    audio.Update(0.2);
    ASSERT_EQ(audio.history().size(), 2u);
    EXPECT_EQ(audio.history()[0].clip, "b");
    EXPECT_EQ(audio.history()[1].clip, "c");
}

TEST(AudioService, PausingStopsBothThePlayPositionAndTheDelay) {
    AudioService audio(MakeSilentBackend(4));
    VoiceId playing = audio.Play({.clip = TestClip("p", 1.0)});
    VoiceId waiting = audio.Play({.clip = TestClip("w", 1.0), .delay = 0.3});
    audio.Update(0.2);
    audio.Pause(playing);
    audio.Pause(waiting);
    // The 2 s pause outlasts both the 0.8 s left of the clip and the 0.1 s left of the delay, so a
    // clock that ran on would show in either.
    Advance(audio, 2.0);
    EXPECT_EQ(audio.State(playing), VoiceState::Paused);
    EXPECT_EQ(audio.State(waiting), VoiceState::Paused);
    EXPECT_NEAR(audio.Position(playing), 0.2, 1e-9);
    EXPECT_NEAR(audio.DelayLeft(waiting), 0.1, 1e-9);

    audio.Resume(playing);
    audio.Resume(waiting);
    EXPECT_EQ(audio.State(waiting), VoiceState::Waiting);
    audio.Update(0.1);
    EXPECT_EQ(audio.State(waiting), VoiceState::Playing);
    EXPECT_NEAR(audio.Position(playing), 0.3, 1e-9);
}

TEST(AudioService, AnIdOfAFinishedVoiceNeverReachesTheSoundThatTookItsSlot) {
    // A single voice forces the second Play into the slot that the first sound has left.
    AudioService audio(MakeSilentBackend(1));
    VoiceId old = audio.Play({.clip = TestClip("old", 0.1)});
    audio.Update(0.1);
    VoiceId now = audio.Play({.clip = TestClip("new", 1.0)});
    ASSERT_EQ(now.slot, old.slot);
    // The slots are equal but the ids are not, so an id must carry more than its slot. That is
    // what turns the stale calls below into no-ops.
    EXPECT_NE(now, old);
    audio.Stop(old);
    audio.Pause(old);
    audio.SetGain(old, 0);
    EXPECT_EQ(audio.State(old), VoiceState::Gone);
    EXPECT_EQ(audio.State(now), VoiceState::Playing);
    EXPECT_FLOAT_EQ(audio.Gain(now), 1.0f);
}

TEST(AudioService, WhenEveryVoiceIsBusyTheOldestOneShotMakesRoom) {
    AudioService audio(MakeSilentBackend(3));
    VoiceId music = audio.Play({.clip = TestClip("music", 10.0), .loop = true});
    VoiceId shot1 = audio.Play({.clip = TestClip("s1", 1.0), .oneShot = true});
    VoiceId shot2 = audio.Play({.clip = TestClip("s2", 1.0), .oneShot = true});
    // All three voices are taken here. The looping music is the oldest but is not a one-shot, so
    // it is passed over and s1 gives up its voice.
    VoiceId shot3 = audio.Play({.clip = TestClip("s3", 1.0), .oneShot = true});
    EXPECT_EQ(audio.State(music), VoiceState::Playing);
    EXPECT_EQ(audio.State(shot1), VoiceState::Gone);
    EXPECT_EQ(audio.State(shot2), VoiceState::Playing);
    EXPECT_EQ(audio.State(shot3), VoiceState::Playing);
}

TEST(AudioService, WhenNoBusyVoiceIsAOneShotTheNewSoundIsDroppedAndLogged) {
    AudioService audio(MakeSilentBackend(2));
    VoiceId a = audio.Play({.clip = TestClip("a", 10.0)});
    VoiceId b = audio.Play({.clip = TestClip("b", 10.0)});
    LogCapture log;
    // Being a one-shot does not help the newcomer: room is made by ending a busy one-shot, and
    // neither a nor b is one.
    VoiceId c = audio.Play({.clip = TestClip("c", 1.0), .oneShot = true});
    EXPECT_FALSE(c.valid());
    EXPECT_TRUE(log.Contains("'c' is not played"));
    EXPECT_EQ(audio.State(a), VoiceState::Playing);
    EXPECT_EQ(audio.State(b), VoiceState::Playing);
}

TEST(AudioService, GainsAreClampedAndAClipWithoutSamplesPlaysNothing) {
    AudioService audio(MakeSilentBackend(4));
    EXPECT_FLOAT_EQ(audio.Gain(audio.Play({.clip = TestClip("loud", 1), .gain = 3.0f})), 1.0f);
    EXPECT_FLOAT_EQ(audio.Gain(audio.Play({.clip = TestClip("neg", 1), .gain = -1.0f})), 0.0f);
    // NaN needs its own case because comparisons with it are false, so an ordinary clamp can let
    // it through.
    EXPECT_FLOAT_EQ(audio.Gain(audio.Play({.clip = TestClip("nan", 1), .gain = std::nanf("")})), 0.0f);
    LogCapture log;
    EXPECT_FALSE(audio.Play({.clip = TestClip("empty", 0)}).valid());
    EXPECT_FALSE(audio.Play({}).valid());
    // The three gain checks still hold their voices, as no update has run since. The two refused
    // clips took none.
    EXPECT_EQ(audio.activeVoices(), 3);
}

TEST(AudioService, HistoryKeepsOnlyTheNewestSounds) {
    AudioService audio(MakeSilentBackend(2));
    auto clip = TestClip("x", 0.01);
    // Each sound lasts exactly one update, so sound i begins at about i * 0.01 s.
    for (size_t i = 0; i < AudioService::kMaxHistory + 10; ++i) {
        audio.Play({.clip = clip, .oneShot = true});
        audio.Update(0.01);
    }
    EXPECT_EQ(audio.history().size(), AudioService::kMaxHistory);
    // The ten oldest entries, begun at 0.00 to 0.09 s, have been dropped, so the front one began
    // near 0.10 s.
    EXPECT_GT(audio.history().front().time, 0.05);
}

// The device backend on OpenAL Soft's own output-less driver: the same calls reach real OpenAL
// sources. (Sources there play in real time, so only states right after a call are checked.)
TEST(OpenAlBackend, PlaysPausesAndStopsRealSources) {
    // Must be set before the backend is made, so that OpenAL Soft picks the null driver when it
    // opens the device.
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    auto backend = MakeOpenAlBackend(4, error);
    // Skipping also leaves the test here, which keeps the lines below from using a null backend.
    if (!backend) GTEST_SKIP() << "OpenAL's null driver is not available: " << error;
    EXPECT_FALSE(backend->silent());
    EXPECT_EQ(backend->maxVoices(), 4);

    // The service takes over the backend, so the direct checks on it have to come before this
    // line.
    AudioService audio(std::move(backend));
    // Thirty seconds is far longer than the test runs, so real-time playback does not end a voice
    // between two checks.
    auto clip = TestClip("long", 30.0, 8000);
    VoiceId a = audio.Play({.clip = clip, .gain = 0.5f, .loop = true});
    VoiceId b = audio.Play({.clip = TestClip("second", 30.0, 8000), .oneShot = true});
    EXPECT_EQ(audio.State(a), VoiceState::Playing);
    EXPECT_EQ(audio.State(b), VoiceState::Playing);
    audio.Update(0.016);
    EXPECT_EQ(audio.playingVoices(), 2);

    audio.Pause(a);
    EXPECT_EQ(audio.State(a), VoiceState::Paused);
    audio.Resume(a);
    audio.Update(0.016);
    EXPECT_EQ(audio.State(a), VoiceState::Playing);

    audio.Stop(a);
    audio.Stop(b);
    EXPECT_EQ(audio.activeVoices(), 0);
    // The slot plays again after its clip was released.
    VoiceId c = audio.Play({.clip = clip});
    EXPECT_EQ(audio.State(c), VoiceState::Playing);
}
