// Opens a real window through the SDL backend, shows a gradient and pumps its
// messages for half a second; on X11, lets it go idle and has another client
// ask it to close; answers message boxes drawn in the window and in one of
// their own with key events as SDL reports them, and sees the quit a
// display's end posts. Exit code 0 when every step worked.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/sys/clock.h"
#include "host/window/detail/native_window.h"
#include "host/window/display.h"
#include "host/window/message_box.h"
#include "host/window/window.h"

// Last: Xlib's macros would reach the names above.
#if defined(ORVANTO_SMOKE_X11)
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#endif

namespace hw = host::window;

namespace {

int g_created = 0, g_destroyed = 0, g_paints = 0, g_closes = 0;
std::vector<u32> g_frame;

iptr_t SmokeProc(hw::WindowHandle w, u32 message, uptr_t wparam, iptr_t lparam) {
    switch (message) {
        case hw::WM_CREATE: ++g_created; return 0;
        case hw::WM_DESTROY: ++g_destroyed; return 0;
        case hw::WM_CLOSE: ++g_closes; return 0;
        case hw::WM_PAINT:
            ++g_paints;
            hw::PresentLastFrame(w);
            hw::ValidateWindow(w);
            return 0;
        default: return hw::DefWindowProc(w, message, wparam, lparam);
    }
}

int Fail(const char* what) {
    std::fprintf(stderr, "sdl_smoke: %s\n", what);
    return 1;
}

void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// Shows a box answered by keys pushed from another thread: SDL's queue holds
// them until the box's own loop takes them, whenever they are pushed. 0 when
// nobody chose the answer.
int AnswerWithKeys(hw::WindowHandle owner, u32 style, std::vector<SDL_Keycode> keys) {
    std::thread typist([keys] {
        SDL_Delay(200);
        for (SDL_Keycode k : keys) {
            PushKey(k, true);
            PushKey(k, false);
        }
    });
    // "終了してもよろしいですか？" / "確認"
    bool chosen = false;
    const int answer = hw::MessageBox(owner,
                                      "\x8f\x49\x97\xb9\x82\xb5\x82\xc4\x82\xe0\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5"
                                      "\x82\xb7\x82\xa9\x81\x48",
                                      "\x8a\x6d\x94\x46", style, &chosen);
    typist.join();
    return chosen ? answer : 0;
}

void PollFor(u32 ms) {
    const u32 start = host::sys::TimeMs();
    while (host::sys::TimeMs() - start < ms) {
        hw::Message m;
        while (hw::PeekMessage(&m)) {
            hw::TranslateMessage(m);
            hw::DispatchMessage(m);
        }
        host::sys::SleepMs(10);
    }
}

// An idle window's polls leave SDL alone and watch the display connection:
// a request another client sends must still be a message at once, not at
// the next pump that comes regardless (a second later). Null: checked; else
// what failed.
const char* CheckIdleWindowHearsTheDisplay(hw::WindowHandle w) {
#if defined(ORVANTO_SMOKE_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(hw::NativeWindowOf(w), &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* other = XOpenDisplay(nullptr);
    if (!other) return "no second connection to the display";
    PollFor(1500);  // past the events of showing it
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = info.info.x11.window;
    e.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(other, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(other, info.info.x11.window, False, NoEventMask, &e);
    XSync(other, False);
    XCloseDisplay(other);
    const int before = g_closes;
    PollFor(100);
    if (g_closes != before + 1) return "a close request to the idle window did not come at once";
#else
    (void)w;
#endif
    return nullptr;
}

}  // namespace

int main() {
    hw::DisplayMode desktop = hw::CurrentDisplayMode();
    hw::DisplayMode first;
    if (desktop.width == 0 || desktop.height == 0) return Fail("no desktop mode");
    if (!hw::EnumDisplayMode(0, &first)) return Fail("no display modes listed");

    const int width = 320, height = 240;
    hw::WindowDesc desc;
    desc.className = "orvanto smoke";
    desc.title = "orvanto smoke \x83\x65\x83\x58\x83\x67";  // テスト
    desc.style = hw::WS_CAPTION | hw::WS_SYSMENU | hw::WS_MINIMIZEBOX;
    hw::AdjustWindowSize(desc.style, width, height, &desc.outerWidth, &desc.outerHeight);
    desc.proc = &SmokeProc;
    hw::WindowHandle w = hw::CreateWindow(desc);
    if (!w) return Fail("window not created");
    if (g_created != 1) return Fail("WM_CREATE did not arrive");
    if (!hw::FindWindow(desc.className, desc.title)) return Fail("window key not held");
    if (hw::IsVisible(w)) return Fail("visible before ShowWindow");
    hw::ShowWindow(w, hw::SW_SHOWNORMAL);
    if (!hw::IsVisible(w)) return Fail("not visible after ShowWindow");
    int cw = 0, ch = 0;
    if (!hw::GetClientSize(w, &cw, &ch) || cw != width || ch != height) return Fail("wrong client size");

    g_frame.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            g_frame[size_t(y) * width + x] =
                0xFF000000u | u32(x * 255 / width) << 16 | u32(y * 255 / height) << 8 | 0x40;
    hw::PresentFrame(w, g_frame.data(), width, height, width * 4);

    u32 start = host::sys::TimeMs();
    while (host::sys::TimeMs() - start < 500) {
        hw::Message m;
        while (hw::PeekMessage(&m)) {
            hw::TranslateMessage(m);
            hw::DispatchMessage(m);
        }
        hw::PresentFrame(w, g_frame.data(), width, height, width * 4);
        host::sys::SleepMs(10);
    }

    // A part presented over the frame shown: the window surface takes that
    // part alone.
    {
        std::vector<u32> next = g_frame;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) next[size_t(y) * width + x] ^= 0x00FFFFFFu;
        const u64 kept = hw::PresentFrame(w, g_frame.data(), width, height, width * 4);
        hw::PresentFramePart(w, kept, next.data(), width, height, width * 4, 40, 30, 21, 14);
        SDL_Surface* surface = SDL_GetWindowSurface(hw::NativeWindowOf(w));
        if (!surface || surface->w != width || surface->h != height)
            return Fail("no window surface of the frame's size");
        auto shown = [&](int x, int y) {
            u32 v = 0;
            std::memcpy(
                &v, static_cast<const u8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel,
                surface->format->BytesPerPixel);
            u8 r, g, b;
            SDL_GetRGB(v, surface->format, &r, &g, &b);
            return u32(r) << 16 | u32(g) << 8 | b;
        };
        auto rgb = [&](const std::vector<u32>& f, int x, int y) { return f[size_t(y) * width + x] & 0x00FFFFFFu; };
        if (shown(45, 35) != rgb(next, 45, 35) || shown(60, 43) != rgb(next, 60, 43))
            return Fail("a part presented did not reach the window surface");
        if (shown(39, 35) != rgb(g_frame, 39, 35) || shown(61, 44) != rgb(g_frame, 61, 44))
            return Fail("a part presented changed the window surface outside it");
        hw::PresentFrame(w, g_frame.data(), width, height, width * 4);
    }

    if (const char* failed = CheckIdleWindowHearsTheDisplay(w)) return Fail(failed);

    const int paintsBeforeBox = g_paints;
    if (AnswerWithKeys(w, hw::MB_YESNOCANCEL | hw::MB_ICONQUESTION, {SDLK_RIGHT, SDLK_RETURN}) != hw::IDNO)
        return Fail("the box in the window did not answer Right, Enter with No");
    if (g_paints != paintsBeforeBox) return Fail("the window was painted while the box was up");

    // A display that ends by itself posts a quit with a failure code and says so.
    int err[2];
    if (pipe(err) != 0) return Fail("no pipe");
    const int savedStderr = dup(STDERR_FILENO);
    dup2(err[1], STDERR_FILENO);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    hw::Message m;
    bool quitSeen = false;
    while (hw::PeekMessage(&m)) quitSeen = quitSeen || (m.message == hw::WM_QUIT && m.wparam != 0);
    dup2(savedStderr, STDERR_FILENO);
    close(err[1]);
    char said[256] = {};
    const ssize_t n = read(err[0], said, sizeof said - 1);
    close(err[0]);
    if (!quitSeen) return Fail("SDL_QUIT posted no failing quit");
    if (n <= 0 || std::string(said).find("display") == std::string::npos)
        return Fail("SDL_QUIT said nothing on stderr");

    hw::DestroyWindow(w);
    if (g_destroyed != 1) return Fail("WM_DESTROY did not arrive");
    if (hw::IsWindow(w)) return Fail("window still there");
    if (hw::FindWindow(desc.className, desc.title)) return Fail("window key still held");

    // With no window of ours left the box comes in a window of its own.
    if (AnswerWithKeys(nullptr, hw::MB_YESNO, {SDLK_RETURN}) != hw::IDYES)
        return Fail("the box in a window of its own did not answer Enter with Yes");
    std::printf("sdl_smoke: ok (desktop %ux%u, %d paints)\n", desktop.width, desktop.height, g_paints);
    return 0;
}
