/*
 * Plays music and effects through two audio sources on one object that is kept across scene loads.
 * OnCreate settles which manager stays, OnFirstFrame then picks up its sources, and the named
 * effects all pass through PlaySfx. Until the sources are found, playing does nothing.
 */
#include "ui/AudioManager.h"

#include "flow/G.h"
#include "platform/core/Random.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"

using namespace platform;

AXE_COMPONENT(AudioManager);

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
    // A copy that lost in OnCreate must not take sources or be kept across scene loads.
    if (instance.get() != this) return;
    auto sources = object().GetComponents<AudioSource>();
    // Component order decides the roles: the first source is music, the second effects. With a
    // single source, srcSfx stays empty and effects are silent.
    if (sources.size() > 0) srcBgm = sources[0];
    if (sources.size() > 1) srcSfx = sources[1];
    World::Current().DontDestroyOnLoad(&object());
}

void AudioManager::PlaySfx(std::shared_ptr<AudioClip> clip, float delay, float volumn) {
    // A preference that was never stored counts as on.
    if (Prefs::GetInt(G::AUDIO, 1) == 0) return;
    if (!srcSfx || !clip) return;
    // PlayDelayed takes no clip, so the source must hold it beforehand; PlayOneShot is handed the
    // clip directly.
    srcSfx->SetClip(clip);
    srcSfx->SetVolume(volumn);
    if (delay > 0)
        srcSfx->PlayDelayed(delay);
    else
        srcSfx->PlayOneShot(clip);
}

void AudioManager::PlayBgm() {
    if (!srcBgm) return;
    // The switch is read only at this call, so music already playing follows a changed setting
    // once PlayBgm is called again.
    if (Prefs::GetInt(G::AUDIO, 1) != 0)
        srcBgm->Play();
    else
        srcBgm->Pause();
}

void AudioManager::PauseBgm() {
    if (srcBgm) srcBgm->Pause();
}

void AudioManager::Lumber() {
    // An empty list has no valid index to draw, so it must leave before the random pick.
    if (lumber.empty()) return;
    PlaySfx(lumber[static_cast<size_t>(Random::Global().Range(0, static_cast<int>(lumber.size())))], 0, 1);
}
