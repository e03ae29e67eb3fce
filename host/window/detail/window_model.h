// The model of the window module that both backends work on: the emulated
// windows, the message queue, capture, the cursor count, the record of
// presents and the display-mode table. Internal to host/window.
#pragma once
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/sys/types.h"
#include "host/window/display.h"
#include "host/window/window.h"

namespace host::window::detail {

// A backend's side of a window; defined by the backend that makes it.
struct NativeWindow;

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
    std::vector<u32> frame;  // the last finished frame, tightly packed, unless held
    // The kept frame in storage the backend keeps anyway (the real window
    // surface of the frame's size), rows heldPitch pixels apart, `frame` then
    // empty; null while the frame is in `frame`.
    u32* held = nullptr;
    int heldPitch = 0;
    int frameWidth = 0, frameHeight = 0;
    bool frameSolid = false;  // every pixel of the frame is solidColour
    u32 solidColour = 0;
    bool frameNew = false;  // changed since a backend last took it
    // Changed only inside this part since a backend last took it (while not
    // frameNew; empty: unchanged).
    int partLeft = 0, partTop = 0, partRight = 0, partBottom = 0;
    u64 frameSerial = 0;             // counts the changes of the kept frame
    NativeWindow* native = nullptr;  // null for child windows and on the headless backend
};

struct ModelState {
    std::recursive_mutex mutex;  // guards the queue and the window list (posts may come from any thread)
    std::deque<Message> queue;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<std::unique_ptr<WindowData>> windows;
    WindowHandle capture = nullptr;
    // The window a message box runs in: input without a window of its own goes there.
    WindowHandle modal = nullptr;
    int cursorCount = 0;
    // Presents of windows without a native side: the frame of the window that
    // presented last, kept in that window and copied here only when it goes.
    WindowHandle lastFrameWindow = nullptr;
    std::vector<u32> lastFrame;
    int lastFrameWidth = 0, lastFrameHeight = 0;
    int presentCount = 0;
    bool firstFrameShown = false;  // a frame reached a screen since the selection
    // Changes the native windows follow (a window's show state, place, size or
    // style, the display mode), and how many of them they follow already.
    u64 nativeChanges = 0, nativeSynced = 0;
};

ModelState& Model();

WindowHandle HandleOf(const WindowData* w);
WindowData* Find(WindowHandle h);
// Owned windows are top-level too; only children live inside another window.
bool IsTopLevel(const WindowData& w);
bool IsFramed(u32 style);
void FrameInsets(u32 style, int* left, int* top, int* right, int* bottom);
void ClientSizeOf(const WindowData& w, int* width, int* height);
// The window that input without a window of its own goes to: a message box's,
// the capture window, else the first top-level one; null when there is none.
WindowData* InputTarget();
// CreateWindow for a window of the module's own (a message box's): it holds no
// class+title key, so FindWindow never sees it.
WindowHandle CreateModuleWindow(const WindowDesc& desc);
// className + "\n" + title: the key FindWindow looks for.
std::string WindowKey(const char* className, const char* title);

// Queues reported input. A move replaces one still waiting at the end of the
// queue for the same window.
void Enqueue(const Message& m);
void EnqueueInput(WindowData* w, u32 message, uptr_t wparam, iptr_t lparam);
// PeekMessage would take a message now: one queued, a quit or a paint.
bool MessageWaiting();
// A kept frame, in the window or held by the backend.
bool HasFrame(const WindowData& w);
// The kept frame tightly packed (a copy of one the backend holds); empty for none.
std::vector<u32> FrameCopy(const WindowData& w);
// Moves a frame the backend holds into the window, before that storage goes.
void TakeFrameBack(WindowData* w);
// Moves the window's copy of its frame into storage the backend offers for
// it, if any: the other way round.
void StoreFrame(WindowData* w);
// Counts a present of the window's kept frame that reached no screen.
void RecordPresent(const WindowData& w);
// Something the native windows follow changed; the next pass syncs them.
void NativeChanged();

// The display-mode table behind display.h.
void SetDisplayTable(const DisplayMode& desktop, const DisplayMode* modes, int count);
int DisplayChanges();

}  // namespace host::window::detail
