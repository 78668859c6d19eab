/*
 * Hands out a fixed pool of voices over a backend and follows each from request to end. Play
 * claims a slot and either starts it at once or leaves it waiting; Update moves the clock, frees
 * finished voices and starts those that are due. Whatever ends a voice goes through Free, which
 * raises the slot's generation, and calls that take an id go through Find, so a stale id does
 * nothing.
 */
#include "platform/audio/AudioService.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

// Clamping alone would let NaN through, since its comparisons are all false. Infinity also becomes
// silence, not full gain.
float CleanGain(float g) { return std::isfinite(g) ? std::clamp(g, 0.0f, 1.0f) : 0.0f; }

// Delays shorter than this count as due: frame times summed in floating point leave crumbs.
constexpr double kDueSlack = 1e-6;

}  // namespace

// backend_ is declared before voices_, so it is ready when asked for its voice count. There is at
// least one voice even if the backend reports none.
AudioService::AudioService(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : MakeSilentBackend()),
      voices_(static_cast<size_t>(std::max(1, backend_->maxVoices()))) {}

AudioService::~AudioService() { StopAll(); }

// When slot 3 is freed at generation 1 it moves to 2, so the old id {3, 1} no longer matches.
// voices_ is never resized, so the returned pointer stays usable.
AudioService::Voice* AudioService::Find(VoiceId id) {
    if (!id.valid() || id.slot >= voices_.size()) return nullptr;
    Voice& v = voices_[id.slot];
    return v.used && v.generation == id.generation ? &v : nullptr;
}

const AudioService::Voice* AudioService::Find(VoiceId id) const { return const_cast<AudioService*>(this)->Find(id); }

// Takes the lowest free slot, or else cuts the one-shot with the smallest order number, even one
// that is waiting or paused. Returns -1 when every voice is in use and none is a one-shot.
int AudioService::FreeSlot() {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (!voices_[i].used) return static_cast<int>(i);
    int oldest = -1;
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].def.oneShot && (oldest < 0 || voices_[i].order < voices_[static_cast<size_t>(oldest)].order))
            oldest = static_cast<int>(i);
    if (oldest >= 0) Free(oldest);
    return oldest;
}

VoiceId AudioService::Play(const VoiceDef& def) {
    if (!def.clip || def.clip->frames() == 0) {
        log::Warn("audio: a sound without samples was asked to play");
        return {};
    }
    const int slot = FreeSlot();
    if (slot < 0) {
        log::Warn("audio: all ", voices_.size(), " voices are busy; '", def.clip->name, "' is not played");
        return {};
    }
    Voice& v = voices_[static_cast<size_t>(slot)];
    v.used = true;
    v.def = def;
    // The cleaned values replace the caller's in the stored copy, so Gain() reports what the
    // backend was given.
    v.def.gain = CleanGain(def.gain);
    v.def.delay = std::isfinite(def.delay) && def.delay > 0 ? def.delay : 0.0;
    v.order = nextOrder_++;
    v.pausedWhileWaiting = false;
    const VoiceId id{static_cast<uint32_t>(slot), v.generation};
    if (v.def.delay > 0) {
        v.state = VoiceState::Waiting;
    } else if (!StartNow(slot)) {
        return {};
    }
    return id;
}

// Used by Play for immediate sounds and by Update for delayed ones. If the backend refuses, the
// slot is freed, so an id handed out earlier for a waiting voice then reads as Gone.
bool AudioService::StartNow(int slot) {
    Voice& v = voices_[static_cast<size_t>(slot)];
    if (!backend_->Start(slot, v.def.clip, v.def.gain, v.def.loop)) {
        // Logged before Free, which clears the definition and with it the clip's name.
        log::Warn("audio: '", v.def.clip->name, "' could not be played");
        Free(slot);
        return false;
    }
    v.state = VoiceState::Playing;
    v.def.delay = 0;
    // Recorded at the real start, so a sound stopped during its delay never enters the history.
    history_.push_back(PlayedSound{v.def.clip->name, v.def.gain, v.def.loop, v.def.oneShot, now_});
    if (history_.size() > kMaxHistory) history_.pop_front();
    return true;
}

// The backend is stopped before the definition drops its hold on the clip. Waiting voices come
// through here too, so a backend must accept Stop on a slot it has not started.
void AudioService::Free(int slot) {
    Voice& v = voices_[static_cast<size_t>(slot)];
    if (!v.used) return;
    backend_->Stop(slot);
    v.used = false;
    v.state = VoiceState::Gone;
    v.def = VoiceDef{};
    ++v.generation;
}

void AudioService::Stop(VoiceId id) {
    if (Find(id)) Free(static_cast<int>(id.slot));
}

void AudioService::Pause(VoiceId id) {
    Voice* v = Find(id);
    if (!v) return;
    if (v->state == VoiceState::Playing) {
        backend_->Pause(static_cast<int>(id.slot));
        v->state = VoiceState::Paused;
    } else if (v->state == VoiceState::Waiting) {
        v->state = VoiceState::Paused;
        // The backend has nothing to pause yet. The flag tells Resume to go on with the countdown
        // instead of resuming a sound that never began.
        v->pausedWhileWaiting = true;
    }
}

void AudioService::Resume(VoiceId id) {
    Voice* v = Find(id);
    if (!v || v->state != VoiceState::Paused) return;
    if (v->pausedWhileWaiting) {
        v->pausedWhileWaiting = false;
        v->state = VoiceState::Waiting;
    } else {
        backend_->Resume(static_cast<int>(id.slot));
        v->state = VoiceState::Playing;
    }
}

void AudioService::SetGain(VoiceId id, float gain) {
    if (Voice* v = Find(id)) {
        // Storing the gain matters for a waiting voice, because StartNow passes the stored value
        // when the delay ends.
        v->def.gain = CleanGain(gain);
        backend_->SetGain(static_cast<int>(id.slot), v->def.gain);
    }
}

void AudioService::SetLoop(VoiceId id, bool loop) {
    if (Voice* v = Find(id)) {
        v->def.loop = loop;
        backend_->SetLoop(static_cast<int>(id.slot), loop);
    }
}

VoiceState AudioService::State(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->state : VoiceState::Gone;
}

double AudioService::Position(VoiceId id) const {
    const Voice* v = Find(id);
    // A voice paused during its delay has state Paused, so the flag is needed to tell it from one
    // paused in mid-clip.
    if (!v || v->state == VoiceState::Waiting || v->pausedWhileWaiting) return 0;
    return backend_->Position(static_cast<int>(id.slot));
}

double AudioService::DelayLeft(VoiceId id) const {
    const Voice* v = Find(id);
    return v && (v->state == VoiceState::Waiting || v->pausedWhileWaiting) ? v->def.delay : 0.0;
}

const AudioClip* AudioService::Clip(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->def.clip.get() : nullptr;
}

float AudioService::Gain(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->def.gain : 0.0f;
}

void AudioService::Update(double dt) {
    // A bad frame time counts as zero, but finished voices are still freed in this call.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    now_ += dt;
    // Advancing before new voices start keeps this frame's time from being added to a sound that
    // begins below.
    backend_->Advance(dt);

    // Slots are reused, so their numbers do not follow the order of requests; due voices are
    // gathered first and sorted afterwards.
    std::vector<int> due;
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.used) continue;
        if (v.state == VoiceState::Playing && backend_->Finished(static_cast<int>(i))) {
            Free(static_cast<int>(i));
        } else if (v.state == VoiceState::Waiting) {
            // With 0.02 s frames a delay of 0.05 goes to 0.03, 0.01, then -0.01, and the sound
            // starts in the third update.
            v.def.delay -= dt;
            if (v.def.delay <= kDueSlack) due.push_back(static_cast<int>(i));
        }
    }
    // Sounds due in the same frame start in the order they were asked for.
    std::sort(due.begin(), due.end(), [&](int a, int b) { return voices_[a].order < voices_[b].order; });
    // A failed start frees only its own slot, so the remaining entries stay valid.
    for (int slot : due) StartNow(slot);
}

void AudioService::StopAll() {
    for (size_t i = 0; i < voices_.size(); ++i) Free(static_cast<int>(i));
}

int AudioService::activeVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.used; }));
}

int AudioService::playingVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.used && v.state == VoiceState::Playing; }));
}

}  // namespace platform
