// The one top-level window of the game: class and second-copy check, styles and
// outer sizes, placement on the desktop, the framed and the borderless
// full-screen forms, display-mode changes, and the cursor; its window procedure,
// the handler table it forwards to and the active flag. Beside it the aspect
// classes of sizes and of the monitor, the display-mode search and DebugPrint.
#pragma once
#include "engine/platform/message_handlers.h"
#include "host/sys/types.h"
#include "host/window/display.h"
#include "host/window/window.h"

// The program's instance; the host layer has no such thing, so it only travels.
using InstanceHandle = void*;

enum WindowAnchor : int {
    ANCHOR_CENTER = 0,
    ANCHOR_TOP = 1,
    ANCHOR_TOP_RIGHT = 2,
    ANCHOR_RIGHT = 3,
    ANCHOR_BOTTOM_RIGHT = 4,
    ANCHOR_BOTTOM = 5,
    ANCHOR_BOTTOM_LEFT = 6,
    ANCHOR_LEFT = 7,
    ANCHOR_TOP_LEFT = 8,
};

// Window modes: the low four bits choose the style, the next four the class style.
constexpr u32 WINDOW_MODE_FRAMED = 0x10;
constexpr u32 WINDOW_MODE_FULLSCREEN = 0x11;

// Resource id of the program's icon group.
constexpr u32 kGameIconResource = 101;

class GameWindow {
public:
    GameWindow();
    virtual ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    void Destroy();
    int Create(InstanceHandle instance, const char* className, const char* title, int clientWidth, int clientHeight,
               u32 windowMode, host::window::WindowHandle parent);
    void SetStyleForMode(u32 windowMode);
    void ComputeOuterSize(u32 style);
    int Show(int flag);
    int ShowWithCommand(int command);
    int MoveTo(int x, int y);
    int PlaceAtAnchor(int anchor, int apply, int* outX, int* outY);
    int Resize(int width, int height, int clientFlag);
    int ApplyStyle(u32 style);
    // The handler of a message in this window's table; context travels to it.
    int SetMessageHandler(u32 message, MessageHandler handler, void* context);
    const MessageHandlerTable& Handlers() const { return handlers_; }
    // What the window procedure does for this window: WM_ACTIVATE sets the
    // active flag, then the message goes to its handler, else to the default.
    iptr_t HandleMessage(host::window::WindowHandle window, u32 message, uptr_t wparam, iptr_t lparam);

    int ChangeDisplayMode(u32 width, u32 height, u32 bits, u32 refreshRate);
    int ResetDisplayMode(u32 width, u32 height, u32 bits, u32 refreshRate);
    int RestoreDesktopMode();
    int EnterFullscreen(int changeMode);
    int LeaveFullscreen(int restoreMode);

    int SetCursorVisible(int flag);
    int EnsureCursorVisible();

    host::window::WindowHandle Handle() const { return window_; }
    InstanceHandle Instance() const { return instance_; }
    const host::window::DisplayMode& DesktopMode() const { return desktopMode_; }
    u16 ClientWidth() const { return clientWidth_; }
    u16 ClientHeight() const { return clientHeight_; }
    u16 OuterWidth() const { return outerWidth_; }
    u16 OuterHeight() const { return outerHeight_; }
    u32 Style() const { return style_; }
    u32 IconResource() const { return iconResource_; }
    void SetIconResource(u32 id) { iconResource_ = id; }
    u32 IsFullscreen() const { return fullscreen_; }
    u32 IsCursorVisible() const { return cursorVisible_; }
    // 1 while the window is active (the last WM_ACTIVATE was not WA_INACTIVE).
    u32 IsActive() const { return active_; }

private:
    void ClearFields();
    // Back to the framed window, shown normally, after a failed mode change.
    void RestoreFramedWindow();

    host::window::WindowHandle window_ = nullptr;
    InstanceHandle instance_ = nullptr;
    host::window::DisplayMode desktopMode_;
    u16 clientWidth_ = 0, clientHeight_ = 0;
    u16 outerWidth_ = 0, outerHeight_ = 0;
    u32 style_ = 0;
    u32 exStyle_ = 0;
    u32 iconResource_ = 0;
    u32 fullscreen_ = 0;
    u32 cursorVisible_ = 1;
    // Starts at 1 and is kept when the window is destroyed and made again.
    u32 active_ = 1;
    MessageHandlerTable handlers_;
};

// The procedure of every GameWindow: reaches its GameWindow through the
// window's user data. WM_DESTROY also posts the quit message.
iptr_t GameWindowProc(host::window::WindowHandle window, u32 message, uptr_t wparam, iptr_t lparam);

// Aspect classes: 0 other, 1 16:9, 2 4:3, 3 16:10.
int ClassifyAspect(int width, int height);
// Of the largest display mode: 0 other, 1 16:10, 2 17:10, 3 5:4.
int ClassifyMonitorAspect();
// First mode at least this large with aspect 0 any, 1 4:3, 2 16:9.
int FindDisplayMode(int minWidth, int minHeight, int* outWidth, int* outHeight, int aspect);

void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
