// Tells the main loop how many frame ticks have passed, from the
// high-resolution counter when there is one, else the millisecond clock.
#pragma once
#include "host/sys/types.h"

class FrameTimer {
public:
    FrameTimer();
    virtual ~FrameTimer();
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    void Init();
    // 1, or 0 when the counter cannot be read (the rate is set all the same).
    int Start(int ticksPerSecond);
    // Ticks since the previous call; several when the call came late.
    u32 Tick();
    // Milliseconds until Tick would next count one, rounded up; 0 when one is
    // already waiting or the counter cannot be read.
    u32 MsUntilNextTick() const;
    void Shutdown();

    u32 CounterMode() const { return counterMode_; }
    u64 Frequency() const { return frequency_; }
    i32 Rate() const { return rate_; }

private:
    u32 counterMode_ = 0;
    u64 frequency_ = 0;
    u64 startCount_ = 0;
    i32 rate_ = 60;
    u32 lastTickTotal_ = 0;
    bool periodBegun_ = false;
};
