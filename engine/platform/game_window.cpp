/*
 * Makes the game's window and moves it between a framed and a borderless form, changing the
 * display mode with it when asked. The stored client size is the base: SetStyleForMode picks a
 * style and derives the outer size from it, then Resize and ApplyStyle carry both to the real
 * window. Messages enter at GameWindowProc, which finds the object through the user data and
 * passes them to HandleMessage, where a table handler or the default procedure answers. The
 * display mode read in the constructor is the one that leaving full screen returns to.
 */
#include "engine/platform/game_window.h"

#include <cstdarg>
#include <cstdio>

#include "host/sys/debug.h"
#include "host/window/message_box.h"

using namespace host::window;

namespace {

// "このプログラムはすでに起動されています。"
const char kAlreadyRunning[] =
    "\x82\xb1\x82\xcc\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xcd\x82\xb7\x82\xc5\x82\xc9\x8b\x4e"
    "\x93\xae\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";
// "設定できる解像度がありませんでした。"
const char kNoSuchMode[] =
    "\x90\xdd\x92\xe8\x82\xc5\x82\xab\x82\xe9\x89\xf0\x91\x9c\x93\x78\x82\xaa\x82\xa0\x82\xe8\x82\xdc"
    "\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";
// "解像度の変更に失敗しました。"
const char kChangeFailed[] =
    "\x89\xf0\x91\x9c\x93\x78\x82\xcc\x95\xcf\x8d\x58\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5"
    "\x82\xbd\x81\x42";
// "解像度のリセットに失敗しました。"
const char kResetFailed[] =
    "\x89\xf0\x91\x9c\x93\x78\x82\xcc\x83\x8a\x83\x5a\x83\x62\x83\x67\x82\xc9\x8e\xb8\x94\x73\x82\xb5"
    "\x82\xdc\x82\xb5\x82\xbd\x81\x42";
const char kChangeCaption[] = "Display Change Error!!";
const char kResetCaption[] = "Display Reset Error!!";

constexpr int kDebugPrintSize = 4096;

// The first mode of this size and depth with the wanted refresh rate, else the
// last one of this size and depth in enumeration order.
bool FindMatchingMode(u32 width, u32 height, u32 bits, u32 refreshRate) {
    // The result depends on size and depth alone; the refresh rate only decides how early the loop
    // stops. Asking for 1280x720 at 32 bits and 75 Hz succeeds even when the list offers that size
    // and depth at 60 Hz only.
    bool found = false;
    DisplayMode mode;
    for (int i = 0; EnumDisplayMode(i, &mode); ++i) {
        if (mode.width != width || mode.height != height || mode.bitsPerPixel != bits) continue;
        found = true;
        if (mode.refreshRate == refreshRate) break;
    }
    return found;
}

// Only the size is requested; depth and refresh rate stay the display's.
DisplayMode SizeRequest(u32 width, u32 height) {
    DisplayMode request;
    request.width = width;
    request.height = height;
    return request;
}

}  // namespace

GameWindow::GameWindow() {
    // Read before this object changes any mode, since RestoreDesktopMode and both full-screen
    // switches rely on it as the mode to go back to.
    desktopMode_ = CurrentDisplayMode();
    ClearFields();
}

GameWindow::~GameWindow() { Destroy(); }

// Leaves desktopMode_, iconResource_, active_ and the handler table alone, so that the constructor
// and Destroy can share it without losing them.
void GameWindow::ClearFields() {
    window_ = nullptr;
    instance_ = nullptr;
    clientWidth_ = clientHeight_ = 0;
    outerWidth_ = outerHeight_ = 0;
    style_ = 0;
    exStyle_ = 0;
    fullscreen_ = 0;
    cursorVisible_ = 1;
}

void GameWindow::Destroy() {
    // The handlers go with the window, before WM_DESTROY could reach them; an
    // object whose window was never made keeps those waiting for it.
    if (window_) {
        handlers_.Clear();
        DestroyWindow(window_);
    }
    ClearFields();
}

int GameWindow::Create(InstanceHandle instance, const char* className, const char* title, int clientWidth,
                       int clientHeight, u32 windowMode, WindowHandle parent) {
    // Looks for a window with both this class name and this title, before any field changes, so a
    // refused second copy leaves the object as it was.
    if (FindWindow(className, title)) {
        MessageBox(nullptr, kAlreadyRunning, "ERROR", MB_OK);
        return 0;
    }
    // The client size must be stored before SetStyleForMode, which computes the outer size from
    // it. Sizes are kept in 16 bits, so they have to lie in 0..65535.
    clientWidth_ = outerWidth_ = static_cast<u16>(clientWidth);
    clientHeight_ = outerHeight_ = static_cast<u16>(clientHeight);
    SetStyleForMode(windowMode);

    WindowDesc desc;
    desc.className = className;
    desc.title = title;
    desc.style = style_;
    // No double-click class style: the second press of a double click must
    // arrive as an ordinary press, which every button handler expects.
    desc.classStyle = (windowMode & 0xF0) ? CS_CLASSDC : (CS_VREDRAW | CS_HREDRAW);
    desc.x = 0;
    desc.y = 0;
    desc.outerWidth = outerWidth_;
    desc.outerHeight = outerHeight_;
    desc.parent = parent;
    desc.proc = GameWindowProc;
    // GameWindowProc gets back to this object through the pointer, so the object must stay at its
    // address for as long as the window exists.
    desc.userData = this;
    WindowHandle created = CreateWindow(desc);
    if (!created) return 0;
    // Stored only once creation has succeeded; a handler run from inside CreateWindow would still
    // get null from Handle().
    window_ = created;
    instance_ = instance;
    fullscreen_ = 0;
    return 1;
}

// Changes only the stored style and outer size; Resize and ApplyStyle bring them to the window.
// WINDOW_MODE_FRAMED (0x10) has low bits 0 and gets the caption, WINDOW_MODE_FULLSCREEN (0x11) has
// 1 and gets the popup style. Other low bits keep the present style, but the outer size is
// computed again all the same.
void GameWindow::SetStyleForMode(u32 windowMode) {
    switch (windowMode & 0x0F) {
        case 0: style_ = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX; break;
        case 1: style_ = WS_POPUP; break;
        default: break;
    }
    ComputeOuterSize(style_);
}

void GameWindow::ComputeOuterSize(u32 style) {
    int w = 0, h = 0;
    AdjustWindowSize(style, clientWidth_, clientHeight_, &w, &h);
    outerWidth_ = static_cast<u16>(w);
    outerHeight_ = static_cast<u16>(h);
}

int GameWindow::Show(int flag) {
    if (!window_) return 0;
    ShowWindow(window_, flag ? SW_SHOW : SW_HIDE);
    return 1;
}

int GameWindow::ShowWithCommand(int command) {
    if (!window_) return 0;
    ShowWindow(window_, command);
    return 1;
}

int GameWindow::MoveTo(int x, int y) {
    if (!window_) return 0;
    return SetWindowPosition(window_, x, y) ? 1 : 0;
}

// Works from the free space between the display and the outer size. On a 1920x1080 display an
// outer size of 1286x749 leaves dx 634 and dy 331, so the centre is at 317, 165 and the bottom
// right at 634, 331. With apply set the window is moved and outX and outY stay unwritten; without
// it they receive the position, and either may be null.
int GameWindow::PlaceAtAnchor(int anchor, int apply, int* outX, int* outY) {
    if (anchor < ANCHOR_CENTER || anchor > ANCHOR_TOP_LEFT) return 0;
    // Asked anew on each call, so placing the window after a mode change uses the new display
    // size.
    DisplayMode display = CurrentDisplayMode();
    int dx = static_cast<int>(display.width) - outerWidth_;
    int dy = static_cast<int>(display.height) - outerHeight_;
    // Halves round toward minus infinity, so a window larger than the display
    // sits the odd pixel further up and left.
    int hx = dx >> 1, hy = dy >> 1;
    int x = 0, y = 0;
    switch (anchor) {
        case ANCHOR_CENTER:
            x = hx;
            y = hy;
            break;
        case ANCHOR_TOP:
            x = hx;
            y = 0;
            break;
        case ANCHOR_TOP_RIGHT:
            x = dx;
            y = 0;
            break;
        case ANCHOR_RIGHT:
            x = dx;
            y = hy;
            break;
        case ANCHOR_BOTTOM_RIGHT:
            x = dx;
            y = dy;
            break;
        case ANCHOR_BOTTOM:
            x = hx;
            y = dy;
            break;
        case ANCHOR_BOTTOM_LEFT:
            x = 0;
            y = dy;
            break;
        case ANCHOR_LEFT:
            x = 0;
            y = hy;
            break;
        case ANCHOR_TOP_LEFT:
            x = 0;
            y = 0;
            break;
    }
    if (apply) return MoveTo(x, y);
    if (outX) *outX = x;
    if (outY) *outY = y;
    return 1;
}

// With clientFlag set, width and height are the client area and the outer size follows from
// style_, which must therefore be current. Without it they are the outer size and the stored
// client size stays, which lets the full-screen switches resize the window and still know the size
// to come back to.
int GameWindow::Resize(int width, int height, int clientFlag) {
    if (!window_) return 0;
    // Kept so that a refused resize leaves the stored outer size as it was before the call.
    u16 oldOuterWidth = outerWidth_, oldOuterHeight = outerHeight_;
    if (clientFlag) {
        clientWidth_ = static_cast<u16>(width);
        clientHeight_ = static_cast<u16>(height);
        ComputeOuterSize(style_);
    } else {
        outerWidth_ = static_cast<u16>(width);
        outerHeight_ = static_cast<u16>(height);
    }
    if (!SetWindowSize(window_, outerWidth_, outerHeight_)) {
        outerWidth_ = oldOuterWidth;
        outerHeight_ = oldOuterHeight;
        return 0;
    }
    return 1;
}

// style_ follows only when the window has taken the new style. Callers that pass style_ itself
// have already set it through SetStyleForMode.
int GameWindow::ApplyStyle(u32 style) {
    if (!window_ || !SetWindowStyle(window_, style)) return 0;
    style_ = style;
    return 1;
}

int GameWindow::SetMessageHandler(u32 message, MessageHandler handler, void* context) {
    return handlers_.Set(message, handler, context);
}

iptr_t GameWindow::HandleMessage(WindowHandle window, u32 message, uptr_t wparam, iptr_t lparam) {
    // The low 16 bits hold the activation state; the high word tells whether the window is
    // minimized and must not count. The flag is set before the lookup, so a WM_ACTIVATE handler
    // already sees the new value in IsActive.
    if (message == WM_ACTIVATE) active_ = (wparam & 0xFFFF) != WA_INACTIVE ? 1 : 0;
    const MessageHandlerEntry* entry = handlers_.Find(message);
    // The handler's answer is final: the default procedure does not run after it, so a handler
    // that wants the default behaviour has to call it itself.
    if (entry && entry->handler) return entry->handler(entry->context, window, wparam, lparam);
    return DefWindowProc(window, message, wparam, lparam);
}

iptr_t GameWindowProc(WindowHandle window, u32 message, uptr_t wparam, iptr_t lparam) {
    // Posted before the owner lookup, so the message loop is told to quit even when the window has
    // no object attached.
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (auto* owner = static_cast<GameWindow*>(GetUserData(window)))
        return owner->HandleMessage(window, message, wparam, lparam);
    return DefWindowProc(window, message, wparam, lparam);
}

// Goes in three steps: the mode must be in the display's list, the driver must accept it in a
// test, and only then is it switched. A failure at any of them shows a message and returns 0.
int GameWindow::ChangeDisplayMode(u32 width, u32 height, u32 bits, u32 refreshRate) {
    if (!FindMatchingMode(width, height, bits, refreshRate)) {
        MessageBox(window_, kNoSuchMode, kChangeCaption, MB_OK);
        return 0;
    }
    DisplayMode request = SizeRequest(width, height);
    // The full name is needed: inside this class the plain name means the member function.
    if (host::window::ChangeDisplayMode(&request, CDS_TEST) != DISP_CHANGE_SUCCESSFUL) {
        MessageBox(window_, kChangeFailed, kChangeCaption, MB_OK);
        return 0;
    }
    // Only the size is compared. With a 1920x1080 desktop, a request for 1920x1080 takes the
    // restore path, and 1280x720 goes on to the full-screen switch.
    if (width == desktopMode_.width && height == desktopMode_.height) return RestoreDesktopMode();
    if (host::window::ChangeDisplayMode(&request, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
        MessageBox(window_, kChangeFailed, kChangeCaption, MB_OK);
        return 0;
    }
    return 1;
}

int GameWindow::ResetDisplayMode(u32 width, u32 height, u32 bits, u32 refreshRate) {
    if (!FindMatchingMode(width, height, bits, refreshRate)) {
        MessageBox(window_, kResetFailed, kResetCaption, MB_OK);
        return 0;
    }
    DisplayMode request = SizeRequest(width, height);
    // The reset runs only after the test has passed, because || stops at the first failure.
    if (host::window::ChangeDisplayMode(&request, CDS_TEST) != DISP_CHANGE_SUCCESSFUL ||
        host::window::ChangeDisplayMode(&request, CDS_RESET) != DISP_CHANGE_SUCCESSFUL) {
        MessageBox(window_, kResetFailed, kResetCaption, MB_OK);
        return 0;
    }
    return 1;
}

// The window is minimized while the mode changes and brought back afterwards whether or not the
// reset worked; the result is held until the end for that reason. Centring comes last, when the
// display size is settled.
int GameWindow::RestoreDesktopMode() {
    ShowWithCommand(SW_SHOWMINIMIZED);
    int result =
        ResetDisplayMode(desktopMode_.width, desktopMode_.height, desktopMode_.bitsPerPixel, desktopMode_.refreshRate);
    ShowWithCommand(SW_SHOWNORMAL);
    Show(1);
    ShowWithCommand(SW_SHOWMINIMIZED);
    ShowWithCommand(SW_SHOWNORMAL);
    PlaceAtAnchor(ANCHOR_CENTER, 1, nullptr, nullptr);
    return result;
}

// The style comes first because it sets the outer size that Resize then uses. Clearing fullscreen_
// keeps the flag in step with the framed form, also when the failure came while leaving full
// screen.
void GameWindow::RestoreFramedWindow() {
    SetStyleForMode(0);
    Resize(outerWidth_, outerHeight_, 0);
    ApplyStyle(style_);
    ShowWithCommand(SW_SHOWNORMAL);
    Show(1);
    PlaceAtAnchor(ANCHOR_CENTER, 1, nullptr, nullptr);
    fullscreen_ = 0;
}

// Already being full screen counts as success. With changeMode 0 the window only becomes
// borderless at the top left corner, in its client size, and the display mode is left alone.
int GameWindow::EnterFullscreen(int changeMode) {
    if (fullscreen_) return 1;
    SetStyleForMode(1);
    // The client size is passed as the outer size: a 1280x720 client area gives a window of
    // 1280x720, without the frame it had before.
    Resize(clientWidth_, clientHeight_, 0);
    ApplyStyle(style_);
    Show(1);
    PlaceAtAnchor(ANCHOR_TOP_LEFT, 1, nullptr, nullptr);
    if (changeMode) {
        ShowWithCommand(SW_SHOWMINIMIZED);
        if (!ChangeDisplayMode(clientWidth_, clientHeight_, desktopMode_.bitsPerPixel, desktopMode_.refreshRate)) {
            RestoreFramedWindow();
            return 0;
        }
        ShowWithCommand(SW_SHOWNORMAL);
    }
    fullscreen_ = 1;
    return 1;
}

// With restoreMode the display mode goes back first, so the centring at the end measures the
// desktop and not the full-screen mode. With 0 the display stays in its present mode and only the
// window changes form.
int GameWindow::LeaveFullscreen(int restoreMode) {
    if (!fullscreen_) return 1;
    if (restoreMode) {
        ShowWithCommand(SW_SHOWMINIMIZED);
        if (!ChangeDisplayMode(desktopMode_.width, desktopMode_.height, desktopMode_.bitsPerPixel,
                               desktopMode_.refreshRate)) {
            RestoreFramedWindow();
            return 0;
        }
        ShowWithCommand(SW_SHOWNORMAL);
    }
    SetStyleForMode(0);
    // SetStyleForMode has just computed this outer size from the client size, which full screen
    // did not touch, so the client area comes back as large as before.
    Resize(outerWidth_, outerHeight_, 0);
    ApplyStyle(style_);
    Show(1);
    if (restoreMode) {
        ShowWithCommand(SW_SHOWMINIMIZED);
        ShowWithCommand(SW_SHOWNORMAL);
    }
    PlaceAtAnchor(ANCHOR_CENTER, 1, nullptr, nullptr);
    fullscreen_ = 0;
    return 1;
}

// Pass 0 or 1: EnsureCursorVisible compares the stored flag with exactly 1.
int GameWindow::SetCursorVisible(int flag) {
    ShowCursor(flag != 0);
    cursorVisible_ = static_cast<u32>(flag);
    return 1;
}

// 0 means that the cursor was already visible and nothing was done.
int GameWindow::EnsureCursorVisible() {
    if (cursorVisible_ == 1) return 0;
    return SetCursorVisible(1);
}

// The expected height is cut to a whole number before the comparison, so sizes that are slightly
// off the ratio still match: 1366 * 0.0625 * 9 is 768.375, and 1366x768 is class 1. 1280x960 is
// class 2 and 1280x800 class 3.
int ClassifyAspect(int width, int height) {
    if (height == static_cast<int>(width * 0.0625 * 9)) return 1;
    if (height == static_cast<int>(width * 0.25 * 3)) return 2;
    if (height == static_cast<int>(width * 0.125 * 5)) return 3;
    return 0;
}

// Numbers its classes differently from ClassifyAspect: 1920x1200 is 1 here and 3 there, and
// 1280x1024 is 3 here. In the search for the largest mode, 1600x1200 replaces a kept 1920x1080
// because its height is greater. An empty list gives 0.
int ClassifyMonitorAspect() {
    DisplayMode mode, largest;
    bool any = false;
    for (int i = 0; EnumDisplayMode(i, &mode); ++i) {
        // Any larger dimension replaces the kept mode whole, so the answer
        // depends on the enumeration order.
        if (!any || mode.width > largest.width || mode.height > largest.height ||
            mode.bitsPerPixel > largest.bitsPerPixel) {
            largest = mode;
            any = true;
        }
    }
    if (!any) return 0;
    int w = static_cast<int>(largest.width), h = static_cast<int>(largest.height);
    if (h == static_cast<int>(w * 0.125 * 5)) return 1;
    if (h == static_cast<int>(static_cast<float>(w) * 0.05882353f * 10.0f)) return 2;
    if (h == static_cast<int>(w * 0.2 * 4)) return 3;
    return 0;
}

// Takes the first fit in enumeration order, which need not be the smallest. With a minimum of
// 800x600 and aspect 1, 1024x768 fits, since 1024 * 0.25 * 3 is 768. An aspect outside 0..2 finds
// nothing, and the outputs are written only on success.
int FindDisplayMode(int minWidth, int minHeight, int* outWidth, int* outHeight, int aspect) {
    DisplayMode mode;
    for (int i = 0; EnumDisplayMode(i, &mode); ++i) {
        int w = static_cast<int>(mode.width), h = static_cast<int>(mode.height);
        if (w < minWidth || h < minHeight) continue;
        bool fits = false;
        switch (aspect) {
            case 0: fits = true; break;
            case 1: fits = h == static_cast<int>(w * 0.25 * 3); break;
            case 2: fits = h == static_cast<int>(w * 0.0625 * 9); break;
            default: fits = false; break;
        }
        if (!fits) continue;
        if (outWidth) *outWidth = w;
        if (outHeight) *outHeight = h;
        return 1;
    }
    return 0;
}

void DebugPrint(const char* format, ...) {
    char text[kDebugPrintSize];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 4095 characters and the closing zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    host::sys::DebugOutput(text);
}
