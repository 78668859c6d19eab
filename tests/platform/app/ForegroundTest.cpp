#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/app/Lifecycle.h"

using namespace platform;

namespace {

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
SDL_Event App(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST(Foreground, WindowAndApplicationEventsSayWhetherTheGameIsInSight) {
    struct Case {
        const char* name;
        SDL_Event event;
        std::optional<bool> says;
    } cases[] = {
        {"minimised", Window(SDL_WINDOWEVENT_MINIMIZED), false}, {"hidden", Window(SDL_WINDOWEVENT_HIDDEN), false},
        {"restored", Window(SDL_WINDOWEVENT_RESTORED), true},    {"shown", Window(SDL_WINDOWEVENT_SHOWN), true},
        {"to the background", App(SDL_APP_WILLENTERBACKGROUND), false},
        {"in the background", App(SDL_APP_DIDENTERBACKGROUND), false},
        {"back in front", App(SDL_APP_DIDENTERFOREGROUND), true},
        {"focus lost: still in sight", Window(SDL_WINDOWEVENT_FOCUS_LOST), std::nullopt},
        {"moved", Window(SDL_WINDOWEVENT_MOVED), std::nullopt},
        {"a key", App(SDL_KEYDOWN), std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(lifecycle::ForegroundOf(c.event), c.says) << c.name;
}

TEST(Foreground, ListenersHearEachChangeOnce) {
    std::vector<bool> heard;
    int id = lifecycle::AddForegroundListener([&](bool on) { heard.push_back(on); });
    EXPECT_TRUE(lifecycle::InForeground());
    lifecycle::SetForeground(false);
    lifecycle::SetForeground(false);  // no change, no word
    EXPECT_FALSE(lifecycle::InForeground());
    lifecycle::SetForeground(true);
    lifecycle::RemoveForegroundListener(id);
    lifecycle::SetForeground(false);
    lifecycle::SetForeground(true);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

}  // namespace
