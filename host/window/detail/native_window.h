// What the other parts of the window module need of a window's native side.
#pragma once
#include "host/window/window.h"

struct SDL_Window;

namespace host::window {

// The SDL window behind a handle; null for headless and child windows, and
// until the window is first shown.
SDL_Window* NativeWindowOf(WindowHandle w);

}  // namespace host::window
