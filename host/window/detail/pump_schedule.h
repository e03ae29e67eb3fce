// When a message poll of the real backend pumps SDL. Internal to host/window.
//
// A pump reads the display connection several times and walks SDL's event
// machinery, and an idle loop polls a hundred times a second. So a poll
// pumps only when input waits on the connection; after a call of ours into
// SDL, which may have read events into the queues behind it; while input
// comes and for a while after (SDL settles a focus change later, in a pump);
// and once a second regardless (SDL keeps the screen saver off from its pump).
#pragma once
#include "host/sys/types.h"

namespace host::window::detail {

class PumpSchedule {
public:
    static constexpr u32 kSettleMs = 500;
    static constexpr u32 kQuietPumpMs = 1000;

    // Times are the backend's milliseconds; differences wrap harmlessly.
    bool Due(u32 nowMs, bool inputWaiting) const {
        return inputWaiting || touched_ || nowMs - lastPumpMs_ >= kQuietPumpMs || Settling(nowMs);
    }
    // Input came lately: every pass pumps.
    bool Settling(u32 nowMs) const { return settling_ && nowMs - lastActiveMs_ < kSettleMs; }
    // Our code called into SDL.
    void Touched() { touched_ = true; }
    // A pump ran; active when input waited for it or it found events.
    void Pumped(u32 nowMs, bool active) {
        touched_ = false;
        lastPumpMs_ = nowMs;
        if (active) {
            settling_ = true;
            lastActiveMs_ = nowMs;
        } else if (nowMs - lastActiveMs_ >= kSettleMs) {
            settling_ = false;
        }
    }

private:
    bool touched_ = true, settling_ = false;
    u32 lastPumpMs_ = 0, lastActiveMs_ = 0;
};

}  // namespace host::window::detail
