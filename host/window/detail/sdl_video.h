// Starts SDL's video once for the real backend of the window module.
#pragma once

namespace host::window {

// True when SDL video runs (started now or before). A failed start is
// remembered, so that a machine without a display is asked only once.
bool StartVideo();
// True when a start succeeded earlier; never starts it.
bool VideoRunning();

}  // namespace host::window
