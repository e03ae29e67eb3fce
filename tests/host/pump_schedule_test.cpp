#include "host/window/detail/pump_schedule.h"

#include <gtest/gtest.h>

using host::window::detail::PumpSchedule;

namespace {

constexpr u32 kNever = 0;

// Three seconds of polls 10 ms apart from `start`: input waits at one poll,
// a pump at another reports activity (input or events), our code calls SDL
// before a third.
struct Stretch {
    const char* what;
    u32 start;
    u32 waitingAt, activeAt, touchedAt;
    int pumps;
};

int Pumps(const Stretch& s) {
    PumpSchedule schedule;
    int pumps = 0;
    for (u32 i = 0; i < 300; ++i) {
        const u32 now = s.start + i * 10;
        if (s.touchedAt != kNever && now == s.touchedAt) schedule.Touched();
        if (!schedule.Due(now, s.waitingAt != kNever && now == s.waitingAt)) continue;
        ++pumps;
        schedule.Pumped(now, s.activeAt != kNever && now == s.activeAt);
    }
    return pumps;
}

TEST(PumpScheduleTest, PumpsWhenSomethingCanHaveComeAndOnceASecondElse) {
    const Stretch stretches[] = {
        // The first poll pumps: nothing is known yet.
        {"quiet", 10000, kNever, kNever, kNever, 3},
        {"input waiting at one poll", 10000, 10500, kNever, kNever, 4},
        {"a call into SDL", 10000, kNever, kNever, 10210, 4},
        // Every poll for half a second after input, then once a second.
        {"input found", 10000, kNever, 10000, kNever, 52},
        {"the clock wrapping", 0xFFFFFC18u, kNever, kNever, kNever, 3},
        {"input as the clock wraps", 0xFFFFFC18u, 0xFFFFFF9Cu, 0xFFFFFF9Cu, kNever, 52},
    };
    for (const Stretch& s : stretches) EXPECT_EQ(Pumps(s), s.pumps) << s.what;
}

}  // namespace
