// Clips made in memory for the audio tests: silent samples of an exact length.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

inline std::shared_ptr<platform::AudioClip> TestClip(const std::string& name, double seconds, int rate = 1000) {
    auto c = std::make_shared<platform::AudioClip>();
    c->name = name;
    c->sampleRate = rate;
    c->channels = 1;
    c->samples.assign(static_cast<size_t>(seconds * rate + 0.5), int16_t{0});
    return c;
}
