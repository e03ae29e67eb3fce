#include "host/window/detail/display_loss.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace host::window {
namespace {

// Xlib's types, without its headers: SDL loads the library itself.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

void WriteLine() {
    std::string line = program_invocation_short_name;
    line += ": the display connection was lost; ending\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= size_t(n);
    }
}

int EndAtIoError(void*) {
    WriteLine();
    // No destructors and no atexit handlers: they would reach for the display again.
    _exit(kDisplayLostStatus);
}

}  // namespace

void WatchX11Connection() {
    // Already loaded by SDL's X11 driver; never unloaded while the handler is set.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
    if (set) set(&EndAtIoError);
}

void ReportDisplayLost() { WriteLine(); }

}  // namespace host::window
