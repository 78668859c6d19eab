// Touches and the mouse behind one interface, as a snapshot taken at the start of every frame.
// A window feeds it from SDL2 events (HandleSdlEvent); headless runs and tests feed it from an
// input script (InputScript) or by hand (the Feed* calls). Positions are screen pixels from the
// bottom-left corner, y up.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Math.h"

union SDL_Event;

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};
    Vec2 deltaPosition{0};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // --- reading (the game) ---
    static int touchCount();
    // Touches in the order their fingers went down; i must be below touchCount().
    static Touch GetTouch(int i);
    static Vec2 mousePosition();
    // Left button (0) held, pressed this frame, released this frame.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    // Whether a screen point is over an interactive widget; answered by whoever registers for it
    // (the interface layer). False when nobody has.
    static bool IsPointerOverWidget(Vec2 screenPos);
    using OverWidgetQuery = std::function<bool(Vec2)>;
    static void SetOverWidgetQuery(OverWidgetQuery query);

    // --- feeding (window, scripts, tests) ---
    // Events between frames; the next BeginFrame turns them into this frame's snapshot.
    static void FeedFingerDown(int fingerId, Vec2 pos);
    static void FeedFingerMove(int fingerId, Vec2 pos);
    static void FeedFingerUp(int fingerId, Vec2 pos);
    static void FeedFingerCancel(int fingerId);
    static void FeedMouseMove(Vec2 pos);
    static void FeedMouseButton(int button, bool down, Vec2 pos);
    // SDL mouse and touch events of a window whose drawable is `drawableW` x `drawableH` pixels and
    // whose window is `windowW` x `windowH` points (high-DPI scaling).
    static void HandleSdlEvent(const SDL_Event& e, int windowW, int windowH, int drawableW, int drawableH);

    // A window's mouse plays as a finger (id kMouseFinger) instead of the mouse: its left button is
    // the finger on the glass. A recorded session turns this on, so its replay sees the same touches.
    static void SetMouseAsFinger(bool on);
    static constexpr int kMouseFinger = -2;

    // Builds this frame's snapshot from the events fed since the last one (called by the frame loop).
    static void BeginFrame();
    // Forgets every touch, button and pending event (tests, scene tools).
    static void Reset();
};

}  // namespace platform
