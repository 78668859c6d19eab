/*
 * Runs the boot step, once, on the scene's first frame. It stamps the login times in the
 * preference store, applies a level asked for at start, starts analytics and only then loads the
 * play scene. Both stamps take their instant from Now, which reads a replaceable clock, and their
 * text from LoginStamp; LocalText serves the log alone.
 */
#include "flow/Prepare.h"

#include <ctime>

#include "flow/GameManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/engine/Program.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"
#include "state/G.h"
#include "state/Scenes.h"

using namespace platform;
using std::chrono::system_clock;

AXE_COMPONENT(Prepare);

namespace {

Prepare::Clock& ClockRef() {
    static Prepare::Clock c;
    return c;
}

system_clock::time_point Now() { return ClockRef() ? ClockRef()() : system_clock::now(); }

// Seconds east of UTC at that instant, daylight saving included: 7200 where local time is UTC+2.
int64_t OffsetSeconds(system_clock::time_point t) {
    std::time_t s = system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&s, &local);
    return local.tm_gmtoff;
}

}  // namespace

void Prepare::SetClock(Clock clock) { ClockRef() = std::move(clock); }

// The offset is added and taken off again, so one instant gives the same stamp in every zone. The
// top bit makes the number negative: 1970-01-01 00:00 UTC is 621355968000000000 ticks and comes
// out as "-8602016068854775808".
std::string Prepare::LoginStamp(system_clock::time_point t, int64_t utcOffsetSeconds) {
    constexpr int64_t kTicksTo1970 = 621355968000000000LL;  // 100 ns ticks from 0001-01-01 to 1970-01-01
    constexpr int64_t kTicksCeiling = 0x4000000000000000LL;
    constexpr uint64_t kLocalMask = 0x8000000000000000ULL;
    int64_t utcTicks = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count() / 100 + kTicksTo1970;
    int64_t localTicks = utcTicks + utcOffsetSeconds * 10000000LL;
    int64_t ticks = localTicks - utcOffsetSeconds * 10000000LL;
    if (ticks < 0) ticks += kTicksCeiling;
    return std::to_string(static_cast<int64_t>(static_cast<uint64_t>(ticks) | kLocalMask));
}

std::string Prepare::LocalText(system_clock::time_point t) {
    std::time_t s = system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&s, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

void Prepare::FirstLoginMark() {
    // A key already there is left alone, so later starts keep the first time.
    if (Prefs::HasKey(G::FIRST_LOGIN_TIME)) return;
    auto t = Now();
    Prefs::SetString(G::FIRST_LOGIN_TIME, LoginStamp(t, OffsetSeconds(t)));
    log::Info("Saving first login time:", LocalText(t));
}

void Prepare::LoginMark() {
    auto t = Now();
    Prefs::SetString(G::LOGIN_TIME, LoginStamp(t, OffsetSeconds(t)));
    log::Info("Saving login time:", LocalText(t));
}

void Prepare::OnFirstFrame() {
    FirstLoginMark();
    LoginMark();
    // A level asked for on the command line is played in this run; the stored level keeps the
    // player's progress.
    if (auto level = CurrentAppOptions().level) GameManager::ChooseLevel(*level);
    // Comes before the scene load, so that the init event precedes whatever the play scene
    // reports.
    Analytics::Initialise();
    World::Current().LoadScene(Scenes::PLAY_SCENE);
}
