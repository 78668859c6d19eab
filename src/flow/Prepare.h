// The boot scene's behaviour: stamps the login times, starts the analytics kit and opens the play scene.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/scene/Behaviour.h"

class Prepare : public platform::Behaviour {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    void OnFirstFrame() override;

    // The stamp stored for an instant: the decimal text of a signed 64-bit integer whose top two bits
    // are 10 (local time) and whose low 62 bits are the UTC instant in 100 ns ticks since
    // 0001-01-01 (local ticks minus the UTC offset, wrapped by 2^62 when negative).
    static std::string LoginStamp(std::chrono::system_clock::time_point t, int64_t utcOffsetSeconds);
    // Local date and time for the log, "2026-12-23 10:06:08".
    static std::string LocalText(std::chrono::system_clock::time_point t);
    // The clock the stamps read (nullptr: the system clock).
    static void SetClock(Clock clock);

private:
    void FirstLoginMark();
    void LoginMark();
};
