#include "host/window/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/sys/backend.h"
#include "host/sys/instance.h"
#include "host/sys/sjis.h"
#include "host/window/display.h"
#include "host/window/detail/key_map.h"
#include "host/window/detail/native_window.h"
#include "host/window/detail/sdl_video.h"

namespace host::window {
namespace {

constexpr int kFrameBorder = 3;
constexpr int kCaptionHeight = 19;
constexpr int kMaxFrameSide = 16384;

// What was last applied to the SDL window, so that a change is made only once
// and a minimise followed at once by a restore never reaches the screen.
struct NativeState {
    bool valid = false;
    bool visible = false, minimized = false, bordered = true, covers = false;
    int x = 0, y = 0, width = 0, height = 0;
};

struct WindowData {
    uptr_t id = 0;
    std::string className, title;
    bool holdsKey = false;
    u32 style = 0, classStyle = 0;
    int x = 0, y = 0, outerWidth = 0, outerHeight = 0;
    WindowHandle parent = nullptr;
    WindowProc proc = nullptr;
    void* userData = nullptr;
    bool visible = false, minimized = false, needsPaint = false;
    std::vector<u32> frame;  // the last finished frame, tightly packed
    int frameWidth = 0, frameHeight = 0;
    bool frameSolid = false;  // every pixel of the frame is solidColour
    u32 solidColour = 0;
    bool textureCurrent = false;  // the SDL texture holds the frame

    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    int rendererWidth = 0, rendererHeight = 0;  // window size the renderer was made for
    u32 sdlId = 0;
    NativeState applied;
};

// One instance lock per class+title key, shared by this process's windows of that key.
struct KeyHold {
    std::string key;
    int windows = 0;
    std::unique_ptr<sys::InstanceLock> lock;
};

struct State {
    std::recursive_mutex mutex;  // guards the queue and the window list (posts may come from any thread)
    std::deque<Message> queue;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<std::unique_ptr<WindowData>> windows;
    std::vector<KeyHold> keys;
    u8 keyState[256] = {};
    WindowHandle capture = nullptr;
    int cursorCount = 0;
    int mouseX = 0, mouseY = 0;
    // Headless record of presents: the frame of the window that presented last,
    // kept in that window and copied here only when it goes.
    WindowHandle lastFrameWindow = nullptr;
    std::vector<u32> lastFrame;
    int lastFrameWidth = 0, lastFrameHeight = 0;
    int presentCount = 0;
};

// Never destroyed: the game object's static destructor may destroy its window
// after this file's statics would have gone.
State& S() {
    static State* state = new State;
    return *state;
}

uptr_t g_nextId = 1;  // handles are never reused, so a stale one is never mistaken for a new window

WindowHandle HandleOf(const WindowData* w) { return reinterpret_cast<WindowHandle>(w->id); }

WindowData* Find(WindowHandle h) {
    if (!h) return nullptr;
    uptr_t id = reinterpret_cast<uptr_t>(h);
    for (auto& w : S().windows)
        if (w->id == id) return w.get();
    return nullptr;
}

WindowData* FindNative(u32 sdlId) {
    for (auto& w : S().windows)
        if (w->sdl && w->sdlId == sdlId) return w.get();
    return nullptr;
}

// Owned windows are top-level too; only children live inside another window.
bool IsTopLevel(const WindowData& w) { return !(w.style & WS_CHILD); }

// The window that input without a window of its own goes to.
WindowData* InputTarget() {
    if (WindowData* c = Find(S().capture)) return c;
    for (auto& w : S().windows)
        if (IsTopLevel(*w)) return w.get();
    return nullptr;
}

bool IsFramed(u32 style) { return (style & WS_CAPTION) || !(style & (WS_POPUP | WS_CHILD)); }

void FrameInsets(u32 style, int* left, int* top, int* right, int* bottom) {
    if (IsFramed(style)) {
        *left = *right = *bottom = kFrameBorder;
        *top = kFrameBorder + kCaptionHeight;
    } else {
        *left = *top = *right = *bottom = 0;
    }
}

void ClientSizeOf(const WindowData& w, int* width, int* height) {
    int l, t, r, b;
    FrameInsets(w.style, &l, &t, &r, &b);
    *width = std::max(0, w.outerWidth - l - r);
    *height = std::max(0, w.outerHeight - t - b);
}

std::string WindowKey(const char* className, const char* title) {
    std::string key = className ? className : "";
    key += '\n';
    key += title ? title : "";
    return key;
}

void HoldKey(WindowData* w) {
    std::string key = WindowKey(w->className.c_str(), w->title.c_str());
    for (KeyHold& k : S().keys) {
        if (k.key == key) {
            ++k.windows;
            w->holdsKey = true;
            return;
        }
    }
    KeyHold k;
    k.key = key;
    k.windows = 1;
    k.lock = std::make_unique<sys::InstanceLock>();
    // Another process may hold it already: the window is still made, as the caller
    // asked for it; FindWindow is the place to ask first.
    k.lock->Acquire(key.c_str());
    S().keys.push_back(std::move(k));
    w->holdsKey = true;
}

void DropKey(WindowData* w) {
    if (!w->holdsKey) return;
    w->holdsKey = false;
    std::string key = WindowKey(w->className.c_str(), w->title.c_str());
    auto& keys = S().keys;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].key == key) {
            if (--keys[i].windows <= 0) keys.erase(keys.begin() + long(i));
            return;
        }
    }
}

void SetKeyBit(u32 vk, bool down) {
    if (vk == 0 || vk > 255) return;
    if (down)
        S().keyState[vk] |= 0x80;
    else
        S().keyState[vk] &= u8(~0x80);
}

bool KeyIsDown(u32 vk) { return vk <= 255 && (S().keyState[vk] & 0x80); }

// The generic key of a sided one, and the side assumed for a generic one.
u32 GenericKey(u32 vk) {
    switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return vk;
    }
}

u32 SideKey(u32 vk) {
    switch (vk) {
    case VK_SHIFT: return VK_LSHIFT;
    case VK_CONTROL: return VK_LCONTROL;
    case VK_MENU: return VK_LMENU;
    case VK_LSHIFT: case VK_RSHIFT: case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU: return vk;
    default: return 0;
    }
}

// A generic modifier is down while either of its sides is.
void SetSidedKey(u32 side, bool down) {
    SetKeyBit(side, down);
    u32 generic = GenericKey(side);
    u32 left = generic == VK_SHIFT ? VK_LSHIFT : generic == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
    SetKeyBit(generic, KeyIsDown(left) || KeyIsDown(left + 1));
}

u32 MouseKeyBits() {
    u32 bits = 0;
    if (KeyIsDown(VK_LBUTTON)) bits |= MK_LBUTTON;
    if (KeyIsDown(VK_RBUTTON)) bits |= MK_RBUTTON;
    if (KeyIsDown(VK_MBUTTON)) bits |= MK_MBUTTON;
    if (KeyIsDown(VK_SHIFT)) bits |= MK_SHIFT;
    if (KeyIsDown(VK_CONTROL)) bits |= MK_CONTROL;
    return bits;
}

i16 ClampToI16(long v) { return i16(std::clamp(v, -32768L, 32767L)); }

iptr_t PackPoint(int x, int y) {
    return iptr_t(u32(u16(ClampToI16(x))) | (u32(u16(ClampToI16(y))) << 16));
}

int PointX(iptr_t lparam) { return i16(u16(u32(lparam) & 0xFFFF)); }
int PointY(iptr_t lparam) { return i16(u16(u32(lparam) >> 16)); }

u32 ButtonKey(u32 message) {
    switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: return VK_LBUTTON;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: return VK_RBUTTON;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: return VK_MBUTTON;
    default: return 0;
    }
}

bool IsButtonDown(u32 message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// Every press is a press: a double-click message never leaves this layer.
u32 PressOfDoubleClick(u32 message) {
    switch (message) {
    case WM_LBUTTONDBLCLK: return WM_LBUTTONDOWN;
    case WM_RBUTTONDBLCLK: return WM_RBUTTONDOWN;
    case WM_MBUTTONDBLCLK: return WM_MBUTTONDOWN;
    default: return message;
    }
}

// The keyboard, button and cursor state a reported event implies.
void ApplyInputState(u32 message, uptr_t wparam, iptr_t lparam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
        bool down = message == WM_KEYDOWN;
        u32 vk = u32(wparam);
        u32 side = SideKey(vk);
        if (side == vk) {
            SetSidedKey(vk, down);
        } else if (side) {
            // A generic modifier: pressed means the left one unless a side is down
            // already; released means both are up.
            if (down && !KeyIsDown(side) && !KeyIsDown(side + 1)) SetKeyBit(side, true);
            if (!down) {
                SetKeyBit(side, false);
                SetKeyBit(side + 1, false);
            }
            SetKeyBit(vk, down);
        } else {
            SetKeyBit(vk, down);
        }
        break;
    }
    case WM_MOUSEMOVE:
        S().mouseX = PointX(lparam);
        S().mouseY = PointY(lparam);
        break;
    default:
        if (u32 vk = ButtonKey(message)) {
            SetKeyBit(vk, IsButtonDown(message));
            S().mouseX = PointX(lparam);
            S().mouseY = PointY(lparam);
        }
        break;
    }
}

// Input as the window reports it. A move replaces one still waiting at the end
// of the queue, as the original queue held one pending mouse move: the loop takes
// one message per pass and runs no frame while one waits, so a fast mouse would
// otherwise starve the frames and lag behind.
void Enqueue(const Message& m) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    std::deque<Message>& q = S().queue;
    if (m.message == WM_MOUSEMOVE && !q.empty() && q.back().message == WM_MOUSEMOVE && q.back().window == m.window) {
        q.back() = m;
        return;
    }
    q.push_back(m);
}

void EnqueueInput(WindowData* w, u32 message, uptr_t wparam, iptr_t lparam) {
    Message m;
    m.window = w ? HandleOf(w) : nullptr;
    m.message = message;
    m.wparam = wparam;
    m.lparam = lparam;
    Enqueue(m);
}

// ---- the SDL side -------------------------------------------------------------

bool CoversDisplay(const WindowData& w) {
    if (!IsTopLevel(w) || IsFramed(w.style)) return false;
    DisplayMode mode = CurrentDisplayMode();
    if (mode.width == 0 || mode.height == 0) return false;
    return w.x <= 0 && w.y <= 0 && i64(w.x) + w.outerWidth >= i64(mode.width) &&
           i64(w.y) + w.outerHeight >= i64(mode.height);
}

void FreeNative(WindowData* w) {
    if (w->texture) SDL_DestroyTexture(w->texture);
    if (w->renderer) SDL_DestroyRenderer(w->renderer);
    if (w->sdl) SDL_DestroyWindow(w->sdl);
    w->texture = nullptr;
    w->renderer = nullptr;
    w->sdl = nullptr;
}

// Brings the SDL window in line with the emulated one. A borderless window that
// covers the emulated display is shown desktop-sized; frames are scaled onto it.
void SyncNative(WindowData* w) {
    if (!w->sdl) return;
    NativeState want;
    want.valid = true;
    want.visible = w->visible;
    want.minimized = w->minimized;
    want.bordered = IsFramed(w->style);
    want.covers = CoversDisplay(*w);
    int l, t, r, b;
    FrameInsets(w->style, &l, &t, &r, &b);
    ClientSizeOf(*w, &want.width, &want.height);
    want.width = std::max(1, want.width);
    want.height = std::max(1, want.height);
    want.x = w->x + l;
    want.y = w->y + t;

    NativeState& had = w->applied;
    if (!had.valid || want.covers != had.covers)
        SDL_SetWindowFullscreen(w->sdl, want.covers ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!want.covers) {
        if (!had.valid || had.covers || want.bordered != had.bordered)
            SDL_SetWindowBordered(w->sdl, want.bordered ? SDL_TRUE : SDL_FALSE);
        if (!had.valid || had.covers || want.width != had.width || want.height != had.height)
            SDL_SetWindowSize(w->sdl, want.width, want.height);
        if (!had.valid || had.covers || want.x != had.x || want.y != had.y)
            SDL_SetWindowPosition(w->sdl, want.x, want.y);
    }
    bool wasShown = had.valid && had.visible;
    if (want.visible) {
        if (!wasShown) SDL_ShowWindow(w->sdl);
        if (want.minimized && !(wasShown && had.minimized))
            SDL_MinimizeWindow(w->sdl);
        else if (!want.minimized && wasShown && had.minimized)
            SDL_RestoreWindow(w->sdl);
    } else if (!had.valid || had.visible) {
        SDL_HideWindow(w->sdl);
    }
    had = want;
}

// Window points to client pixels of the emulated size (they differ while the
// window is shown desktop-sized for a smaller emulated mode).
void NativeToClient(const WindowData& w, int x, int y, int* cx, int* cy) {
    int cw, ch, ww = 0, wh = 0;
    ClientSizeOf(w, &cw, &ch);
    SDL_GetWindowSize(w.sdl, &ww, &wh);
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
    if (w && w->sdl) NativeToClient(*w, e.x, e.y, &x, &y);
    iptr_t lparam = PackPoint(x, y);
    ApplyInputState(message, 0, lparam);
    EnqueueInput(w, message, MouseKeyBits(), lparam);
}

void TranslateEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(e.key);
        break;
    case SDL_MOUSEMOTION: {
        WindowData* w = EventWindow(e.motion.windowID);
        int x = e.motion.x, y = e.motion.y;
        if (w && w->sdl) NativeToClient(*w, e.motion.x, e.motion.y, &x, &y);
        iptr_t lparam = PackPoint(x, y);
        ApplyInputState(WM_MOUSEMOVE, 0, lparam);
        EnqueueInput(w, WM_MOUSEMOVE, MouseKeyBits(), lparam);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(e.button);
        break;
    case SDL_MOUSEWHEEL: {
        int notches = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) break;
        long delta = long(notches) * WHEEL_DELTA;
        uptr_t wparam = (uptr_t(u16(ClampToI16(delta))) << 16) | MouseKeyBits();
        EnqueueInput(EventWindow(e.wheel.windowID), WM_MOUSEWHEEL, wparam, PackPoint(S().mouseX, S().mouseY));
        break;
    }
    case SDL_WINDOWEVENT: {
        WindowData* w = FindNative(e.window.windowID);
        if (!w) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            EnqueueInput(w, WM_ACTIVATE, WA_ACTIVE, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (S().capture == HandleOf(w)) ReleaseCapture();
            EnqueueInput(w, WM_ACTIVATE, WA_INACTIVE, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            w->needsPaint = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            EnqueueInput(w, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_MOVED:
            if (!w->applied.covers) {
                int l, t, r, b;
                FrameInsets(w->style, &l, &t, &r, &b);
                w->x = e.window.data1 - l;
                w->y = e.window.data2 - t;
                w->applied.x = e.window.data1;
                w->applied.y = e.window.data2;
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            w->minimized = w->applied.minimized = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            w->minimized = w->applied.minimized = false;
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

void PumpNative() {
    if (IsHeadless() || !VideoRunning()) return;
    for (auto& w : S().windows) SyncNative(w.get());
    SDL_Event e;
    while (SDL_PollEvent(&e)) TranslateEvent(e);
}

void DrawFrame(WindowData* w) {
    if (!w->sdl || w->frame.empty()) return;
    SyncNative(w);
    // A renderer is made anew for each window size: some drivers keep the old
    // drawable size after a resize.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->sdl, &ww, &wh);
    if (w->renderer && (ww != w->rendererWidth || wh != w->rendererHeight)) {
        if (w->texture) SDL_DestroyTexture(w->texture);
        SDL_DestroyRenderer(w->renderer);
        w->texture = nullptr;
        w->renderer = nullptr;
    }
    if (!w->renderer) {
        w->rendererWidth = ww;
        w->rendererHeight = wh;
        // Frames are drawn in software anyway; SDL's software renderer only scales
        // them, and it follows window resizes everywhere (GL under Xvfb does not).
        w->renderer = SDL_CreateRenderer(w->sdl, -1, SDL_RENDERER_SOFTWARE);
        if (!w->renderer) w->renderer = SDL_CreateRenderer(w->sdl, -1, 0);
        if (!w->renderer) return;
    }
    if (!w->texture || w->textureWidth != w->frameWidth || w->textureHeight != w->frameHeight) {
        if (w->texture) SDL_DestroyTexture(w->texture);
        w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       w->frameWidth, w->frameHeight);
        if (!w->texture) return;
        w->textureWidth = w->frameWidth;
        w->textureHeight = w->frameHeight;
        w->textureCurrent = false;
    }
    if (!w->textureCurrent) SDL_UpdateTexture(w->texture, nullptr, w->frame.data(), w->frameWidth * 4);
    w->textureCurrent = true;
    SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
    SDL_RenderClear(w->renderer);
    SDL_RenderCopy(w->renderer, w->texture, nullptr, nullptr);
    SDL_RenderPresent(w->renderer);
}

void RecordPresent(const WindowData& w) {
    State& s = S();
    s.lastFrameWindow = HandleOf(&w);
    s.lastFrameWidth = w.frameWidth;
    s.lastFrameHeight = w.frameHeight;
    ++s.presentCount;
}

// The kept frame on the screen, or counted as presented without one.
void ShowFrame(WindowData* w) {
    if (w->sdl)
        DrawFrame(w);
    else
        RecordPresent(*w);
}

void ResetHeadlessState() {
    State& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Windows of an earlier test go without messages: their procedures may be gone.
    for (auto& w : s.windows) FreeNative(w.get());
    s.windows.clear();
    s.keys.clear();
    s.queue.clear();
    s.quitPosted = false;
    s.quitCode = 0;
    std::memset(s.keyState, 0, sizeof s.keyState);
    s.capture = nullptr;
    s.cursorCount = 0;
    s.mouseX = s.mouseY = 0;
    s.lastFrameWindow = nullptr;
    s.lastFrame.clear();
    s.lastFrameWidth = s.lastFrameHeight = 0;
    s.presentCount = 0;
}

const bool g_registered = (RegisterHeadlessReset(&ResetHeadlessState), true);

}  // namespace

SDL_Window* NativeWindowOf(WindowHandle h) {
    WindowData* w = Find(h);
    return w ? w->sdl : nullptr;
}

bool FindWindow(const char* className, const char* title) {
    std::string key = WindowKey(className, title);
    for (const KeyHold& k : S().keys)
        if (k.key == key) return true;
    return sys::InstanceRunning(key.c_str());
}

WindowHandle CreateWindow(const WindowDesc& desc) {
    (void)g_registered;
    auto w = std::make_unique<WindowData>();
    w->className = desc.className ? desc.className : "";
    w->title = desc.title ? desc.title : "";
    w->style = desc.style & ~WS_VISIBLE;
    w->classStyle = desc.classStyle;
    w->x = desc.x;
    w->y = desc.y;
    w->outerWidth = std::max(0, desc.outerWidth);
    w->outerHeight = std::max(0, desc.outerHeight);
    w->parent = Find(desc.parent) ? desc.parent : nullptr;
    w->proc = desc.proc;
    w->userData = desc.userData;

    // A child has no native window of its own: SDL has no child windows.
    if (!IsHeadless() && IsTopLevel(*w)) {
        if (!StartVideo()) return nullptr;
        // The cursor may have been hidden before video started.
        SDL_ShowCursor(S().cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
        int cw, ch;
        ClientSizeOf(*w, &cw, &ch);
        u32 flags = SDL_WINDOW_HIDDEN | (IsFramed(w->style) ? 0 : SDL_WINDOW_BORDERLESS);
        std::string title = sys::SjisToUtf8(w->title.c_str());
        w->sdl = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, std::max(1, cw),
                                  std::max(1, ch), flags);
        if (!w->sdl) return nullptr;
        w->sdlId = SDL_GetWindowID(w->sdl);
    }
    w->id = g_nextId++;
    if (IsTopLevel(*w)) HoldKey(w.get());
    WindowHandle h = HandleOf(w.get());
    {
        std::lock_guard<std::recursive_mutex> lock(S().mutex);
        S().windows.push_back(std::move(w));
    }
    if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<iptr_t>(&desc)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (desc.style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return h;
}

void DestroyWindow(WindowHandle h) {
    if (!Find(h)) return;
    std::vector<WindowHandle> children;
    for (auto& c : S().windows)
        if (c->parent == h) children.push_back(HandleOf(c.get()));
    for (WindowHandle c : children) DestroyWindow(c);
    SendMessage(h, WM_DESTROY, 0, 0);
    WindowData* w = Find(h);
    if (!w) return;  // the procedure destroyed it itself
    if (S().capture == h) ReleaseCapture();
    if (S().lastFrameWindow == h) {
        S().lastFrame = std::move(w->frame);
        S().lastFrameWindow = nullptr;
    }
    DropKey(w);
    FreeNative(w);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    auto& q = S().queue;
    q.erase(std::remove_if(q.begin(), q.end(), [h](const Message& m) { return m.window == h; }), q.end());
    auto& ws = S().windows;
    ws.erase(std::remove_if(ws.begin(), ws.end(), [w](const std::unique_ptr<WindowData>& p) { return p.get() == w; }),
             ws.end());
}

bool IsWindow(WindowHandle h) { return Find(h) != nullptr; }

void* GetUserData(WindowHandle h) {
    WindowData* w = Find(h);
    return w ? w->userData : nullptr;
}

bool ShowWindow(WindowHandle h, int command) {
    WindowData* w = Find(h);
    if (!w) return false;
    switch (command) {
    case SW_HIDE:
        w->visible = false;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        w->visible = true;
        w->minimized = true;
        break;
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
    case SW_RESTORE:
        w->visible = true;
        w->minimized = false;
        break;
    case SW_SHOW:
        w->visible = true;
        break;
    default:
        return false;
    }
    return true;
}

bool IsVisible(WindowHandle h) {
    WindowData* w = Find(h);
    return w && w->visible;
}

bool IsMinimized(WindowHandle h) {
    WindowData* w = Find(h);
    return w && w->minimized;
}

bool SetWindowPosition(WindowHandle h, int x, int y) {
    WindowData* w = Find(h);
    if (!w) return false;
    w->x = x;
    w->y = y;
    return true;
}

bool SetWindowSize(WindowHandle h, int outerWidth, int outerHeight) {
    WindowData* w = Find(h);
    if (!w) return false;
    w->outerWidth = std::max(0, outerWidth);
    w->outerHeight = std::max(0, outerHeight);
    return true;
}

bool GetWindowRect(WindowHandle h, int* x, int* y, int* outerWidth, int* outerHeight) {
    WindowData* w = Find(h);
    if (!w) return false;
    if (x) *x = w->x;
    if (y) *y = w->y;
    if (outerWidth) *outerWidth = w->outerWidth;
    if (outerHeight) *outerHeight = w->outerHeight;
    return true;
}

bool GetClientSize(WindowHandle h, int* width, int* height) {
    WindowData* w = Find(h);
    if (!w) return false;
    int cw, ch;
    ClientSizeOf(*w, &cw, &ch);
    if (width) *width = cw;
    if (height) *height = ch;
    return true;
}

bool SetWindowStyle(WindowHandle h, u32 style) {
    WindowData* w = Find(h);
    if (!w) return false;
    w->style = style & ~WS_VISIBLE;
    return true;
}

u32 GetWindowStyle(WindowHandle h) {
    WindowData* w = Find(h);
    if (!w) return 0;
    return w->style | (w->visible ? WS_VISIBLE : 0);
}

bool SetWindowTitle(WindowHandle h, const char* sjisTitle) {
    WindowData* w = Find(h);
    if (!w) return false;
    bool held = w->holdsKey;
    DropKey(w);
    w->title = sjisTitle ? sjisTitle : "";
    if (held) HoldKey(w);
    if (w->sdl) SDL_SetWindowTitle(w->sdl, sys::SjisToUtf8(w->title.c_str()).c_str());
    return true;
}

void AdjustWindowSize(u32 style, int clientWidth, int clientHeight, int* outerWidth, int* outerHeight) {
    int l, t, r, b;
    FrameInsets(style, &l, &t, &r, &b);
    if (outerWidth) *outerWidth = clientWidth + l + r;
    if (outerHeight) *outerHeight = clientHeight + t + b;
}

bool PeekMessage(Message* msg) {
    if (!msg) return false;
    PumpNative();
    State& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.queue.empty()) {
        *msg = s.queue.front();
        s.queue.pop_front();
        return true;
    }
    // Quit and paint come only when nothing else waits, as they did.
    if (s.quitPosted) {
        s.quitPosted = false;
        *msg = Message{nullptr, WM_QUIT, uptr_t(iptr_t(s.quitCode)), 0};
        return true;
    }
    for (auto& w : s.windows) {
        if (w->needsPaint && w->visible) {
            w->needsPaint = false;
            *msg = Message{HandleOf(w.get()), WM_PAINT, 0, 0};
            return true;
        }
    }
    return false;
}

void TranslateMessage(const Message& msg) {
    if (msg.message != WM_KEYDOWN || KeyIsDown(VK_MENU)) return;
    int c = CharFromVirtualKey(u32(msg.wparam), KeyIsDown(VK_SHIFT), KeyIsDown(VK_CONTROL));
    if (!c) return;
    // The character comes right after its key, ahead of anything queued since.
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    S().queue.push_front(Message{msg.window, WM_CHAR, uptr_t(c), msg.lparam});
}

iptr_t DispatchMessage(const Message& msg) {
    return SendMessage(msg.window, msg.message, msg.wparam, msg.lparam);
}

iptr_t SendMessage(WindowHandle h, u32 message, uptr_t wparam, iptr_t lparam) {
    WindowData* w = Find(h);
    if (!w) return 0;
    WindowProc proc = w->proc ? w->proc : &DefWindowProc;
    return proc(h, message, wparam, lparam);
}

bool PostMessage(WindowHandle h, u32 message, uptr_t wparam, iptr_t lparam) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    if (h && !Find(h)) return false;
    S().queue.push_back(Message{h, message, wparam, lparam});
    return true;
}

void PostQuitMessage(int exitCode) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    S().quitPosted = true;
    S().quitCode = exitCode;
}

iptr_t DefWindowProc(WindowHandle h, u32 message, uptr_t, iptr_t) {
    if (message == WM_PAINT) ValidateWindow(h);
    return 0;
}

void ValidateWindow(WindowHandle h) {
    if (WindowData* w = Find(h)) w->needsPaint = false;
}

void GetKeyboardState(u8 state[256]) {
    if (state) std::memcpy(state, S().keyState, 256);
}

i16 GetAsyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    return KeyIsDown(u32(virtualKey)) ? i16(-32768) : i16(0);
}

void SetCapture(WindowHandle h) {
    WindowData* w = Find(h);
    if (!w) return;
    S().capture = h;
    if (w->sdl) SDL_CaptureMouse(SDL_TRUE);
}

void ReleaseCapture() {
    WindowHandle was = S().capture;
    S().capture = nullptr;
    if (NativeWindowOf(was)) SDL_CaptureMouse(SDL_FALSE);
}

WindowHandle GetCapture() { return Find(S().capture) ? S().capture : nullptr; }

int ShowCursor(bool show) {
    int count = S().cursorCount += show ? 1 : -1;
    if (!IsHeadless() && VideoRunning()) SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

void PresentFrame(WindowHandle h, const u32* pixels, int width, int height, int pitchBytes) {
    WindowData* w = Find(h);
    if (!w || !pixels || width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return;
    if (pitchBytes < width * 4) return;
    w->frame.resize(size_t(width) * size_t(height));
    const u8* row = reinterpret_cast<const u8*>(pixels);
    for (int y = 0; y < height; ++y, row += pitchBytes)
        std::memcpy(&w->frame[size_t(y) * size_t(width)], row, size_t(width) * 4);
    w->frameWidth = width;
    w->frameHeight = height;
    w->frameSolid = false;
    w->textureCurrent = false;
    ShowFrame(w);
}

void PresentSolidFrame(WindowHandle h, u32 colour, int width, int height) {
    WindowData* w = Find(h);
    if (!w || width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return;
    if (!w->frameSolid || w->solidColour != colour || w->frameWidth != width || w->frameHeight != height) {
        w->frame.assign(size_t(width) * size_t(height), colour);
        w->frameWidth = width;
        w->frameHeight = height;
        w->frameSolid = true;
        w->solidColour = colour;
        w->textureCurrent = false;
    }
    ShowFrame(w);
}

void PresentLastFrame(WindowHandle h) {
    WindowData* w = Find(h);
    if (!w || w->frame.empty()) return;
    ShowFrame(w);
}

namespace headless {

void PushMessage(WindowHandle h, u32 message, uptr_t wparam, iptr_t lparam) {
    message = PressOfDoubleClick(message);
    ApplyInputState(message, wparam, lparam);
    Enqueue(Message{h, message, wparam, lparam});
}

void KeyDown(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) return;
    u32 vk = u32(virtualKey), generic = GenericKey(vk);
    iptr_t lparam = 1 | (KeyIsDown(generic) ? iptr_t(1) << 30 : 0);
    if (SideKey(vk))
        SetSidedKey(SideKey(vk), true);
    else
        SetKeyBit(vk, true);
    EnqueueInput(InputTarget(), WM_KEYDOWN, generic, lparam);
}

void KeyUp(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) return;
    u32 vk = u32(virtualKey), generic = GenericKey(vk);
    if (SideKey(vk))
        SetSidedKey(SideKey(vk), false);
    else
        SetKeyBit(vk, false);
    EnqueueInput(InputTarget(), WM_KEYUP, generic, 1 | (iptr_t(1) << 30) | (iptr_t(1u) << 31));
}

void MouseMove(int x, int y) {
    iptr_t lparam = PackPoint(x, y);
    ApplyInputState(WM_MOUSEMOVE, 0, lparam);
    EnqueueInput(InputTarget(), WM_MOUSEMOVE, MouseKeyBits(), lparam);
}

void MouseButton(u32 downOrUpMessage, int x, int y) {
    u32 message = PressOfDoubleClick(downOrUpMessage);
    if (!ButtonKey(message)) return;
    iptr_t lparam = PackPoint(x, y);
    ApplyInputState(message, 0, lparam);
    EnqueueInput(InputTarget(), message, MouseKeyBits(), lparam);
}

void MouseWheel(int delta) {
    uptr_t wparam = (uptr_t(u16(ClampToI16(delta))) << 16) | MouseKeyBits();
    EnqueueInput(InputTarget(), WM_MOUSEWHEEL, wparam, PackPoint(S().mouseX, S().mouseY));
}

int PendingMessages() {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    return int(S().queue.size());
}

const u32* LastFrame(int* width, int* height) {
    State& s = S();
    if (width) *width = s.lastFrameWidth;
    if (height) *height = s.lastFrameHeight;
    if (const WindowData* w = Find(s.lastFrameWindow)) return w->frame.empty() ? nullptr : w->frame.data();
    return s.lastFrame.empty() ? nullptr : s.lastFrame.data();
}

int PresentCount() { return S().presentCount; }
WindowHandle CaptureWindow() { return GetCapture(); }
int CursorCount() { return S().cursorCount; }

void SimulateOtherWindow(const char* className, const char* title) {
    sys::headless::SimulateOtherInstance(WindowKey(className, title).c_str());
}

}  // namespace headless

}  // namespace host::window
