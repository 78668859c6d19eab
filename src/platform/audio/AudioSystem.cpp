/*
 * Picks an engine's audio backend in the constructor, from the process-wide output setting and the
 * engine's options, then gives it to an AudioService that BeginFrame steps by the frame's dt.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/core/Log.h"

namespace platform {
namespace {
AudioOutput g_output = AudioOutput::Auto;
}

void AudioSystem::SetOutput(AudioOutput output) { g_output = output; }
AudioOutput AudioSystem::output() { return g_output; }

AudioSystem::AudioSystem(Engine& engine) {
    std::unique_ptr<AudioBackend> backend;
    // Device ignores both engine options, while Auto gives way to either of them.
    const bool wantDevice =
        g_output == AudioOutput::Device || (g_output == AudioOutput::Auto && !engine.options().headless && !engine.options().silent);
    if (wantDevice) {
        std::string error;
        backend = MakeOpenAlBackend(kVoices, error);
        if (backend)
            log::Info("audio: playing through '", backend->name(), "' with ", backend->maxVoices(), " voices");
        else
            log::Warn("audio: ", error, "; the game runs without sound");
    }
    // Reached both when no device was wanted and when opening one failed, so the service gets a
    // backend either way.
    if (!backend) backend = MakeSilentBackend(kVoices);
    service_ = std::make_unique<AudioService>(std::move(backend));
}

AudioSystem* AudioSystem::Current() { return Engine::HasCurrent() ? Engine::Current().GetSystem<AudioSystem>() : nullptr; }

void AudioSystem::BeginFrame(float dt) { service_->Update(dt); }

// Before the systems that read input and step the world, so its clock matches the frame's.
AXE_ENGINE_SYSTEM(Audio, 5, AudioSystem);

}  // namespace platform
