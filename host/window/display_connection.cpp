// Apart from the rest of the backend: SDL's window-system header brings in
// Xlib's, whose macros (None, Bool, Status ...) would reach our own names.
#include "host/window/detail/display_connection.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <poll.h>

namespace host::window::detail {

bool DisplayConnection::Attach(SDL_Window* window) {
    if (Attached()) return true;
    if (!watchable_ || !window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // A driver without the call has no connection to watch.
    if (!SDL_GetWindowWMInfo(window, &info)) {
        watchable_ = false;
        return false;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
        fd_ = ConnectionNumber(info.info.x11.display);
        return true;
    }
#endif
    watchable_ = false;
    return false;
}

bool DisplayConnection::InputWaiting() const {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) != 0;
}

void DisplayConnection::WaitInput(u32 ms) const {
    pollfd p{fd_, POLLIN, 0};
    poll(&p, 1, ms > 0x7FFFFFFFu ? -1 : int(ms));
}

}  // namespace host::window::detail
