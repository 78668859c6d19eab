/*
 * Turns touch and mouse events into a snapshot that stays the same for a whole frame. The Feed
 * functions, which HandleSdlEvent also uses, only append to a queue; BeginFrame then applies as
 * many waiting events as one frame can show, and the getters read the result. BeginFrame therefore
 * has to run once per frame, before the getters are asked. Everything lives in one State without a
 * lock, so feeding and reading belong on the same thread.
 */
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

struct Event {
    enum class Kind { Down, Move, Up, Cancel, MouseMove, MouseDown, MouseUp } kind;
    int id = 0;
    Vec2 pos{0};
};

struct Finger {
    int id = 0;
    Vec2 pos{0};
    // Where the finger was when the frame began; GetTouch reports the distance from here as the
    // movement.
    Vec2 lastPos{0};
    TouchPhase phase = TouchPhase::Began;
};

struct State {
    std::vector<Event> queue;  // waiting events, oldest first (a vector: its storage is kept)
    std::vector<Finger> fingers;
    Vec2 mouse{0};
    bool mouseHeld = false;
    bool mouseDown = false;
    bool mouseUp = false;
    bool mouseAsFinger = false;
    // Whether the left button currently holds down the finger that stands for the mouse. It
    // follows the SDL events as they arrive, ahead of the queue.
    bool mouseFingerDown = false;
    Input::OverWidgetQuery overWidget;
};

State& S() {
    static State s;
    return s;
}

Finger* FindFinger(int id) {
    for (auto& f : S().fingers)
        if (f.id == id) return &f;
    return nullptr;
}

bool Finished(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

// Applies one event to this frame's snapshot. Returns false when the event must wait for the next
// frame, so that every press and release is seen in a frame of its own and a press keeps its point.
bool Apply(const Event& e) {
    State& s = S();
    switch (e.kind) {
        case Event::Kind::Down: {
            Finger* f = FindFinger(e.id);
            if (f && !Finished(f->phase)) return true;  // already down: a repeated press changes nothing
            if (f) return false;                           // it ended this frame: press again next frame
            s.fingers.push_back(Finger{e.id, e.pos, e.pos, TouchPhase::Began});
            return true;
        }
        case Event::Kind::Move: {
            Finger* f = FindFinger(e.id);
            // A move for a finger that is not down is used up without effect; returning false here
            // would hold up the queue behind it.
            if (!f || Finished(f->phase)) return true;
            // Applying the move now would overwrite Began before anyone had seen it.
            if (f->phase == TouchPhase::Began) return false;
            // Several moves can land in one frame, and lastPos stays put meanwhile. From (10, 10),
            // moves to (14, 10) and (20, 10) give one touch at (20, 10) with a movement of (10,
            // 0).
            f->pos = e.pos;
            f->phase = TouchPhase::Moved;
            return true;
        }
        case Event::Kind::Up:
        case Event::Kind::Cancel: {
            Finger* f = FindFinger(e.id);
            if (!f || Finished(f->phase)) return true;
            if (f->phase == TouchPhase::Began) return false;
            if (e.kind == Event::Kind::Up) f->pos = e.pos;  // a cancel keeps the last point seen
            f->phase = e.kind == Event::Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            return true;
        }
        case Event::Kind::MouseMove:
            s.mouse = e.pos;
            return true;
        case Event::Kind::MouseDown:
            // A release already shows in this frame, so a quick double click spreads over four
            // frames: down, up, down, up.
            if (s.mouseUp) return false;
            s.mouse = e.pos;
            // A press repeated while the button is held moves the mouse point but does not count
            // as a new press.
            if (!s.mouseHeld) s.mouseDown = true;
            s.mouseHeld = true;
            return true;
        case Event::Kind::MouseUp:
            if (s.mouseDown) return false;
            s.mouse = e.pos;
            if (s.mouseHeld) s.mouseUp = true;
            s.mouseHeld = false;
            return true;
    }
    return true;
}

void Push(Event e) { S().queue.push_back(e); }

}  // namespace

int Input::touchCount() { return static_cast<int>(S().fingers.size()); }

Touch Input::GetTouch(int i) {
    const auto& fs = S().fingers;
    // An index out of range gives a default Touch, so a caller looping over an outdated count does
    // not read past the list.
    if (i < 0 || i >= static_cast<int>(fs.size())) return {};
    const Finger& f = fs[static_cast<size_t>(i)];
    return Touch{f.id, f.pos, f.pos - f.lastPos, f.phase};
}

Vec2 Input::mousePosition() { return S().mouse; }
// Only button 0 is tracked, since FeedMouseButton drops the others.
bool Input::GetMouseButton(int b) { return b == 0 && S().mouseHeld; }
bool Input::GetMouseButtonDown(int b) { return b == 0 && S().mouseDown; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && S().mouseUp; }

bool Input::IsPointerOverWidget(Vec2 p) { return S().overWidget ? S().overWidget(p) : false; }
void Input::SetOverWidgetQuery(OverWidgetQuery q) { S().overWidget = std::move(q); }

void Input::FeedFingerDown(int id, Vec2 p) { Push({Event::Kind::Down, id, p}); }
void Input::FeedFingerMove(int id, Vec2 p) { Push({Event::Kind::Move, id, p}); }
void Input::FeedFingerUp(int id, Vec2 p) { Push({Event::Kind::Up, id, p}); }
// The point is a filler: Apply does not read it for a cancel.
void Input::FeedFingerCancel(int id) { Push({Event::Kind::Cancel, id, Vec2(0)}); }
void Input::FeedMouseMove(Vec2 p) { Push({Event::Kind::MouseMove, 0, p}); }
void Input::FeedMouseButton(int button, bool down, Vec2 p) {
    if (button != 0) return;
    Push({down ? Event::Kind::MouseDown : Event::Kind::MouseUp, 0, p});
}

void Input::HandleSdlEvent(const SDL_Event& e, int windowW, int windowH, int drawableW, int drawableH) {
    // Drawable pixels per window unit, which differ on high-density screens. A window size of 0
    // falls back to 1 instead of dividing by zero.
    float sx = windowW > 0 ? static_cast<float>(drawableW) / windowW : 1.0f;
    float sy = windowH > 0 ? static_cast<float>(drawableH) / windowH : 1.0f;
    // Window coordinates grow downwards and the game's grow upwards, so y is flipped. With a 540 x
    // 960 window and a 1080 x 1920 drawable, (100, 200) becomes (200, 1520).
    auto fromWindow = [&](int x, int y) { return Vec2(x * sx, drawableH - y * sy); };
    // SDL gives touches as fractions of the window, so they scale by the drawable alone: (0.5,
    // 0.25) on 1080 x 1920 becomes (540, 1440).
    auto fromTouch = [&](float x, float y) { return Vec2(x * drawableW, drawableH - y * drawableH); };
    State& s = S();
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // SDL also reports touches as mouse events under this id. They arrive as finger events
            // too and would otherwise count twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (!s.mouseAsFinger)
                FeedMouseMove(fromWindow(e.motion.x, e.motion.y));
            else if (s.mouseFingerDown)
                FeedFingerMove(kMouseFinger, fromWindow(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Vec2 p = fromWindow(e.button.x, e.button.y);
            if (!s.mouseAsFinger) {
                FeedMouseButton(0, down, p);
            } else if (down != s.mouseFingerDown) {
                // Reached only when the state changes, so a release without a press before it
                // feeds nothing.
                s.mouseFingerDown = down;
                if (down)
                    FeedFingerDown(kMouseFinger, p);
                else
                    FeedFingerUp(kMouseFinger, p);
            }
            break;
        }
        case SDL_FINGERDOWN:
            FeedFingerDown(static_cast<int>(e.tfinger.fingerId), fromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            FeedFingerMove(static_cast<int>(e.tfinger.fingerId), fromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            FeedFingerUp(static_cast<int>(e.tfinger.fingerId), fromTouch(e.tfinger.x, e.tfinger.y));
            break;
        default: break;
    }
}

void Input::SetMouseAsFinger(bool on) {
    S().mouseAsFinger = on;
    S().mouseFingerDown = false;
}

void Input::BeginFrame() {
    State& s = S();
    // Ended and cancelled fingers stay in the list for the one frame that reports them and go
    // here. This has to precede the queue, where a new press with the same id would otherwise have
    // to wait.
    s.fingers.erase(std::remove_if(s.fingers.begin(), s.fingers.end(), [](const Finger& f) { return Finished(f.phase); }),
                    s.fingers.end());
    for (auto& f : s.fingers) {
        f.lastPos = f.pos;
        f.phase = TouchPhase::Stationary;
    }
    s.mouseDown = false;
    s.mouseUp = false;
    size_t done = 0;
    // Stops at the first event that must wait, which keeps the order of all later ones. The resets
    // above leave nothing for the first event to wait for, so a queue that is not empty shrinks
    // every frame. A tap queued as down and up shows Began in one frame, Ended in the next, and is
    // gone in the third.
    while (done < s.queue.size()) {
        const Event e = s.queue[done];  // a copy: the queue may grow while it is applied
        if (!Apply(e)) break;
        ++done;
    }
    s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(done));
}

void Input::Reset() {
    State& s = S();
    // The widget query and the mouse-as-finger mode are settings rather than input, so they are
    // carried over the assignment that clears everything else, waiting events included.
    OverWidgetQuery keep = std::move(s.overWidget);
    bool asFinger = s.mouseAsFinger;
    s = State{};
    s.overWidget = std::move(keep);
    s.mouseAsFinger = asFinger;
}

}  // namespace platform
