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

// The mode in force (the desktop's until a change).
DisplayMode CurrentDisplayMode();
// Modes in enumeration order; false past the end.
bool EnumDisplayMode(int index, DisplayMode* mode);
// flags: CDS_TEST, CDS_FULLSCREEN, CDS_RESET (or 0). Only width and height are
// requested. Returns a DISP_CHANGE_* code.
int ChangeDisplayMode(const DisplayMode* mode, u32 flags);
// Back to the desktop mode.
void RestoreDisplayMode();

namespace headless {
// The desktop mode and the enumerated list (default: 800x600, 1024x768, 1280x720,
// 1280x800, 1280x1024, 1920x1080 at 32 bits 60 Hz; desktop 1920x1080).
void SetDisplayModes(const DisplayMode& desktop, const DisplayMode* modes, int count);
// Makes the next ChangeDisplayMode calls answer this code (DISP_CHANGE_SUCCESSFUL: normal).
void FailDisplayChange(int code);
int DisplayChangeCount();
}  // namespace headless

}  // namespace host::window
