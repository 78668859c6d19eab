/*
 * Runs the reward's coin flight as one routine: it spawns the coins around the start, moves them
 * along a curve each frame, then pulses the counter, calls the landing callback and destroys them.
 * The target is read once at the start, so a money icon that moves later is not followed.
 */
#include "flow/CoinFlight.h"

#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "state/G.h"
#include "ui/FlyCoin.h"
#include "ui/Haptics.h"
#include "ui/PlayUI.h"

using namespace platform;

Routine CoinFlight::Fly(std::shared_ptr<Template> coin, Ref<PlayUI> hud, int count, Vec3 startPos,
                        std::function<void()> landed) {
    float timer = 0;
    const float duration = G::FLY_COINS_DURATION;
    Vec3 target = hud ? hud->CollectMoneyPosition() : startPos;
    std::vector<Ref<FlyCoin>> coins;
    // The screen's interface canvas: the level's labels are canvases too, in the world.
    ui::Canvas* screen = ui::Canvas::ScreenCanvas();
    SceneObject* canvas = screen ? &screen->object() : nullptr;
    // Without a template or with a count of zero no coin appears, yet the routine still waits out
    // the flight and calls the callback, so the reward does not depend on the coins.
    for (int i = 0; i < count && coin; ++i) {
        SceneObject* o = coin->Instantiate(canvas);
        if (!o) break;
        FlyCoin* c = o->GetComponent<FlyCoin>();
        if (!c) c = o->AddComponent<FlyCoin>();
        float rx = Random::Global().Range(-c->range, c->range);
        float ry = Random::Global().Range(-c->range, c->range);
        c->startPos = startPos + Vec3(rx, ry, 0);
        coins.emplace_back(c);
    }
    // Coins fly over the held level behind the result screen: they count real time.
    while (timer < duration) {
        timer += Time::unscaledDelta();
        co_await EndOfFrame();
        for (auto& c : coins)
            if (c) c->object().SetPosition(math::SlerpPoints(c->startPos, target, timer / duration));
    }
    if (hud) hud->BlowCoinText();
    co_await RealSeconds(0.1f);
    if (landed) landed();
    for (auto& c : coins) {
        Haptics::Feedback(0.5f);
        if (c) Destroy(&c->object());
    }
}
