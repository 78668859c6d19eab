// The game's sound effects: one audio manager for the whole run (it survives scene loads), with a
// music source and an effects source and a fixed set of named effects. Every effect honours the
// player's "Audio" switch.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class AudioManager : public platform::Behaviour {
public:
    static inline platform::Ref<AudioManager> instance;

    std::shared_ptr<platform::AudioClip> tap, pick, ticking, bear, inTrap, button, pass, handIn;
    std::vector<std::shared_ptr<platform::AudioClip>> lumber;
    platform::Ref<platform::AudioSource> srcBgm, srcSfx;

    static void Declare(platform::Fields<AudioManager>& f);

    void OnCreate() override;
    void OnFirstFrame() override;

    void PlaySfx(std::shared_ptr<platform::AudioClip> clip, float delay = 0, float volumn = 1);
    void PlayBgm();
    void PauseBgm();

    void Tap() { PlaySfx(tap, 0, 1); }
    void Pick() { PlaySfx(pick, 0, 1); }
    void Tick() { PlaySfx(ticking, 0, 1); }
    void Lumber();
    void Bear() { PlaySfx(bear, 0, 1); }
    void InTrap() { PlaySfx(inTrap, 0, 1); }
    void TrapButtonClick() { PlaySfx(button, 0, 1); }
    void Pass() { PlaySfx(pass, 0, 1); }
    void HandIn() { PlaySfx(handIn, 0, 1); }
};
