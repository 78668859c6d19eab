// The game's sounds: one audio manager for the whole run (it survives scene loads), with a music
// source and an effects source and a fixed set of named effects. Every effect honours the player's
// "Audio" switch.
//
// The music, once play has started it (PlayBgm), loops on from level to level. It sounds while the
// "Audio" switch is on, play is not paused behind the settings and the game is in front of the
// player (not minimised, hidden or in the background); it comes back where it left off. Under the
// level-passed jingle it is lowered, then rises again.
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
    std::shared_ptr<platform::AudioClip> bgm;  // the music (looped on the music source)
    platform::Ref<platform::AudioSource> srcBgm, srcSfx;
    // The music's level under the jingle, as a share of its own (the music source's volume).
    float duckLevel = 0.3f;
    // Seconds the music takes to go down under the jingle and to come back up.
    float duckFade = 0.25f;

    static void Declare(platform::Fields<AudioManager>& f);

    void OnCreate() override;
    void OnFirstFrame() override;
    void FrameStep() override;
    void OnDestroy() override;

    void PlaySfx(std::shared_ptr<platform::AudioClip> clip, float delay = 0, float volumn = 1);
    // Starts the music (it goes on if it already plays) or, with "Audio" off, keeps it paused.
    void PlayBgm();
    // Stops wanting the music: paused until the next PlayBgm.
    void PauseBgm();
    // Whether the music is sounding now.
    bool BgmPlaying() const;

    void Tap() { PlaySfx(tap, 0, 1); }
    void Pick() { PlaySfx(pick, 0, 1); }
    void Tick() { PlaySfx(ticking, 0, 1); }
    void Lumber();
    void Bear() { PlaySfx(bear, 0, 1); }
    void InTrap() { PlaySfx(inTrap, 0, 1); }
    void TrapButtonClick() { PlaySfx(button, 0, 1); }
    // The level-passed jingle, with the music lowered under it.
    void Pass();
    void HandIn() { PlaySfx(handIn, 0, 1); }

private:
    // Pauses or resumes the music as the switch, the settings and the foreground say.
    void UpdateBgm();
    bool bgmWanted_ = false;
    float bgmVolume_ = 1;  // the music source's own volume, taken on the first frame
    float duck_ = 1;       // the music's share of its volume now
    float duckHold_ = 0;   // seconds the jingle still sounds
    int foregroundListener_ = 0;
};
