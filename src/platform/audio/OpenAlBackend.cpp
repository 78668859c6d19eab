// The OpenAL backend: one OpenAL source per voice slot, made when the device opens, and one buffer
// per clip, uploaded on the clip's first play and deleted once the clip is no longer used.
// Sounds are not placed in space: every source sits on the listener (at the origin).
#include <AL/al.h>
#include <AL/alc.h>

#include <map>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

const char* AlErrorText(ALenum e) {
    switch (e) {
        case AL_INVALID_NAME: return "invalid name";
        case AL_INVALID_ENUM: return "invalid enum";
        case AL_INVALID_VALUE: return "invalid value";
        case AL_INVALID_OPERATION: return "invalid operation";
        case AL_OUT_OF_MEMORY: return "out of memory";
        default: return "unknown error";
    }
}

// sources_ and slots_ run in parallel: slot i plays on source i. A slot's clip marks it as in use;
// Start sets it once playing has begun and Stop clears it, so a sound that has played out still
// holds its slot until Stop.
class OpenAlBackend final : public AudioBackend {
public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context, std::vector<ALuint> sources, std::string name)
        : device_(device), context_(context), sources_(std::move(sources)), slots_(sources_.size()), name_(std::move(name)) {}

    ~OpenAlBackend() override {
        // The al calls below act on the current context, so this one has to be current first.
        alcMakeContextCurrent(context_);
        for (ALuint s : sources_) {
            alSourceStop(s);
            // OpenAL refuses to delete a buffer that is still attached to a source, so each source
            // lets go of its buffer before the buffers are deleted below.
            alSourcei(s, AL_BUFFER, 0);
        }
        alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
        slots_.clear();
        for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
        // A context must not be current when it is destroyed, and the device can be closed only
        // after its context is gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    std::string name() const override { return name_; }
    bool silent() const override { return false; }
    int maxVoices() const override { return static_cast<int>(sources_.size()); }

    bool Start(int slot, const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) override {
        // These refusals come before Stop, so they leave the slot's present sound playing; a
        // failure further down leaves the slot silent.
        if (!Valid(slot) || !clip || clip->samples.empty()) return false;
        // A source that is playing or paused does not accept another buffer, so the old sound has
        // to end first.
        Stop(slot);
        ALuint buffer = BufferFor(clip);
        if (!buffer) return false;
        ALuint s = sources_[slot];
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcef(s, AL_GAIN, gain);
        alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcePlay(s);
        // OpenAL keeps the first error until it is read, so one check covers the calls above.
        if (ALenum e = alGetError(); e != AL_NO_ERROR) {
            log::Error("audio: cannot play '", clip->name, "': ", AlErrorText(e));
            // The slot holds no clip at this point, so a later Stop would skip it; the buffer is
            // detached here to keep it deletable.
            alSourcei(s, AL_BUFFER, 0);
            return false;
        }
        // This shared hold keeps the weak handle in buffers_ from expiring, and so keeps the
        // buffer from being deleted while the source uses it.
        slots_[slot].clip = clip;
        return true;
    }
    void Stop(int slot) override {
        if (!Valid(slot) || !slots_[slot].clip) return;
        alSourceStop(sources_[slot]);
        // Must come before the clip is released: if this slot was the last holder,
        // DropUnusedBuffers deletes the buffer, which fails while it is attached.
        alSourcei(sources_[slot], AL_BUFFER, 0);
        slots_[slot].clip.reset();
        DropUnusedBuffers();
    }
    void Pause(int slot) override {
        if (Valid(slot) && slots_[slot].clip) alSourcePause(sources_[slot]);
    }
    void Resume(int slot) override {
        if (!Valid(slot) || !slots_[slot].clip) return;
        ALint state = 0;
        alGetSourcei(sources_[slot], AL_SOURCE_STATE, &state);
        // Only a paused source is played: alSourcePlay would restart a playing one from its
        // beginning and replay one that had finished.
        if (state == AL_PAUSED) alSourcePlay(sources_[slot]);
    }
    void SetGain(int slot, float gain) override {
        // Needs no clip check, because Start sets the gain again before an idle source next plays.
        if (Valid(slot)) alSourcef(sources_[slot], AL_GAIN, gain);
    }
    void SetLoop(int slot, bool loop) override {
        if (Valid(slot)) alSourcei(sources_[slot], AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    bool Finished(int slot) const override {
        // A source halted by Stop may also report AL_STOPPED, so the clip test keeps an emptied
        // slot from counting as finished. A paused source reports AL_PAUSED and is not finished
        // either.
        if (!Valid(slot) || !slots_[slot].clip) return false;
        ALint state = 0;
        alGetSourcei(sources_[slot], AL_SOURCE_STATE, &state);
        return state == AL_STOPPED;
    }
    double Position(int slot) const override {
        if (!Valid(slot) || !slots_[slot].clip) return 0;
        ALfloat seconds = 0;
        alGetSourcef(sources_[slot], AL_SEC_OFFSET, &seconds);
        return seconds;
    }

private:
    struct Slot {
        std::shared_ptr<const AudioClip> clip;
    };
    struct BufferEntry {
        // Weak, so that the buffer cache does not keep a clip in memory by itself.
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };

    bool Valid(int slot) const { return slot >= 0 && slot < static_cast<int>(sources_.size()); }

    // Returns the clip's buffer, uploading it on first use, or 0 when the upload fails. A failed
    // upload is not remembered, so the next Start tries again.
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end()) {
            // Same address, same clip: a clip that died and left its address to a new one has an
            // expired handle here.
            if (!it->second.clip.expired()) return it->second.buffer;
            // No slot can be using this buffer, since a slot would have kept the old clip alive.
            alDeleteBuffers(1, &it->second.buffer);
            buffers_.erase(it);
        }
        ALuint buffer = 0;
        // Clears any earlier error, so that the check below speaks only of this upload.
        alGetError();
        alGenBuffers(1, &buffer);
        const ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        // The size is in bytes: 44100 mono samples make 88200. OpenAL copies the data, so the
        // buffer does not depend on the clip's memory afterwards.
        alBufferData(buffer, format, clip->samples.data(), static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)),
                     clip->sampleRate);
        if (ALenum e = alGetError(); e != AL_NO_ERROR) {
            log::Error("audio: cannot upload '", clip->name, "' to the device: ", AlErrorText(e));
            if (alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
            return 0;
        }
        buffers_[clip.get()] = BufferEntry{clip, buffer};
        return buffer;
    }

    // A buffer whose clip nobody holds any more can go: no slot plays it (slots hold their clip).
    void DropUnusedBuffers() {
        // Runs when a busy slot stops, so the buffer of a clip released elsewhere stays until the
        // next such Stop. erase returns the following entry, hence no increment on that branch.
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::vector<ALuint> sources_;
    std::vector<Slot> slots_;
    // The raw pointer serves only as a key and is not dereferenced, since its clip may already be
    // gone.
    std::map<const AudioClip*, BufferEntry> buffers_;
    std::string name_;
};

}  // namespace

// On failure this sets the error, returns null and undoes whatever was opened, context before
// device. On success the backend owns both and its destructor closes them.
std::unique_ptr<AudioBackend> MakeOpenAlBackend(int maxVoices, std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "no audio device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        error = "the audio device gave no context";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // Drops any leftover error, which the first check in the loop would otherwise take for a
    // failed source.
    alGetError();
    alListener3f(AL_POSITION, 0, 0, 0);
    alListenerf(AL_GAIN, 1);

    std::vector<ALuint> sources;
    for (int i = 0; i < maxVoices; ++i) {
        ALuint s = 0;
        alGenSources(1, &s);
        // If 32 are asked for and the 17th fails, the backend has 16 voices and maxVoices()
        // reports 16.
        if (alGetError() != AL_NO_ERROR) break;  // the device has fewer sources: make do with those
        // Relative to the listener, with no offset and no rolloff, so distance does not alter the
        // gain.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
        sources.push_back(s);
    }
    if (sources.empty()) {
        error = "the audio device has no sources to play on";
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    return std::make_unique<OpenAlBackend>(device, context, std::move(sources), name ? name : "OpenAL device");
}

}  // namespace platform
