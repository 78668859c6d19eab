// What actually makes the sound of the audio service's voices: an OpenAL device, or a silent
// backend that only keeps time (headless runs, tests, machines without an audio device).
//
// A backend deals in voice slots 0 .. maxVoices() - 1 that the service hands out; it knows nothing
// of delays, one-shots or scene objects.
#pragma once

#include <memory>
#include <string>

namespace platform {

struct AudioClip;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // "silent" or the device's name.
    virtual std::string name() const = 0;
    virtual bool silent() const = 0;
    // Voices that can sound at once.
    virtual int maxVoices() const = 0;

    // Starts `clip` from its beginning on `slot` (stopping what the slot played). The clip stays
    // alive until Stop(slot) or until the slot is started again. False if it cannot be played.
    virtual bool Start(int slot, const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) = 0;
    virtual void Stop(int slot) = 0;
    virtual void Pause(int slot) = 0;
    virtual void Resume(int slot) = 0;
    // Gain 0 (silent) to 1 (the clip as recorded).
    virtual void SetGain(int slot, float gain) = 0;
    virtual void SetLoop(int slot, bool loop) = 0;
    // Game time passes (the silent backend moves its play positions on by `dt` seconds).
    virtual void Advance(double /*dt*/) {}
    // True once a started, non-looping slot has played to its end.
    virtual bool Finished(int slot) const = 0;
    // Seconds into the clip the slot is at (for tests and the log).
    virtual double Position(int slot) const = 0;
};

// Keeps play positions in game time and makes no sound.
std::unique_ptr<AudioBackend> MakeSilentBackend(int maxVoices = 32);
// Opens the default OpenAL device (nullptr and a message in `error` when there is none).
std::unique_ptr<AudioBackend> MakeOpenAlBackend(int maxVoices, std::string& error);

}  // namespace platform
