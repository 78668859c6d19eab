// The audio service: a fixed set of voices, each playing one clip at a gain, now or after a delay
// in game time, over a backend that makes the sound (OpenAL) or only keeps time (silent). It knows
// nothing of scene objects; AudioSource turns a behaviour's wishes into voices.
//
//   AudioService audio(MakeSilentBackend());
//   VoiceId v = audio.Play({.clip = tap, .gain = 0.8f});
//   audio.Update(1 / 60.0);   // once a frame: delays count down, finished voices are freed
//
// Voices are named by a VoiceId with a generation, so the id of a voice that has finished (and
// whose slot now plays something else) reads as gone instead of reaching the new sound.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace platform {

struct AudioClip;

struct VoiceId {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;

    bool valid() const { return slot != UINT32_MAX; }
    friend bool operator==(const VoiceId&, const VoiceId&) = default;
};

struct VoiceDef {
    std::shared_ptr<const AudioClip> clip;
    float gain = 1;         // 0 (silent) to 1 (as recorded); clamped
    bool loop = false;
    double delay = 0;       // seconds of game time before it sounds; 0 or less: at once
    bool oneShot = false;   // may be cut short to make room when every voice is busy
};

enum class VoiceState {
    Gone,     // never started, finished, stopped or cut short
    Waiting,  // counting down its delay
    Playing,
    Paused,   // paused while playing or while waiting (the delay stops counting)
};

// One sound that began to play (after its delay).
struct PlayedSound {
    std::string clip;  // the clip's name
    float gain = 1;
    bool loop = false;
    bool oneShot = false;
    double time = 0;   // the service's clock when it began
};

class AudioService {
public:
    // Sounds kept in history(): the oldest are forgotten beyond this.
    static constexpr size_t kMaxHistory = 512;

    explicit AudioService(std::unique_ptr<AudioBackend> backend);
    ~AudioService();
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    const AudioBackend& backend() const { return *backend_; }
    bool silent() const { return backend_->silent(); }
    int maxVoices() const { return static_cast<int>(voices_.size()); }

    // A new voice for `def`. When every voice is busy the oldest one-shot is cut to make room; when
    // none of them is a one-shot the sound is dropped (logged). An invalid id when nothing plays.
    VoiceId Play(const VoiceDef& def);
    void Stop(VoiceId id);
    void Pause(VoiceId id);
    void Resume(VoiceId id);
    void SetGain(VoiceId id, float gain);
    void SetLoop(VoiceId id, bool loop);

    VoiceState State(VoiceId id) const;
    // Seconds into its clip (0 while waiting or gone).
    double Position(VoiceId id) const;
    // Seconds of delay left (0 unless waiting).
    double DelayLeft(VoiceId id) const;
    const AudioClip* Clip(VoiceId id) const;
    float Gain(VoiceId id) const;

    // Game time passes: delays count down and due voices start, voices that played to their end
    // are freed. Called once a frame with the frame's time.
    void Update(double dt);
    void StopAll();

    // The service's clock: the sum of the Update times.
    double now() const { return now_; }
    // Voices waiting, playing or paused.
    int activeVoices() const;
    // Voices that sound right now.
    int playingVoices() const;
    // Sounds that began to play, oldest first.
    const std::deque<PlayedSound>& history() const { return history_; }
    void ClearHistory() { history_.clear(); }

private:
    struct Voice {
        uint32_t generation = 1;
        bool used = false;
        VoiceState state = VoiceState::Gone;
        bool pausedWhileWaiting = false;
        VoiceDef def;
        uint64_t order = 0;  // when it was asked for; the oldest one-shot makes room first
    };

    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    int FreeSlot();
    bool StartNow(int slot);
    void Free(int slot);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;
    std::deque<PlayedSound> history_;
    double now_ = 0;
    uint64_t nextOrder_ = 1;
};

}  // namespace platform
