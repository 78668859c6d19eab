/*
 * Plays effects on one audio source and looped music on another, from a single manager that
 * outlives scene changes. PlayBgm and PauseBgm record in bgmWanted_ whether music is wanted;
 * UpdateBgm brings the source in line with that wish, the sound setting, the game's pause and the
 * foreground state, each frame and when the foreground state changes. Pass sets a hold time during
 * which FrameStep fades the music down before letting it rise again.
 */
#include "ui/AudioManager.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/engine/Lifecycle.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"
#include "state/G.h"
#include "state/GameControl.h"
#include "state/GameReport.h"

using namespace platform;

AXE_COMPONENT(AudioManager);

namespace {
// Whether the music sounds, for the report.
const bool kReportPart = [] {
    // The part is registered during static initialisation; the lambda looks at instance when it is
    // called, and gives false if there is no manager.
    GameReport::AddPart("music", [] { return JsonValue(AudioManager::instance && AudioManager::instance->BgmPlaying()); });
    return true;
}();
}  // namespace

void AudioManager::Declare(Fields<AudioManager>& f) {
    f.Field("tap", &AudioManager::tap)
        .Field("pick", &AudioManager::pick)
        .Field("ticking", &AudioManager::ticking)
        .Field("bear", &AudioManager::bear)
        .Field("inTrap", &AudioManager::inTrap)
        .Field("button", &AudioManager::button)
        .Field("pass", &AudioManager::pass)
        .Field("handIn", &AudioManager::handIn)
        .Field("lumber", &AudioManager::lumber)
        .Field("bgm", &AudioManager::bgm)
        .Field("duckLevel", &AudioManager::duckLevel)
        .Field("duckFade", &AudioManager::duckFade)
        .Method("Tap", &AudioManager::Tap)
        .Method("Pick", &AudioManager::Pick)
        .Method("Tick", &AudioManager::Tick)
        .Method("PlayBgm", &AudioManager::PlayBgm)
        .Method("PauseBgm", &AudioManager::PauseBgm);
}

void AudioManager::OnCreate() {
    // The first audio manager of the run stays the only one; copies in reloaded scenes go.
    if (!instance)
        instance = this;
    else if (instance.get() != this)
        Destroy(&object());
}

void AudioManager::OnFirstFrame() {
    if (instance.get() != this) return;
    auto sources = object().GetComponents<AudioSource>();
    // The order of the sources on the object decides their roles: the first is for music, the
    // second for effects.
    if (sources.size() > 0) srcBgm = sources[0];
    if (sources.size() > 1) srcSfx = sources[1];
    // Taken before FrameStep writes ducked volumes, so the fades multiply a fixed base.
    if (srcBgm) bgmVolume_ = srcBgm->volume();
    World::Current().DontDestroyOnLoad(&object());
    // Put away, the game falls silent at once: a hidden page may get no frame to do it in.
    Ref<AudioManager> self(this);
    foregroundListener_ = lifecycle::AddForegroundListener([self](bool) {
        if (self) self->UpdateBgm();
    });
}

void AudioManager::OnDestroy() {
    if (foregroundListener_) lifecycle::RemoveForegroundListener(foregroundListener_);
    foregroundListener_ = 0;
}

void AudioManager::PlaySfx(std::shared_ptr<AudioClip> clip, float delay, float volumn) {
    if (Prefs::GetInt(G::AUDIO, 1) == 0) return;
    if (!srcSfx || !clip) return;
    srcSfx->SetClip(clip);
    srcSfx->SetVolume(volumn);
    if (delay > 0)
        srcSfx->PlayDelayed(delay);
    else
        srcSfx->PlayOneShot(clip);
}

void AudioManager::PlayBgm() {
    if (!srcBgm) return;
    // Setting the clip just on a change keeps a repeated call from disturbing music that is
    // already playing.
    if (bgm && srcBgm->clip() != bgm) {
        srcBgm->SetClip(bgm);
        srcBgm->SetLoop(true);
    }
    // The wish is kept even when sound is off or the game is paused, so the music starts once
    // those allow it.
    bgmWanted_ = true;
    UpdateBgm();
}

void AudioManager::PauseBgm() {
    bgmWanted_ = false;
    if (srcBgm) srcBgm->Pause();
}

bool AudioManager::BgmPlaying() const { return srcBgm && srcBgm->isPlaying(); }

void AudioManager::UpdateBgm() {
    if (!srcBgm || !srcBgm->clip()) return;
    const bool paused = GameControl::Current() && GameControl::Current()->IsPaused();
    const bool sound = bgmWanted_ && Prefs::GetInt(G::AUDIO, 1) != 0 && !paused && lifecycle::InForeground();
    if (sound && !srcBgm->isPlaying()) {
        if (srcBgm->isPaused())
            srcBgm->UnPause();  // on from where it stopped
        else
            srcBgm->Play();
    } else if (!sound && srcBgm->isPlaying()) {
        srcBgm->Pause();
    }
}

void AudioManager::FrameStep() {
    if (instance.get() != this) return;
    UpdateBgm();
    // Real time: the jingle plays out over the result screen, where game time stands still.
    const float dt = Time::unscaledDelta();
    if (duckHold_ > 0) duckHold_ = std::max(0.0f, duckHold_ - dt);
    const float target = duckHold_ > 0 ? duckLevel : 1.0f;
    // Sized so that the whole way between 1 and duckLevel takes duckFade seconds: with duckLevel
    // 0.25, duckFade 0.5 and dt 0.1 the step is 0.15, five steps in all. Without a fade time the
    // step of 1 gets there at once.
    const float step = duckFade > 0 ? dt * (1 - duckLevel) / duckFade : 1.0f;
    duck_ = duck_ < target ? std::min(target, duck_ + step) : std::max(target, duck_ - step);
    if (srcBgm) srcBgm->SetVolume(bgmVolume_ * duck_);
}

void AudioManager::Pass() {
    PlaySfx(pass, 0, 1);
    // With sound off no jingle plays, so the music is not held down for it.
    if (pass && Prefs::GetInt(G::AUDIO, 1) != 0) duckHold_ = static_cast<float>(pass->length());
}

void AudioManager::Lumber() {
    if (lumber.empty()) return;
    // Range leaves out its upper end, so the index stays inside the list.
    PlaySfx(lumber[static_cast<size_t>(Random::Global().Range(0, static_cast<int>(lumber.size())))], 0, 1);
}
