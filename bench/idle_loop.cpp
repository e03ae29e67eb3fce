// CPU use of the idle main loop: the real game object and loop on the headless
// host, but with the real clock, so every pass truly sleeps and the 30-per-second
// frame tick comes in real time. Nothing happens for five seconds, then a quit.
// Goal: under 1 % of one core.
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "game/program_entry.h"
#include "host/sys/backend.h"
#include "host/sys/clock.h"
#include "host/sys/headless.h"
#include "host/window/headless.h"
#include "host/window/window.h"
#include "tests/support/game_folder.h"
#include "tests/support/script_files.h"

namespace {

constexpr int kRunSeconds = 5;
constexpr double kGoalPercent = 1.0;

double Seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
    host::UseHeadless();
    host::sys::headless::UseClock(host::Backend::Real);
    testsupport::GameFolder folder;
    folder.AddFile("script/_system.txt", testsupport::SystemText("Idle", "Bench"));
    if (!testsupport::AddIdleStartScript(folder)) {
        std::fprintf(stderr, "could not write the start script\n");
        return 1;
    }

    // Megabytes of sprites: too large for the stack.
    auto game = std::make_unique<GameSystem>();
    // The main thread's own CPU time, sampled by a second thread once start-up is
    // over and again five seconds later, so only the idle loop counts.
    const pthread_t mainThread = pthread_self();
    clockid_t mainClock;
    pthread_getcpuclockid(mainThread, &mainClock);
    double wall = 0, cpu = 0;
    int frames = 0;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(mainClock);
        const int presents0 = host::window::headless::PresentCount();
        std::this_thread::sleep_for(std::chrono::seconds(kRunSeconds));
        wall = Seconds(CLOCK_MONOTONIC) - wall0;
        cpu = Seconds(mainClock) - cpu0;
        frames = host::window::headless::PresentCount() - presents0;
        host::window::PostQuitMessage(0);
    });
    RunGame(*game);
    stopper.join();

    const double percent = wall > 0 ? 100.0 * cpu / wall : 0.0;
    std::printf("idle main loop: %.3f %% of one core over %.2f s (%d frames presented; goal < %.1f %%): %s\n", percent,
                wall, frames, kGoalPercent, percent < kGoalPercent ? "ok" : "OVER");
    return 0;
}
