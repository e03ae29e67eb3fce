#include "host/window/detail/sdl_video.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "host/sys/platform_start.h"
#include "host/window/detail/display_loss.h"

namespace host::window {
namespace {
enum class VideoState { NotTried, Running, Failed };
VideoState g_video = VideoState::NotTried;

// SDL falls back to drivers that draw nowhere when there is no display; a
// game running unseen is no start. They count only when asked for by name.
bool ShowsAnything(const char* driver) {
    if (!driver) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && std::strcmp(asked, driver) == 0;
}

}  // namespace

bool StartVideo() {
    if (g_video == VideoState::NotTried) {
        std::lock_guard<std::mutex> lock(host::sys::PlatformStartLock());
        // Ctrl-C keeps ending the program; closing the window is the game's decision.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // The click that activates the window is a click, as the engine expects.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // A full-screen window stays up while a message box has the focus.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // Frames are drawn in software; the window surface shows them without the
        // GL stack SDL would otherwise load behind it (Mesa, LLVM, its threads).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        g_video = VideoState::Failed;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            const char* driver = SDL_GetCurrentVideoDriver();
            if (!ShowsAnything(driver)) {
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
            } else {
                if (driver && std::strcmp(driver, "x11") == 0) WatchX11Connection();
                // Text input is the edit boxes' business; off by default.
                SDL_StopTextInput();
                g_video = VideoState::Running;
            }
        }
    }
    return g_video == VideoState::Running;
}

bool VideoRunning() { return g_video == VideoState::Running; }

}  // namespace host::window
