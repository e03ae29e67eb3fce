// Stands in for the display-mode list and changes. Modes are emulated: the
// monitor is never switched. A "changed" mode is remembered, and the game's
// full-screen window is a borderless desktop-sized window whose frames are
// scaled at present time. Headless: a table the test sets (host/window/headless.h).
#pragma once
#include "host/sys/types.h"

namespace host::window {

struct DisplayMode {
    u32 width = 0, height = 0, bitsPerPixel = 32, refreshRate = 60;
};

// The mode in force (the desktop's until a change). Real backend: the desktop
// as SDL saw it at the first call; all zero without a display.
DisplayMode CurrentDisplayMode();
// Modes in enumeration order; false past the end. Real backend: SDL's list in
// its order, without repeats, with the desktop mode added when SDL lacks it.
bool EnumDisplayMode(int index, DisplayMode* mode);
// flags: CDS_TEST, CDS_FULLSCREEN, CDS_RESET (or 0). Only width and height are
// requested: a listed mode (or the desktop) of that size is taken, else
// DISP_CHANGE_BADMODE. CDS_TEST only checks. A null mode goes back to the
// desktop. Returns a DISP_CHANGE_* code.
int ChangeDisplayMode(const DisplayMode* mode, u32 flags);
// Back to the desktop mode.
void RestoreDisplayMode();

}  // namespace host::window
