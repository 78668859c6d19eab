/*
 * Turns a feedback constant into a log line, a device action and a recorded request.
 * performHapticFeedback looks up the strength with RumbleFor and passes known constants on to
 * Perform when controllers may be used; Perform and ReleaseDevices are implemented separately for
 * each platform. The module registered at the end lets go of the devices when the run stops.
 */
#include "platform/haptics/HostView.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Program.h"

namespace platform {
namespace {

// The three levels of the game's vibrations, light to heavy, on the constants it maps them to.
constexpr HostView::Rumble kLight{"light", 0x2800, 0x1800, 40};
constexpr HostView::Rumble kMedium{"medium", 0x6000, 0x4000, 60};
constexpr HostView::Rumble kHeavy{"heavy", 0xB000, 0x9000, 90};

// Covers the same constants as RumbleFor. The log lines that print this name run only after
// RumbleFor found a rumble, so a constant added there needs a name here too, or they would be
// given a null pointer.
const char* ConstantName(int c) {
    switch (c) {
        case HapticFeedbackConstants::LONG_PRESS: return "LONG_PRESS";
        case HapticFeedbackConstants::VIRTUAL_KEY: return "VIRTUAL_KEY";
        case HapticFeedbackConstants::KEYBOARD_TAP: return "KEYBOARD_TAP";
        default: return nullptr;
    }
}

// Rumble needs a window's event loop to notice controllers; headless runs and runs without an
// engine (tools, tests) never touch the controllers.
bool CanRumble() { return Engine::HasCurrent() && !Engine::Current().options().headless; }

}  // namespace

// The result points to a constant that lives as long as the program: callers may keep it and must
// not free it.
const HostView::Rumble* HostView::RumbleFor(int constant) {
    switch (constant) {
        case HapticFeedbackConstants::LONG_PRESS: return &kLight;
        case HapticFeedbackConstants::VIRTUAL_KEY: return &kMedium;
        case HapticFeedbackConstants::KEYBOARD_TAP: return &kHeavy;
        default: return nullptr;
    }
}

HostView& HostView::Current() {
    static HostView view;
    return view;
}

HostView::~HostView() = default;

bool HostView::performHapticFeedback(int feedbackConstant) {
    HapticRequest r;
    r.constant = feedbackConstant;
    r.time = Engine::HasCurrent() ? Time::realTime() : 0.0;
    const Rumble* rumble = RumbleFor(feedbackConstant);
    r.known = rumble != nullptr;

    if (!rumble) {
        log::Warn("performHapticFeedback(", feedbackConstant, "): not a haptic feedback constant, ignored");
    } else if (!CanRumble()) {
        log::Info("performHapticFeedback(", feedbackConstant, ") ", ConstantName(feedbackConstant), ": ", rumble->name,
                  ", no controller in a headless run");
    } else {
        log::Info("performHapticFeedback(", feedbackConstant, ") ", ConstantName(feedbackConstant), ": ", rumble->name,
                  Perform(*rumble, r));
    }

    // Stored as a copy, so this has to follow Perform, which writes the rumbled count into r.
    requests_.push_back(r);
    // The 257th request pushes out the oldest, and the indexes of the others shift down by one.
    if (requests_.size() > kMaxRequests) requests_.erase(requests_.begin());
    return r.known;
}

void HostView::Shutdown() { ReleaseDevices(); }

namespace {
class HapticsModule : public AppModule {
public:
    void Stop(Engine&, const AppOptions&) override { HostView::Current().Shutdown(); }
};
}  // namespace
AXE_APP_MODULE(Haptics, 50, HapticsModule);

}  // namespace platform
