#include "host/window/detail/sdl_video.h"

#include <SDL2/SDL.h>

namespace host::window {
namespace {
enum class VideoState { NotTried, Running, Failed };
VideoState g_video = VideoState::NotTried;
}  // namespace

bool StartVideo() {
    if (g_video == VideoState::NotTried) {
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
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            // Text input is the edit boxes' business; off by default.
            SDL_StopTextInput();
            g_video = VideoState::Running;
        } else {
            g_video = VideoState::Failed;
        }
    }
    return g_video == VideoState::Running;
}

bool VideoRunning() { return g_video == VideoState::Running; }

}  // namespace host::window
