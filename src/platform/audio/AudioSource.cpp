/*
 * Turns a behaviour's requests into voices of the current audio service. A source holds one voice
 * for its own clip and a list of one-shots, all as ids, so a sound may end by itself and later
 * calls on its id have no effect. Settings are kept in fields and passed on to live voices, and
 * new voices are started from those fields. Disabling or destroying the source silences all of it.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace platform {
namespace {

// Looked up on every call instead of being stored, because the audio system can be absent, for
// instance during teardown.
AudioService* Service() {
    AudioSystem* s = AudioSystem::Current();
    return s ? &s->service() : nullptr;
}

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

void AudioSource::Declare(Fields<AudioSource>& f) {
    f.Field("clip", &AudioSource::clip_)
        .Field("volume", &AudioSource::volume_)
        .Field("loop", &AudioSource::loop_)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Method("Play", &AudioSource::Play)
        .Method("PlayDelayed", &AudioSource::PlayDelayed)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("Stop", &AudioSource::Stop);
}

AudioSource::~AudioSource() {
    // The engine takes its world down without lifecycle calls; the voices must still go.
    if (AudioService* s = Service()) {
        s->Stop(voice_);
        for (auto& o : oneShots_) s->Stop(o.voice);
    }
}

// Setting the same clip again leaves it playing. A different one stops the source's own voice but
// not its one-shots, and does not start by itself.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    if (AudioService* s = Service()) s->Stop(voice_);
    voice_ = {};
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = Clamp01(volume);
    AudioService* s = Service();
    if (!s) return;
    s->SetGain(voice_, volume_);
    // Each one-shot keeps its own scale, so the balance survives a volume change: volume 0.5 with
    // scale 0.8 gives 0.4.
    for (auto& o : oneShots_) s->SetGain(o.voice, volume_ * o.scale);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (AudioService* s = Service()) s->SetLoop(voice_, loop);
}

// Logs the first reason that applies. A true result also means Service() is not null, which Play,
// PlayOneShot and StartOwn rely on without testing again.
bool AudioSource::CanPlay(const AudioClip* clip, const char* what) const {
    if (!Service()) {
        log::Warn("AudioSource on '", object().name(), "': no engine with audio, cannot ", what);
        return false;
    }
    if (!isActiveAndEnabled()) {
        log::Warn("AudioSource on '", object().name(), "' is disabled or inactive, cannot ", what);
        return false;
    }
    if (!clip) {
        log::Warn("AudioSource on '", object().name(), "' has no clip to ", what);
        return false;
    }
    return true;
}

void AudioSource::StartOwn(double delay) {
    AudioService* s = Service();
    // Stopping first gives the slot back, so a restart finds room even when every other voice is
    // busy.
    s->Stop(voice_);
    // Declare binds volume_ itself as a field, so its value may not have come through SetVolume
    // and is clamped again. If no voice is free, voice_ becomes an invalid id.
    voice_ = s->Play(VoiceDef{clip_, Clamp01(volume_), loop_, delay, false});
}

void AudioSource::Play() {
    if (!CanPlay(clip_.get(), "play")) return;
    AudioService* s = Service();
    // Must be read before UnPause, which clears paused_ and sets the voice going. A paused voice
    // continues where it was; otherwise the clip starts from the beginning.
    const bool resume = paused_ && s->State(voice_) == VoiceState::Paused;
    UnPause();
    if (!resume) StartOwn(0);
}

void AudioSource::PlayDelayed(float seconds) {
    if (!CanPlay(clip_.get(), "play")) return;
    // Unlike Play, this restarts the clip even if it was paused.
    StartOwn(std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!CanPlay(clip.get(), "play a one-shot")) return;
    AudioService* s = Service();
    // Finished one-shots are dropped from the list only here and in Stop; without this it would
    // grow with every call.
    PruneOneShots();
    // The scale may exceed 1 to lift a quiet source: volume 0.5 times 1.6 gives 0.8. The service
    // limits the product to 1.
    const float scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
    VoiceId v = s->Play(VoiceDef{std::move(clip), Clamp01(volume_) * scale, false, 0, true});
    if (v.valid()) oneShots_.push_back(OneShot{v, scale});
}

void AudioSource::Pause() {
    paused_ = true;
    AudioService* s = Service();
    if (!s) return;
    s->Pause(voice_);
    for (auto& o : oneShots_) s->Pause(o.voice);
}

void AudioSource::UnPause() {
    paused_ = false;
    AudioService* s = Service();
    if (!s) return;
    s->Resume(voice_);
    for (auto& o : oneShots_) s->Resume(o.voice);
}

void AudioSource::Stop() {
    paused_ = false;
    if (AudioService* s = Service()) {
        s->Stop(voice_);
        for (auto& o : oneShots_) s->Stop(o.voice);
    }
    // The ids are forgotten even without a service, so nothing old is addressed if one appears
    // later.
    voice_ = {};
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    AudioService* s = Service();
    if (!s) return false;
    const VoiceState st = s->State(voice_);
    // A sound still in its delay counts as playing. One-shots do not count here.
    return st == VoiceState::Playing || st == VoiceState::Waiting;
}

bool AudioSource::isPaused() const {
    AudioService* s = Service();
    return s && s->State(voice_) == VoiceState::Paused;
}

int AudioSource::oneShotsPlaying() const {
    AudioService* s = Service();
    if (!s) return 0;
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                          [&](const OneShot& o) { return s->State(o.voice) == VoiceState::Playing; }));
}

void AudioSource::PruneOneShots() {
    AudioService* s = Service();
    // With no service no voice can be alive, so the whole list is dropped.
    std::erase_if(oneShots_, [&](const OneShot& o) { return !s || s->State(o.voice) == VoiceState::Gone; });
}

void AudioSource::OnEnable() {
    // Testing the clip here avoids a warning from CanPlay for a source that simply has none.
    if (playOnEnable && clip_) Play();
}

// Positions are lost, so enabling the source again starts its clip from the beginning, and only if
// playOnEnable is set.
void AudioSource::OnDisable() { Stop(); }

// Harmless after OnDisable, as the voice id is already invalid and the list empty.
void AudioSource::OnDestroy() { Stop(); }

AXE_COMPONENT_NAMED(platform::AudioSource, AudioSource);

}  // namespace platform
