// The display server connection behind SDL's video, watched without pumping
// SDL, where SDL has one we can watch (X11). Internal to host/window.
#pragma once

#include "host/sys/types.h"

struct SDL_Window;

namespace host::window::detail {

class DisplayConnection {
public:
    // Looks the connection up through one of SDL's windows. False while it is
    // not known; Watchable() tells whether it ever can be.
    bool Attach(SDL_Window* window);
    bool Attached() const { return fd_ >= 0; }
    bool Watchable() const { return watchable_; }
    // Input waits on the connection's socket (or the connection failed,
    // which SDL must see). What SDL read from it already, it read inside one
    // of our calls into SDL, and a pump follows each of those.
    bool InputWaiting() const;
    // Waits up to ms for input on the connection (or its failure).
    void WaitInput(u32 ms) const;

private:
    int fd_ = -1;
    bool watchable_ = true;
};

}  // namespace host::window::detail
