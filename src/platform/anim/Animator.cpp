#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace platform {
namespace {

// Clip times closer than this to a marked time count as having reached it, so that a frame that
// ends on an event's time (0.1 s steps onto 0.5 s, give or take float rounding) fires it in that
// frame and not the next.
constexpr double kTimeEpsilon = 1e-6;

// Only grows, so sorting by serial gives creation order. The increment is not synchronised:
// Animators have to be constructed on one thread.
uint64_t g_nextSerial = 1;

}  // namespace

Animator::Animator() : serial_(g_nextSerial++) {}

Animator::~Animator() {
    // The system holds raw pointers, so an Animator destroyed without OnDestroy has to leave here.
    // After OnDestroy system_ is null and this does nothing.
    if (system_) system_->Remove(this);
}

void Animator::OnCreate() {
    // Without a current engine system_ stays null, and the Animator moves only when Advance and
    // ApplyPose are called directly.
    if (AnimationSystem* s = AnimationSystem::Current()) {
        system_ = s;
        s->Add(this);
    }
}

void Animator::OnDestroy() {
    if (system_) system_->Remove(this);
    system_ = nullptr;
}

// ---------------------------------------------------------------- triggers and state

void Animator::SetTrigger(std::string name) {
    // The warning does not stop the trigger from being stored. Bind leaves triggers_ alone, so a
    // controller assigned later can still use it.
    if (controller && !controller->UsesTrigger(name))
        ReportOnce(
            controller.get(),
            "animation controller " + controller->file + ": no transition uses the trigger \"" + name + "\"",
            false);
    // Each name is held at most once, which lets Advance use a trigger up by erasing a single
    // entry.
    if (!IsTriggerSet(name)) triggers_.push_back(std::move(name));
}

void Animator::ResetTrigger(std::string name) {
    triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), name), triggers_.end());
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

const std::string& Animator::state() const {
    static const std::string none;
    if (!controller) return none;
    // state_ is an index into bound_, not into controller, so it only counts while the two are the
    // same and the first step has been taken.
    if (started_ && controller == bound_ && usable_) return bound_->states[static_cast<size_t>(state_)].name;
    const auto& states = controller->states;
    // The controller may not have passed Prepare yet, so its entry is range-checked here; a bad
    // one gives the empty name.
    const size_t entry = static_cast<size_t>(controller->entry);
    return controller->entry >= 0 && entry < states.size() ? states[entry].name : none;
}

void Animator::ReportOnce(AnimatorController* c, const std::string& line, bool error) {
    // The set of reported lines lives in the controller, so Animators sharing it log the same text
    // once. Lines that include the object's name differ from object to object and are logged for
    // each name.
    if (!c || !c->reported.insert(line).second) return;
    if (error)
        log::Error(line);
    else
        log::Warn(line);
}

// ---------------------------------------------------------------- binding

void Animator::Bind() {
    // The controller is recorded even if Prepare then fails. Advance sees controller equal to
    // bound_ and does not bind, or report, again on every step.
    bound_ = controller;
    usable_ = false;
    started_ = false;
    channels_.clear();
    eventOk_.clear();
    fadeFrom_.clear();
    fadeDuration_ = fadeElapsed_ = 0;
    if (!bound_) return;
    AnimatorController& c = *bound_;
    SceneObject& self = object();
    // A shared controller is prepared by the first Animator that binds it; later ones reuse the
    // result.
    if (!c.prepared()) {
        std::string error;
        if (!c.Prepare(error)) {
            ReportOnce(&c, error + "; the Animator on \"" + self.name() + "\" stays still", true);
            usable_ = false;
            return;
        }
    }
    usable_ = true;

    // channels_ runs parallel to the controller's channels. A part that is not found leaves its
    // slot in place with bound false, so the indexes still match.
    channels_.resize(c.channels.size());
    for (size_t i = 0; i < c.channels.size(); ++i) {
        const AnimChannel& ch = c.channels[i];
        SceneObject* part = ch.part.empty() ? &self : self.FindChild(ch.part);
        if (!part) continue;
        Channel& b = channels_[i];
        b.part = Ref<SceneObject>(part);
        b.bound = true;
        // The transform at bind time is the rest pose, which Sample returns when the current clip
        // has no track for this channel.
        b.restVector = ch.property == AnimProperty::Scale ? part->localScale() : part->localPosition();
        b.restRotation = part->localRotation();
    }

    eventOk_.resize(c.clips.size());
    for (size_t ci = 0; ci < c.clips.size(); ++ci) {
        const AnimClip& clip = c.clips[ci];
        for (const AnimTrack& t : clip.tracks) {
            // Prepare has already range-checked t.channel, so it can index channels_ directly.
            if (channels_[static_cast<size_t>(t.channel)].bound) continue;
            ReportOnce(&c,
                       "animation controller " + c.file + ": clip \"" + clip.name + "\": part \"" +
                           c.channels[static_cast<size_t>(t.channel)].part + "\" not found under \"" +
                           self.name() + "\"; its keys are dropped",
                       true);
        }
        // Prepare sorts the clip's events, so these flags must be filled after it; they are
        // matched to events by index.
        eventOk_[ci].resize(clip.events.size());
        for (size_t ei = 0; ei < clip.events.size(); ++ei) {
            bool ok = ComponentRegistry::Answers(self, clip.events[ei].method);
            eventOk_[ci][ei] = ok;
            if (!ok)
                ReportOnce(&c,
                           "animation controller " + c.file + ": clip \"" + clip.name +
                               "\": event method \"" + clip.events[ei].method +
                               "\" is answered by no behaviour on \"" + self.name() +
                               "\"; the event is dropped",
                           true);
        }
    }
}

// ---------------------------------------------------------------- stepping

void Animator::Begin(int state, float fade, bool snapshot, bool keepTime) {
    if (snapshot && fade > 0 && !channels_.empty()) {
        // Fade from whatever is on screen now (a fade cut short by this one included).
        // Into a second buffer (the values may come from the fade going on), then swapped: both
        // keep their storage, so a clip that starts allocates nothing once warm.
        std::vector<Value>& from = fadeNext_;
        from.resize(channels_.size());
        for (size_t i = 0; i < channels_.size(); ++i) from[i] = Evaluate(i);
        std::swap(fadeFrom_, from);
        fadeDuration_ = fade;
    } else {
        fadeDuration_ = 0;
    }
    fadeElapsed_ = 0;
    state_ = state;
    if (keepTime) return;  // the clip time and whether its time-0 events are still due stay as they were
    time_ = 0;
    stateFresh_ = true;
}

bool Animator::StillRunning() const {
    return isActiveAndEnabled() && controller == bound_ && !destroyRequested();
}

bool Animator::FireEvents(double from, double to) {
    const AnimState& s = bound_->states[static_cast<size_t>(state_)];
    const size_t clipIndex = static_cast<size_t>(s.clip);
    const AnimClip& clip = bound_->clips[clipIndex];
    if (clip.events.empty()) return true;

    // Each event fires at its time in every pass: at time + k × length for a looping clip that
    // keeps looping, once for any other. `from` is exclusive, `to` inclusive.
    due_.clear();
    const double length = clip.length;
    const bool loops = clip.loop && s.endTransition < 0;
    if (loops) {
        double passes = (to - std::max(from, 0.0)) / length;
        if (passes > kMaxLoopPassesPerStep) {
            from = to - kMaxLoopPassesPerStep * length;
            ReportOnce(bound_.get(),
                       "animation controller " + bound_->file + ": clip \"" + clip.name +
                           "\" looped more than " + std::to_string(kMaxLoopPassesPerStep) +
                           " times in one step; the events of the earlier passes were skipped",
                       false);
        }
    }
    for (size_t i = 0; i < clip.events.size(); ++i) {
        if (!eventOk_[clipIndex][i]) continue;
        const double e = clip.events[i].time;
        if (!loops) {
            if (from + kTimeEpsilon < e && e <= to + kTimeEpsilon) due_.emplace_back(e, i);
            continue;
        }
        double k = std::max(0.0, std::floor((from + kTimeEpsilon - e) / length) + 1);
        for (double at = e + k * length; at <= to + kTimeEpsilon; k += 1, at = e + k * length)
            if (at > from + kTimeEpsilon) due_.emplace_back(at, i);
    }
    if (due_.empty()) return true;
    // In time order, equal times as listed: an insertion sort, which needs no buffer (the list is short).
    for (size_t i = 1; i < due_.size(); ++i)
        for (size_t j = i; j > 0 && due_[j].first < due_[j - 1].first; --j) std::swap(due_[j], due_[j - 1]);

    // An event's method may do anything, including switching this Animator off or giving it
    // another controller: then the rest of the step's events are not fired. `clip` stays valid
    // because bound_ keeps the controller until the next Bind, which only Advance starts.
    for (auto& [at, i] : due_) {
        ComponentRegistry::CallOnObject(object(), clip.events[i].method);
        if (!StillRunning()) {
            // Resume after this event when switched on again, not after the whole step.
            if (controller == bound_) time_ = loops ? std::fmod(at, length) : at;
            return false;
        }
    }
    return true;
}

void Animator::AdvanceFade(double seconds) {
    // The fade runs in step seconds, not scaled by clip speed. Clamping to the duration ends
    // inTransition exactly when the fade is complete.
    if (fadeDuration_ > 0) fadeElapsed_ = std::min(fadeDuration_, fadeElapsed_ + static_cast<float>(seconds));
}

void Animator::Advance(float dt) {
    if (advancing_ || !isActiveAndEnabled()) return;
    if (controller != bound_) Bind();
    if (!bound_ || !usable_) return;
    advancing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{advancing_};

    const AnimatorController& c = *bound_;
    if (!started_) {
        started_ = true;
        Begin(c.entry, 0, false);
    }
    double remaining = std::isfinite(dt) ? std::max(0.0f, dt) : 0.0;

    // 1. One trigger transition, the first in file order that the current state may take.
    for (const AnimTransition& t : c.transitions) {
        if (t.trigger.empty()) continue;
        if (t.from == AnimTransition::kAnyState ? (t.to == state_ && !t.self) : t.from != state_) continue;
        auto it = std::find(triggers_.begin(), triggers_.end(), t.trigger);
        if (it == triggers_.end()) continue;
        triggers_.erase(it);
        Begin(t.to, t.fade, true, t.keepTime);
        break;
    }

    // 2 and 3. Clip time, events and end-of-clip hops.
    for (int hop = 0;; ++hop) {
        const AnimState& s = c.states[static_cast<size_t>(state_)];
        const AnimClip& clip = c.clips[static_cast<size_t>(s.clip)];
        const double length = clip.length, speed = clip.speed;
        const double from = stateFresh_ ? -1.0 : time_;
        const double to = time_ + remaining * speed;
        stateFresh_ = false;
        const bool stopsAtEnd = !clip.loop || s.endTransition >= 0;

        if (stopsAtEnd && to + kTimeEpsilon >= length) {
            // A clip that does not loop and has nowhere to go holds its last pose for the whole step.
            double used = s.endTransition < 0 ? remaining
                          : speed > 0         ? std::clamp((length - time_) / speed, 0.0, remaining)
                                              : remaining;
            remaining -= used;
            AdvanceFade(used);
            time_ = length;
            if (!FireEvents(from, length)) return;
            if (s.endTransition < 0) return;
            if (hop >= kMaxHopsPerStep) {
                // The transition waits for the next step; the rest of this one is dropped.
                ReportOnce(bound_.get(),
                           "animation controller " + c.file + ": more than " +
                               std::to_string(kMaxHopsPerStep) +
                               " end-of-clip transitions due in one step (clips too short?); the rest of the "
                               "step was dropped",
                           false);
                return;
            }
            const AnimTransition& t = c.transitions[static_cast<size_t>(s.endTransition)];
            Begin(t.to, t.fade, true);
            continue;
        }

        AdvanceFade(remaining);
        time_ = clip.loop && to >= length ? std::fmod(to, length) : to;
        FireEvents(from, to);
        return;
    }
}

// ---------------------------------------------------------------- pose

Animator::Value Animator::Sample(size_t channel) const {
    const Channel& ch = channels_[channel];
    const AnimClip& clip =
        bound_->clips[static_cast<size_t>(bound_->states[static_cast<size_t>(state_)].clip)];
    const int track = clip.channelTrack[channel];
    Value v;
    // A channel animated only by other clips returns to its rest value in this state instead of
    // keeping what the last clip wrote.
    if (track < 0) {
        v.v = ch.restVector;
        v.q = ch.restRotation;
        return v;
    }
    const AnimTrack& t = clip.tracks[static_cast<size_t>(track)];
    const float at = static_cast<float>(time_);
    if (bound_->channels[channel].property == AnimProperty::Rotation)
        v.q = t.SampleRotation(at);
    else
        v.v = t.SampleVector(at);
    return v;
}

Animator::Value Animator::Evaluate(size_t channel) const {
    Value now = Sample(channel);
    if (!inTransition() || channel >= fadeFrom_.size()) return now;
    // The weight goes from 0 (the snapshot) to 1 (the current state): 0.05 s into a 0.2 s fade
    // gives 0.25. The new state's clip keeps running meanwhile.
    const float w = fadeElapsed_ / fadeDuration_;
    const Value& from = fadeFrom_[channel];
    Value v;
    v.v = from.v + (now.v - from.v) * w;
    v.q = math::Slerp(from.q, now.q, w);
    return v;
}

void Animator::ApplyPose() {
    // An event may have swapped the controller or disabled the Animator during Advance; channels_
    // then no longer fits, or the parts must be left alone.
    if (!bound_ || !usable_ || !started_ || controller != bound_ || !isActiveAndEnabled()) return;
    for (size_t i = 0; i < channels_.size(); ++i) {
        const Channel& ch = channels_[i];
        if (!ch.bound) continue;
        // The part may have been removed since Bind; its channel is then skipped.
        SceneObject* part = ch.part.get();
        if (!part) continue;
        const Value v = Evaluate(i);
        // Unchanged values are not written, so a still pose does not look like a moving transform.
        switch (bound_->channels[i].property) {
            case AnimProperty::Position:
                if (part->localPosition() != v.v) part->SetLocalPosition(v.v);
                break;
            case AnimProperty::Rotation:
                if (part->localRotation() != v.q) part->SetLocalRotation(v.q);
                break;
            case AnimProperty::Scale:
                if (part->localScale() != v.v) part->SetLocalScale(v.v);
                break;
        }
    }
}

}  // namespace platform

AXE_COMPONENT_NAMED(platform::Animator, Animator);
