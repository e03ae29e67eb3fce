// Stands in for the display-mode list and changes. Modes are emulated: the
// monitor is never switched. A "changed" mode is remembered, and the game's
// full-screen window is a borderless desktop-sized window whose frames are
// scaled at present time.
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

namespace headless {
// The desktop mode and the enumerated list (default: 800x600, 1024x768, 1280x720,
// 1280x800, 1280x1024, 1920x1080 at 32 bits 60 Hz; desktop 1920x1080).
void SetDisplayModes(const DisplayMode& desktop, const DisplayMode* modes, int count);
// Makes the next ChangeDisplayMode calls answer this code (DISP_CHANGE_SUCCESSFUL: normal),
// CDS_TEST calls included, until it is set back.
void FailDisplayChange(int code);
// ChangeDisplayMode calls that changed the mode in force (not CDS_TEST, not failed).
int DisplayChangeCount();
}  // namespace headless

}  // namespace host::window
