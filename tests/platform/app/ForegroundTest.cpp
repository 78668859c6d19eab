/*
 * Feeds hand-made SDL events to a Sight and checks whether the game counts as being in front, then
 * checks the process-wide foreground state and its listeners. The rows show that a visible window
 * and the focus are separate conditions and both must hold: regaining one does not make up for the
 * other. The listener test shares global state with the rest of the program, so it begins and ends
 * in the foreground.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/engine/Lifecycle.h"

using namespace platform;

namespace {

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
// Carries nothing but its type; the rest of the event is zero, even in the key row.
SDL_Event App(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// Each row plays its events from a window in front; the game is in front after them or not.
TEST(Foreground, WindowAndApplicationEventsSayWhetherTheGameIsInSight) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        bool inFront;
    } cases[] = {
        {"minimised", {Window(SDL_WINDOWEVENT_MINIMIZED)}, false},
        {"hidden", {Window(SDL_WINDOWEVENT_HIDDEN)}, false},
        {"minimised, restored", {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED)}, true},
        {"hidden, shown", {Window(SDL_WINDOWEVENT_HIDDEN), Window(SDL_WINDOWEVENT_SHOWN)}, true},
        {"focus lost", {Window(SDL_WINDOWEVENT_FOCUS_LOST)}, false},
        {"focus lost and back", {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_GAINED)}, true},
        {"focus lost, minimised, restored without the focus",
         {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED)},
         false},
        {"minimised, the focus back before the window",
         {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_FOCUS_GAINED)},
         false},
        {"to the background", {App(SDL_APP_WILLENTERBACKGROUND)}, false},
        {"in the background", {App(SDL_APP_DIDENTERBACKGROUND)}, false},
        {"back in front", {App(SDL_APP_DIDENTERBACKGROUND), App(SDL_APP_DIDENTERFOREGROUND)}, true},
        {"moved", {Window(SDL_WINDOWEVENT_MOVED)}, true},
        {"a key", {App(SDL_KEYDOWN)}, true},
    };
    for (auto& c : cases) {
        lifecycle::Sight sight;
        bool inFront = true;
        // Only the answer after the last event is kept, so the states in between go unchecked.
        // InFront must then agree with what Take returned.
        for (auto& e : c.events) inFront = sight.Take(e);
        EXPECT_EQ(inFront, c.inFront) << c.name;
        EXPECT_EQ(sight.InFront(), c.inFront) << c.name;
    }
}

TEST(Foreground, ListenersHearEachChangeOnce) {
    std::vector<bool> heard;
    // The lambda holds a reference to the local vector, so it has to be removed before the test
    // returns.
    int id = lifecycle::AddForegroundListener([&](bool on) { heard.push_back(on); });
    EXPECT_TRUE(lifecycle::InForeground());
    lifecycle::SetForeground(false);
    lifecycle::SetForeground(false);  // no change, no word
    EXPECT_FALSE(lifecycle::InForeground());
    lifecycle::SetForeground(true);
    lifecycle::RemoveForegroundListener(id);
    // These two calls come after the removal and must leave no trace in the vector. The second
    // also puts the shared state back in the foreground.
    lifecycle::SetForeground(false);
    lifecycle::SetForeground(true);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

}  // namespace
