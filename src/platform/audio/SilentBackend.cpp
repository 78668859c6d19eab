// The silent backend: every slot keeps its clip and a play position that moves on with game time,
// so a run without sound plays out exactly as one with a device does (in frame time).
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"

namespace platform {
namespace {

class SilentBackend final : public AudioBackend {
public:
    // The count is raised to at least 1 before the cast, as a negative int would turn into a huge
    // size_t.
    explicit SilentBackend(int maxVoices) : slots_(static_cast<size_t>(std::max(1, maxVoices))) {}

    std::string name() const override { return "silent"; }
    bool silent() const override { return true; }
    int maxVoices() const override { return static_cast<int>(slots_.size()); }

    bool Start(int slot, const std::shared_ptr<const AudioClip>& clip, float /*gain*/, bool loop) override {
        // Refusing a clip without length also keeps fmod in Advance from dividing by zero.
        if (!Valid(slot) || !clip || clip->length() <= 0) return false;
        // Replacing the whole slot resets the position and the paused and ended flags of the sound
        // before it.
        slots_[slot] = Slot{clip, 0.0, loop, false, false};
        return true;
    }
    void Stop(int slot) override {
        if (Valid(slot)) slots_[slot] = Slot{};
    }
    void Pause(int slot) override {
        if (Valid(slot)) slots_[slot].paused = true;
    }
    void Resume(int slot) override {
        if (Valid(slot)) slots_[slot].paused = false;
    }
    void SetGain(int, float) override {}
    void SetLoop(int slot, bool loop) override {
        if (Valid(slot)) slots_[slot].loop = loop;
    }
    void Advance(double dt) override {
        // Written as a negation so that a NaN step is turned away along with zero and negative
        // ones.
        if (!(dt > 0)) return;
        for (Slot& s : slots_) {
            if (!s.clip || s.paused || s.ended) continue;
            const double length = s.clip->length();
            s.position += dt;
            if (s.position >= length) {
                if (s.loop) {
                    // Keeps the overshoot: a 2 s loop at 1.9 that moves on by 0.3 reaches 2.2 and
                    // continues at 0.2. A step longer than several rounds wraps just as well.
                    s.position = std::fmod(s.position, length);
                } else {
                    // The position rests at the full length. Turning loop on now does not revive
                    // the sound, because Advance skips ended slots until Start or Stop resets
                    // them.
                    s.position = length;
                    s.ended = true;
                }
            }
        }
    }
    bool Finished(int slot) const override { return Valid(slot) && slots_[slot].clip && slots_[slot].ended; }
    double Position(int slot) const override { return Valid(slot) ? slots_[slot].position : 0.0; }

private:
    struct Slot {
        std::shared_ptr<const AudioClip> clip;
        double position = 0;
        bool loop = false;
        bool paused = false;
        bool ended = false;
    };
    bool Valid(int slot) const { return slot >= 0 && slot < static_cast<int>(slots_.size()); }

    std::vector<Slot> slots_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSilentBackend(int maxVoices) { return std::make_unique<SilentBackend>(maxVoices); }

}  // namespace platform
