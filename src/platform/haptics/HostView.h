// The bridge to the view that shows the game, for haptic feedback. On a phone it forwards to the
// operating system's view; on the desktop it rumbles an attached game controller through SDL2
// (HostViewNative.cpp); in the browser it asks the page for a vibration (HostViewWeb.cpp).
// Every request is logged and recorded, so tests (and a curious developer) can see what was asked.
//
//   HostView::Current().performHapticFeedback(HapticFeedbackConstants::VIRTUAL_KEY);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The operating system's feedback constants, with its own values.
struct HapticFeedbackConstants {
    static constexpr int LONG_PRESS = 0;
    static constexpr int VIRTUAL_KEY = 1;
    static constexpr int KEYBOARD_TAP = 3;
};

// One request that reached the view.
struct HapticRequest {
    int constant = 0;
    bool known = false;  // one of the three constants above
    int rumbled = 0;     // game controllers that were asked to rumble
    double time = 0;     // game time of the request (0 without an engine)
};

class HostView {
public:
    // How hard and how long a controller rumbles for each constant.
    struct Rumble {
        const char* name;      // "light", "medium", "heavy"
        uint16_t lowMotor;     // 0 to 65535
        uint16_t highMotor;
        uint32_t milliseconds;
    };
    // The rumble for a constant; nullptr for a constant the view does not know.
    static const Rumble* RumbleFor(int constant);

    // The view that shows the game (one per program).
    static HostView& Current();

    // Asks for one short haptic feedback. True when the constant is known (the feedback was
    // performed, or there was nothing attached to perform it on).
    bool performHapticFeedback(int feedbackConstant);

    // Requests since the program began or the last ClearRequests, oldest first (the last
    // kMaxRequests are kept).
    static constexpr size_t kMaxRequests = 256;
    const std::vector<HapticRequest>& requests() const { return requests_; }
    void ClearRequests() { requests_.clear(); }

    // Closes the game controllers it opened (at exit).
    void Shutdown();

    ~HostView();

private:
    HostView() = default;
    // The device side of one known request: performs `rumble`, counts the devices that took it in
    // `r.rumbled`, and returns the end of the log line ("light rumble on 1 of 1 game controller(s)").
    std::string Perform(const Rumble& rumble, HapticRequest& r);
    // Lets go of the devices (at exit).
    void ReleaseDevices();

    std::vector<HapticRequest> requests_;
};

}  // namespace platform
