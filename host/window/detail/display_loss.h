// What the real backend does when the display goes away: the program ends
// with a line on stderr and a non-zero status, instead of waiting on a
// connection that is gone. Internal to host/window.
#pragma once

namespace host::window {

// The status a program ends with when its display went away.
constexpr int kDisplayLostStatus = 1;

// SDL's X11 driver reports no event when the X server goes: Xlib calls its
// I/O error handler instead, whose default exits through the program's static
// destructors, and those talk to the dead connection again. This handler
// writes the line and ends the process at once. Call once X11 video runs.
void WatchX11Connection();

// The line on stderr, for a display that reported its own end (SDL_QUIT).
void ReportDisplayLost();

}  // namespace host::window
