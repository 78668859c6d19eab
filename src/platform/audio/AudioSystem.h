// The audio service of an engine, as an engine system: it opens the output when the engine is made
// and moves the service's clock on at the start of every frame, so delayed plays start in the
// first frame whose game time reaches them and one-shots that have played out free their voices.
#pragma once

#include <memory>

#include "platform/audio/AudioService.h"
#include "platform/engine/Engine.h"

namespace platform {

enum class AudioOutput {
    Auto,    // the default device, unless the engine is headless (then silent)
    Silent,  // never open a device
    Device,  // the default device even in a headless engine (silent if there is none)
};

class AudioSystem : public EngineSystem {
public:
    // Voices an engine's audio service has (OpenAL sources in the pool).
    static constexpr int kVoices = 32;

    explicit AudioSystem(Engine& engine);

    // The output engines made from now on open (tests; default Auto).
    static void SetOutput(AudioOutput output);
    static AudioOutput output();

    // The current engine's audio system, or nullptr when there is no engine.
    static AudioSystem* Current();

    AudioService& service() { return *service_; }

    void BeginFrame(float dt) override;

private:
    std::unique_ptr<AudioService> service_;
};

}  // namespace platform
