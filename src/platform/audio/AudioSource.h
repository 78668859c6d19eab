// A sound source on a scene object: its own clip at a volume (played now, after a delay, looped or
// paused) plus any number of one-shots that overlap whatever else is sounding.
//
// Fields (template data): "clip" (a resource path such as "Sounds/tap"), "volume" (0 to 1),
// "loop", "playOnEnable". Methods callable by name: Play, PlayDelayed(seconds), Pause, UnPause, Stop.
//
// Disabling the behaviour or deactivating its object stops everything it plays.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioService.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

namespace platform {

class AudioSource : public Behaviour {
public:
    static void Declare(Fields<AudioSource>& f);
    ~AudioSource() override;

    // The source's own clip. Setting another clip stops the own clip's playing, waiting or pause;
    // one-shots sound on.
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> clip);

    // 0 to 1 (clamped); applies at once to the own clip and to the one-shots still sounding.
    float volume() const { return volume_; }
    void SetVolume(float volume);

    bool loop() const { return loop_; }
    void SetLoop(bool loop);

    bool playOnEnable = false;

    // Plays the own clip from its beginning, replacing what the own clip was doing; a paused
    // source resumes where it was instead (its one-shots too).
    void Play();
    // Plays the own clip after `seconds` of game time, replacing what the own clip was doing.
    void PlayDelayed(float seconds);
    // Plays `clip` once at volume × volumeScale, over everything else this source plays. Several
    // one-shots in one frame all sound.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    // Pauses the own clip (or its delay) and the one-shots; UnPause or Play resume them.
    void Pause();
    void UnPause();
    // Silences the own clip and the one-shots.
    void Stop();

    // The own clip is sounding or waiting out its delay (not paused, one-shots not counted).
    bool isPlaying() const;
    bool isPaused() const;
    // One-shots of this source that are sounding.
    int oneShotsPlaying() const;
    // The own clip's voice (an invalid or gone id when it plays nothing).
    VoiceId voice() const { return voice_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct OneShot {
        VoiceId voice;
        float scale = 1;
    };
    bool CanPlay(const AudioClip* clip, const char* what) const;
    void StartOwn(double delay);
    void PruneOneShots();

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    VoiceId voice_;
    std::vector<OneShot> oneShots_;
    bool paused_ = false;
};

}  // namespace platform
