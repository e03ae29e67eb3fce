// The SDL2 backend of the window module: a native window behind each top-level
// window, SDL events turned into messages, frames scaled onto the window, the
// desktop's display modes; message boxes are drawn by us (box_loop.cpp).
#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "host/sys/clock.h"
#include "host/sys/debug.h"
#include "host/sys/sjis.h"
#include "host/window/detail/backend.h"
#include "host/window/detail/box_loop.h"
#include "host/window/detail/display_connection.h"
#include "host/window/detail/display_loss.h"
#include "host/window/detail/frame_scale.h"
#include "host/window/detail/input_state.h"
#include "host/window/detail/key_map.h"
#include "host/window/detail/native_window.h"
#include "host/window/detail/pump_schedule.h"
#include "host/window/detail/sdl_video.h"
#include "host/window/detail/window_model.h"

namespace host::window {
namespace detail {

// What was last applied to the SDL window, so that a change is made only once
// and a minimise followed at once by a restore never reaches the screen.
struct NativeState {
    bool valid = false;
    bool visible = false, minimized = false, bordered = true, covers = false;
    int x = 0, y = 0, width = 0, height = 0;
};

struct NativeWindow {
    SDL_Window* sdl = nullptr;
    u32 sdlId = 0;
    bool failed = false;  // making it failed, and that was told
    bool everShown = false;
    // Shown for the first time and not painted yet: the events the show
    // brought wait until it has been (PumpEvents).
    bool firstPaintDue = false;
    // The window surface shows the kept frame (and holds it, when it is of
    // the frame's size). SDL makes a new surface after every resize, even to
    // the same size and perhaps at the same address, so the surface we filled
    // also carries this window in its userdata.
    bool surfaceFilled = false;
    bool onScreen = false;     // the window shows the filled surface
    std::vector<u32> staging;  // for window surfaces of another pixel layout
    NativeState applied;
};

namespace {

// Every operation of the table but the pump (and the box, which talks to
// the display on a connection of its own) calls into SDL and tells the
// schedule so.
PumpSchedule g_pump;
DisplayConnection g_connection;
constexpr u32 kSettlingWaitMs = 10;
// The status of a game that could not make its window.
constexpr int kNoWindowStatus = 1;

// The schedule's clock: the monotonic one the host clock reads too, at a
// fraction of what SDL's costs.
u32 NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return u32(u64(ts.tv_sec) * 1000u + u64(ts.tv_nsec) / 1000000u);
}

// ---- windows ------------------------------------------------------------------

WindowData* FindNative(u32 sdlId) {
    for (auto& w : Model().windows)
        if (w->native && w->native->sdl && w->native->sdlId == sdlId) return w.get();
    return nullptr;
}

// SDL lets go of a window surface after a resize, at the next call for the
// surface, and tells the resize as the old one stops being valid: a frame it
// holds is taken out then, before anything can ask for the new one.
int SDLCALL HandFrameBack(void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        if (WindowData* w = FindNative(e->window.windowID)) TakeFrameBack(w);
    return 1;
}

bool CoversDisplay(const WindowData& w) {
    if (!IsTopLevel(w) || IsFramed(w.style)) return false;
    DisplayMode mode = CurrentDisplayMode();
    if (mode.width == 0 || mode.height == 0) return false;
    return w.x <= 0 && w.y <= 0 && i64(w.x) + w.outerWidth >= i64(mode.width) &&
           i64(w.y) + w.outerHeight >= i64(mode.height);
}

// What the SDL window should be for the emulated one.
NativeState WantedState(const WindowData& w) {
    NativeState want;
    want.valid = true;
    want.visible = w.visible;
    want.minimized = w.minimized;
    want.bordered = IsFramed(w.style);
    want.covers = CoversDisplay(w);
    int l, t, r, b;
    FrameInsets(w.style, &l, &t, &r, &b);
    ClientSizeOf(w, &want.width, &want.height);
    want.width = std::max(1, want.width);
    want.height = std::max(1, want.height);
    want.x = w.x + l;
    want.y = w.y + t;
    return want;
}

bool OpenNative(WindowData* w) {
    if (!StartVideo()) return false;
    g_pump.Touched();
    // Once, even after video started again (which drops the watches).
    SDL_DelEventWatch(&HandFrameBack, nullptr);
    SDL_AddEventWatch(&HandFrameBack, nullptr);
    // The cursor may have been hidden before video started.
    SDL_ShowCursor(Model().cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    // The SDL window itself is made when the window is first shown (MakeSdlWindow).
    w->native = new NativeWindow;
    return true;
}

// Made at the first show, where and as large as the window is by then: a
// game places its window between making and showing it, and SDL waits on the
// display for every move and resize of a window it has.
bool MakeSdlWindow(WindowData* w) {
    NativeWindow* n = w->native;
    if (n->sdl) return true;
    NativeState made = WantedState(*w);
    made.visible = made.minimized = made.covers = false;
    const u32 flags = SDL_WINDOW_HIDDEN | (made.bordered ? 0 : SDL_WINDOW_BORDERLESS);
    std::string title = sys::SjisToUtf8(w->title.c_str());
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), made.x, made.y, made.width, made.height, flags);
    if (!sdl) {
        if (!n->failed) {
            // Without its window the game has nothing to show: it ends as a start without one does.
            n->failed = true;
            char line[512];
            std::snprintf(line, sizeof line, "%s: the window could not be made: %s\n", program_invocation_short_name,
                          SDL_GetError());
            sys::DebugOutput(line);
            PostQuitMessage(kNoWindowStatus);
        }
        return false;
    }
    n->sdl = sdl;
    n->sdlId = SDL_GetWindowID(sdl);
    n->applied = made;
    return true;
}

void CloseNative(WindowData* w) {
    NativeWindow* n = w->native;
    if (!n) return;
    g_pump.Touched();
    TakeFrameBack(w);
    if (n->sdl) SDL_DestroyWindow(n->sdl);
    delete n;
    w->native = nullptr;
}

// Brings the SDL window in line with the emulated one. A borderless window that
// covers the emulated display is shown desktop-sized; frames are scaled onto it.
void SyncNative(WindowData* w) {
    NativeWindow* n = w->native;
    if (!n) return;
    g_pump.Touched();
    const NativeState want = WantedState(*w);
    if (!n->sdl && (!want.visible || !MakeSdlWindow(w))) return;
    NativeState& had = n->applied;
    if (!had.valid || want.covers != had.covers)
        SDL_SetWindowFullscreen(n->sdl, want.covers ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!want.covers) {
        if (!had.valid || had.covers || want.bordered != had.bordered)
            SDL_SetWindowBordered(n->sdl, want.bordered ? SDL_TRUE : SDL_FALSE);
        if (!had.valid || had.covers || want.width != had.width || want.height != had.height)
            SDL_SetWindowSize(n->sdl, want.width, want.height);
        if (!had.valid || had.covers || want.x != had.x || want.y != had.y)
            SDL_SetWindowPosition(n->sdl, want.x, want.y);
    }
    bool wasShown = had.valid && had.visible;
    if (want.visible) {
        if (!wasShown) {
            SDL_ShowWindow(n->sdl);
            // SDL returns once the window is on the screen: it can take its
            // frame now, without waiting for the expose.
            if (!n->everShown && !want.minimized) {
                w->needsPaint = true;
                n->firstPaintDue = true;
            }
            n->everShown = true;
        }
        if (want.minimized && !(wasShown && had.minimized))
            SDL_MinimizeWindow(n->sdl);
        else if (!want.minimized && wasShown && had.minimized)
            SDL_RestoreWindow(n->sdl);
    } else if (!had.valid || had.visible) {
        SDL_HideWindow(n->sdl);
    }
    if (!want.visible || want.minimized) n->onScreen = false;
    had = want;
}

// A launcher or benchmark that passes ORVANTO_FIRST_FRAME_FD learns when the
// player first saw a frame.
void ReportFirstFrame() {
    if (Model().firstFrameShown) return;
    Model().firstFrameShown = true;
    const char* env = std::getenv("ORVANTO_FIRST_FRAME_FD");
    if (!env || !*env) return;
    char* end = nullptr;
    long fd = std::strtol(env, &end, 10);
    if (*end || fd < 0 || fd > 1 << 20) return;
    static const char kLine[] = "first frame\n";
    while (write(int(fd), kLine, sizeof kLine - 1) < 0 && errno == EINTR) {}
}

// A window surface of the frame's size in the frame's own layout keeps the
// frame as it is; the window then needs no copy of its own.
u32* FrameStore(WindowData* w, int width, int height, int* pitchPixels) {
    NativeWindow* n = w->native;
    if (!n) return nullptr;
    g_pump.Touched();
    // A size about to change hands the frame back first.
    SyncNative(w);
    if (!n->sdl) return nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(n->sdl);
    if (!surface || surface->w != width || surface->h != height || surface->format->format != SDL_PIXELFORMAT_RGB888 ||
        SDL_MUSTLOCK(surface) || surface->pitch % 4 != 0)
        return nullptr;
    *pitchPixels = surface->pitch / 4;
    return static_cast<u32*>(surface->pixels);
}

// Shows the kept frame through the window surface: scaled again only when the
// frame or the surface changed (only the part that changed, where that is
// all), pushed to the screen only when it is not there.
void DrawFrame(WindowData* w) {
    NativeWindow* n = w->native;
    if (!HasFrame(*w)) return;
    g_pump.Touched();
    FramePart part{w->partLeft, w->partTop, w->partRight - w->partLeft, w->partBottom - w->partTop};
    w->partLeft = w->partTop = w->partRight = w->partBottom = 0;
    if (w->frameNew) {
        n->surfaceFilled = false;
        w->frameNew = false;
    }
    SyncNative(w);
    if (!n->sdl) return;
    SDL_Surface* surface = SDL_GetWindowSurface(n->sdl);
    if (!surface || surface->w <= 0 || surface->h <= 0) return;
    // A held frame was written into this very surface by the present.
    const bool inSurface = w->held != nullptr;
    if (inSurface && w->held != surface->pixels) {
        // Gone without being handed back: the next present brings a frame.
        w->held = nullptr;
        return;
    }
    if (!n->surfaceFilled || surface->userdata != n) {
        n->onScreen = false;
        if (!inSurface && !FillSurface(w->frame.data(), w->frameWidth, w->frameHeight, surface, &n->staging)) return;
        surface->userdata = n;
        n->surfaceFilled = true;
    } else if (part.width > 0 && part.height > 0) {
        const FramePart reached = ScaledPart(w->frameWidth, w->frameHeight, surface->w, surface->h, part);
        if (!inSurface &&
            !FillSurfacePart(w->frame.data(), w->frameWidth, w->frameHeight, surface, reached, &n->staging)) {
            n->surfaceFilled = false;
            return;
        }
        if (n->onScreen && w->visible && !w->minimized) {
            const SDL_Rect r{reached.x, reached.y, reached.width, reached.height};
            if (SDL_UpdateWindowSurfaceRects(n->sdl, &r, 1) != 0) n->onScreen = false;
            return;
        }
        n->onScreen = false;
    }
    if (n->onScreen || !w->visible || w->minimized) return;
    if (SDL_UpdateWindowSurface(n->sdl) != 0) return;
    n->onScreen = true;
    ReportFirstFrame();
}

// Window points to client pixels of the emulated size (they differ while the
// window is shown desktop-sized for a smaller emulated mode).
void NativeToClient(const WindowData& w, int x, int y, int* cx, int* cy) {
    int cw, ch, ww = 0, wh = 0;
    ClientSizeOf(w, &cw, &ch);
    SDL_GetWindowSize(w.native->sdl, &ww, &wh);
    *cx = (ww > 0 && ww != cw) ? int(std::floor(double(x) * cw / ww)) : x;
    *cy = (wh > 0 && wh != ch) ? int(std::floor(double(y) * ch / wh)) : y;
}

WindowData* EventWindow(u32 sdlId) {
    if (WindowData* w = FindNative(sdlId)) return w;
    return InputTarget();
}

void TranslateKey(const SDL_KeyboardEvent& e) {
    u32 side = 0;
    u32 vk = VirtualKeyFromSdl(e.keysym.sym, &side);
    if (!vk) return;
    bool down = e.type == SDL_KEYDOWN;
    bool wasDown = KeyIsDown(vk);
    if (side)
        SetSidedKey(side, down);
    else
        SetKeyBit(vk, down);
    // Count 1; bit 30 the previous state, bit 31 set for a release.
    iptr_t lparam = 1;
    if (down ? (e.repeat || wasDown) : true) lparam |= iptr_t(1) << 30;
    if (!down) lparam |= iptr_t(1u) << 31;
    EnqueueInput(EventWindow(e.windowID), down ? WM_KEYDOWN : WM_KEYUP, vk, lparam);
}

void TranslateButton(const SDL_MouseButtonEvent& e) {
    u32 message;
    switch (e.button) {
        case SDL_BUTTON_LEFT: message = WM_LBUTTONDOWN; break;
        case SDL_BUTTON_RIGHT: message = WM_RBUTTONDOWN; break;
        case SDL_BUTTON_MIDDLE: message = WM_MBUTTONDOWN; break;
        default: return;
    }
    if (e.type == SDL_MOUSEBUTTONUP) ++message;  // each UP follows its DOWN
    WindowData* w = EventWindow(e.windowID);
    int x = e.x, y = e.y;
    if (w && w->native && w->native->sdl) NativeToClient(*w, e.x, e.y, &x, &y);
    iptr_t lparam = PackPoint(x, y);
    ApplyInputState(message, 0, lparam);
    EnqueueInput(w, message, MouseKeyBits(), lparam);
}

void TranslateEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            // Signals and the last window's close do not send it (sdl_video.cpp): the
            // display itself has gone, as a Wayland compositor that quit.
            ReportDisplayLost();
            PostQuitMessage(kDisplayLostStatus);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: TranslateKey(e.key); break;
        case SDL_MOUSEMOTION: {
            WindowData* w = EventWindow(e.motion.windowID);
            int x = e.motion.x, y = e.motion.y;
            if (w && w->native && w->native->sdl) NativeToClient(*w, e.motion.x, e.motion.y, &x, &y);
            iptr_t lparam = PackPoint(x, y);
            ApplyInputState(WM_MOUSEMOVE, 0, lparam);
            EnqueueInput(w, WM_MOUSEMOVE, MouseKeyBits(), lparam);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: TranslateButton(e.button); break;
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches == 0) break;
            long delta = long(notches) * WHEEL_DELTA;
            uptr_t wparam = (uptr_t(u16(ClampToI16(delta))) << 16) | MouseKeyBits();
            int x, y;
            MousePosition(&x, &y);
            EnqueueInput(EventWindow(e.wheel.windowID), WM_MOUSEWHEEL, wparam, PackPoint(x, y));
            break;
        }
        case SDL_WINDOWEVENT: {
            WindowData* w = FindNative(e.window.windowID);
            if (!w) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: EnqueueInput(w, WM_ACTIVATE, WA_ACTIVE, 0); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (Model().capture == HandleOf(w)) ReleaseCapture();
                    EnqueueInput(w, WM_ACTIVATE, WA_INACTIVE, 0);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    DrawFrame(w);  // presents made while it was hidden
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // The screen is mended from the kept frame here, whether or not the
                    // paint that follows presents anything.
                    w->native->onScreen = false;
                    DrawFrame(w);
                    w->needsPaint = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The old window surface is gone; the next draw takes the new one.
                    w->native->surfaceFilled = false;
                    DrawFrame(w);
                    break;
                case SDL_WINDOWEVENT_CLOSE: EnqueueInput(w, WM_CLOSE, 0, 0); break;
                case SDL_WINDOWEVENT_MOVED:
                    if (!w->native->applied.covers) {
                        int l, t, r, b;
                        FrameInsets(w->style, &l, &t, &r, &b);
                        w->x = e.window.data1 - l;
                        w->y = e.window.data2 - t;
                        w->native->applied.x = e.window.data1;
                        w->native->applied.y = e.window.data2;
                    }
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    w->minimized = w->native->applied.minimized = true;
                    w->native->onScreen = false;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    w->minimized = w->native->applied.minimized = false;
                    DrawFrame(w);
                    break;
                default: break;
            }
            break;
        }
        default: break;
    }
}

void PumpEvents() {
    if (!VideoRunning()) return;
    // A window's first frame comes before the events of its showing are read:
    // SDL answers its focus and keyboard events with a dozen round trips to
    // the display, and the paint would come only after them.
    for (auto& w : Model().windows) {
        NativeWindow* n = w->native;
        if (!n || !n->firstPaintDue) continue;
        if (w->needsPaint && w->visible && !w->minimized) return;
        n->firstPaintDue = false;
    }
    if (!g_connection.Attached() && g_connection.Watchable()) {
        for (auto& w : Model().windows)
            if (w->native && w->native->sdl && g_connection.Attach(w->native->sdl)) break;
    }
    const u32 now = NowMs();
    // Input that SDL turns into no event at once (a focus change it settles
    // later) keeps the pumps coming as much as events do.
    bool active = false;
    if (g_connection.Attached()) {
        active = g_connection.InputWaiting();
        if (!g_pump.Due(now, active)) return;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        active = true;
        TranslateEvent(e);
    }
    g_pump.Pumped(now, active);
}

// A child window has no screen of its own: its presents are only recorded.
void Present(WindowData* w) {
    if (w->native)
        DrawFrame(w);
    else
        RecordPresent(*w);
}

void RetitleNative(WindowData* w) {
    g_pump.Touched();
    if (w->native && w->native->sdl) SDL_SetWindowTitle(w->native->sdl, sys::SjisToUtf8(w->title.c_str()).c_str());
}

void CaptureMouse(WindowData* w, bool capture) {
    g_pump.Touched();
    if (w && w->native) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void ShowNativeCursor(bool shown) {
    g_pump.Touched();
    if (VideoRunning()) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

// ---- display modes ------------------------------------------------------------

bool SameMode(const DisplayMode& a, const DisplayMode& b) {
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
           a.refreshRate == b.refreshRate;
}

DisplayMode FromSdl(const SDL_DisplayMode& m) {
    DisplayMode d;
    d.width = m.w > 0 ? u32(m.w) : 0;
    d.height = m.h > 0 ? u32(m.h) : 0;
    // 24-bit colour in 32-bit pixels is what the engine calls a 32-bit mode.
    u32 bytes = u32(SDL_BYTESPERPIXEL(m.format));
    d.bitsPerPixel = bytes ? bytes * 8 : 32;
    d.refreshRate = m.refresh_rate > 0 ? u32(m.refresh_rate) : 60;
    return d;
}

void ReadDisplayModes(DisplayMode* desktop, std::vector<DisplayMode>* modes) {
    if (!StartVideo()) return;
    g_pump.Touched();
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0) *desktop = FromSdl(m);
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        DisplayMode d = FromSdl(m);
        bool seen = false;
        for (const DisplayMode& k : *modes) seen = seen || SameMode(k, d);
        if (!seen) modes->push_back(d);
    }
    bool hasDesktop = false;
    for (const DisplayMode& k : *modes) hasDesktop = hasDesktop || SameMode(k, *desktop);
    if (!hasDesktop && desktop->width && desktop->height) modes->push_back(*desktop);
}

// Mode changes are only remembered; faults are the headless backend's.
int NoDisplayChangeFault(u32) { return DISP_CHANGE_SUCCESSFUL; }

// ---- message boxes ------------------------------------------------------------

// Boxes are drawn by us (box_loop.cpp); between its passes a box only waits.
bool WaitEvents(u32 ms) {
    SDL_Delay(ms);
    return true;
}

// An idle loop sleeps here most of the time, so waking on the connection
// itself saves the poll each pass would otherwise make.
void WaitMessage(u32 ms) {
    // The next pass has a message to take: a paint (the first frame among
    // them), a quit or one queued.
    if (MessageWaiting()) return;
    if (!g_connection.Attached()) {
        sys::SleepMs(ms);
        return;
    }
    const u32 now = NowMs();
    // SDL may hold events it read inside our last call: those wake nothing.
    if (g_pump.Due(now, false)) {
        PumpEvents();
        std::lock_guard<std::recursive_mutex> lock(Model().mutex);
        if (!Model().queue.empty()) return;
    }
    // While input settles SDL wants its pumps as often as before.
    g_connection.WaitInput(g_pump.Settling(now) ? std::min(ms, kSettlingWaitMs) : ms);
}

}  // namespace

const BackendOps kSdlBackend = {
    .openNative = &OpenNative,
    .closeNative = &CloseNative,
    .retitleNative = &RetitleNative,
    .syncNative = &SyncNative,
    .pumpEvents = &PumpEvents,
    .frameStore = &FrameStore,
    .present = &Present,
    .captureMouse = &CaptureMouse,
    .showCursor = &ShowNativeCursor,
    .readDisplayModes = &ReadDisplayModes,
    .displayChangeFault = &NoDisplayChangeFault,
    .showBox = &ShowBoxOrAsk,
    .waitEvents = &WaitEvents,
    .waitMessage = &WaitMessage,
};
}  // namespace detail

SDL_Window* NativeWindowOf(WindowHandle h) {
    detail::WindowData* w = detail::Find(h);
    return w && w->native ? w->native->sdl : nullptr;
}

}  // namespace host::window
