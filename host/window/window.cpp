/*
 * Keeps the windows, message queue, capture and last frames as an in-memory model, and passes on
 * to the backend, through Ops(), what must happen natively. Callers hold handles made from ids,
 * which Find looks up in the window list, so a handle of a destroyed window resolves to null.
 * Changes of place, size, style or visibility only raise a counter; PeekMessage sees it, syncs the
 * native windows, pumps events and hands out one message. Presented pixels go to backend storage
 * or the window's own vector, and a serial number tells callers which content is kept. The model's
 * recursive mutex guards the queue.
 */
#include "host/window/window.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/sys/instance.h"
#include "host/window/detail/backend.h"
#include "host/window/detail/input_state.h"
#include "host/window/detail/key_map.h"
#include "host/window/detail/window_model.h"

namespace host::window {
namespace detail {
namespace {

constexpr int kFrameBorder = 3;
constexpr int kCaptionHeight = 19;

// One instance lock per class+title key, shared by this process's windows of that key.
struct KeyHold {
    std::string key;
    // Windows of this process that share the key; the entry and its lock go when this reaches
    // zero.
    int windows = 0;
    std::unique_ptr<sys::InstanceLock> lock;
};

// Never destroyed: the game object's static destructor may destroy its window
// after this file's statics would have gone.
std::vector<KeyHold>& Keys() {
    static auto* keys = new std::vector<KeyHold>;
    return *keys;
}

uptr_t g_nextId = 1;  // handles are never reused, so a stale one is never mistaken for a new window

// A second window with the same key only raises the count, so the lock is asked for once. holdsKey
// records that this window owes one DropKey.
void HoldKey(WindowData* w) {
    std::string key = WindowKey(w->className.c_str(), w->title.c_str());
    for (KeyHold& k : Keys()) {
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
    Keys().push_back(std::move(k));
    w->holdsKey = true;
}

// The key is built again from the current title, so this must run before the title changes.
// Clearing holdsKey first makes a second call do nothing.
void DropKey(WindowData* w) {
    if (!w->holdsKey) return;
    w->holdsKey = false;
    std::string key = WindowKey(w->className.c_str(), w->title.c_str());
    auto& keys = Keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].key == key) {
            if (--keys[i].windows <= 0) keys.erase(keys.begin() + long(i));
            return;
        }
    }
}

}  // namespace

// Never destroyed, as the key holds.
ModelState& Model() {
    static auto* state = new ModelState;
    return *state;
}

WindowHandle HandleOf(const WindowData* w) { return reinterpret_cast<WindowHandle>(w->id); }

// The handle is an id, not an address, and must not be dereferenced. Ids start at 1, so null
// matches no window.
WindowData* Find(WindowHandle h) {
    if (!h) return nullptr;
    uptr_t id = reinterpret_cast<uptr_t>(h);
    for (auto& w : Model().windows)
        if (w->id == id) return w.get();
    return nullptr;
}

bool IsTopLevel(const WindowData& w) { return !(w.style & WS_CHILD); }

// The modal window takes input before the capturing one, and without either the oldest top-level
// window gets it. A modal or capture handle that no longer resolves is passed over. Null when
// there is no top-level window.
WindowData* InputTarget() {
    if (WindowData* m = Find(Model().modal)) return m;
    if (WindowData* c = Find(Model().capture)) return c;
    for (auto& w : Model().windows)
        if (IsTopLevel(*w)) return w.get();
    return nullptr;
}

// A style with neither popup nor child bits is framed even without a caption bit, so style 0 has a
// frame.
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

// The newline keeps the parts apart: "ab" with "c" and "a" with "bc" give different keys.
std::string WindowKey(const char* className, const char* title) {
    std::string key = className ? className : "";
    key += '\n';
    key += title ? title : "";
    return key;
}

// The original queue held one pending mouse move: the loop takes one message per
// pass and runs no frame while one waits, so a fast mouse would otherwise starve
// the frames and lag behind.
void Enqueue(const Message& m) {
    std::lock_guard<std::recursive_mutex> lock(Model().mutex);
    std::deque<Message>& q = Model().queue;
    // Only the last entry is compared. A move after a queued button press is appended, so the
    // press keeps its place between the two positions.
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

// PeekMessage compares this count with nativeSynced, so several changes between two polls cost one
// sync.
void NativeChanged() { ++Model().nativeChanges; }

// The kept frame lives either in backend storage (held) or in the window's own vector (frame).
// PlaceFrame, StoreFrame and TakeFrameBack move it between the two and must leave just one in use.
bool HasFrame(const WindowData& w) { return w.held || !w.frame.empty(); }

std::vector<u32> FrameCopy(const WindowData& w) {
    if (!w.held) return w.frame;
    // heldPitch counts pixels and may exceed the width, so rows are copied one by one into a
    // tightly packed result.
    std::vector<u32> copy(size_t(w.frameWidth) * size_t(w.frameHeight));
    for (int y = 0; y < w.frameHeight; ++y)
        std::memcpy(&copy[size_t(y) * size_t(w.frameWidth)], w.held + size_t(y) * size_t(w.heldPitch),
                    size_t(w.frameWidth) * 4);
    return copy;
}

// Must run while the backend's storage still exists, which is why DestroyWindow calls it before
// closeNative. The copy comes before held is cleared, as FrameCopy reads through held.
void TakeFrameBack(WindowData* w) {
    if (!w->held) return;
    w->frame = FrameCopy(*w);
    w->held = nullptr;
    w->heldPitch = 0;
}

// The reverse of TakeFrameBack. When the backend offers no storage, the window keeps its own copy
// untouched.
void StoreFrame(WindowData* w) {
    if (w->held || w->frame.empty()) return;
    int pitch = 0;
    u32* store = Ops().frameStore(w, w->frameWidth, w->frameHeight, &pitch);
    if (!store) return;
    for (int y = 0; y < w->frameHeight; ++y)
        std::memcpy(store + size_t(y) * size_t(pitch), &w->frame[size_t(y) * size_t(w->frameWidth)],
                    size_t(w->frameWidth) * 4);
    // Swapping with an empty vector releases the memory; clear() would keep the capacity.
    std::vector<u32>().swap(w->frame);
    w->held = store;
    w->heldPitch = pitch;
    w->frameNew = true;
}

// lastFrameWindow set here is what later makes DestroyWindow save that window's pixels.
void RecordPresent(const WindowData& w) {
    ModelState& s = Model();
    s.lastFrameWindow = HandleOf(&w);
    s.lastFrameWidth = w.frameWidth;
    s.lastFrameHeight = w.frameHeight;
    ++s.presentCount;
}

// g_nextId is left alone on purpose of the handle rule: a handle from before the reset must not
// match a window made after it.
void ResetWindowModel() {
    ModelState& s = Model();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Windows of an earlier test go without messages: their procedures may be gone.
    for (auto& w : s.windows) Ops().closeNative(w.get());
    s.windows.clear();
    Keys().clear();
    s.queue.clear();
    s.quitPosted = false;
    s.quitCode = 0;
    ResetInputState();
    s.capture = nullptr;
    s.modal = nullptr;
    s.cursorCount = 0;
    s.lastFrameWindow = nullptr;
    s.lastFrame.clear();
    s.lastFrameWidth = s.lastFrameHeight = 0;
    s.presentCount = 0;
    s.firstFrameShown = false;
    s.nativeChanges = s.nativeSynced = 0;
}

// Checks the same three sources as PeekMessage but removes nothing and pumps no events, so it sees
// only what is already there.
bool MessageWaiting() {
    ModelState& s = Model();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.queue.empty() || s.quitPosted) return true;
    for (auto& w : s.windows)
        if (w->needsPaint && w->visible) return true;
    return false;
}

}  // namespace detail

using namespace detail;

namespace {

// Also keeps width * 4 at 65536 or less, well inside an int.
constexpr int kMaxFrameSide = 16384;

// The native window is opened before an id or key is taken, so a failure there leaves nothing to
// undo.
WindowHandle MakeWindow(const WindowDesc& desc, bool holdKey) {
    auto w = std::make_unique<WindowData>();
    w->className = desc.className ? desc.className : "";
    w->title = desc.title ? desc.title : "";
    // Visibility lives in the visible field alone; GetWindowStyle adds the bit back.
    w->style = desc.style & ~WS_VISIBLE;
    w->classStyle = desc.classStyle;
    w->x = desc.x;
    w->y = desc.y;
    w->outerWidth = std::max(0, desc.outerWidth);
    w->outerHeight = std::max(0, desc.outerHeight);
    // An unknown parent becomes null. DestroyWindow finds children through this field.
    w->parent = Find(desc.parent) ? desc.parent : nullptr;
    w->proc = desc.proc;
    w->userData = desc.userData;

    // A child has no native window of its own: SDL has no child windows.
    if (IsTopLevel(*w) && !Ops().openNative(w.get())) return nullptr;
    w->id = g_nextId++;
    if (IsTopLevel(*w) && holdKey) HoldKey(w.get());
    WindowHandle h = HandleOf(w.get());
    {
        std::lock_guard<std::recursive_mutex> lock(Model().mutex);
        Model().windows.push_back(std::move(w));
    }
    // The window must be in the list by now, since SendMessage looks it up by handle and the
    // procedure may call back with it. w has been moved from, so only h is usable here. On -1,
    // DestroyWindow sends WM_DESTROY and gives the key back.
    if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<iptr_t>(&desc)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    NativeChanged();
    if (desc.style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return h;
}

}  // namespace

// Such a window holds no key, so it does not make FindWindow answer true.
WindowHandle detail::CreateModuleWindow(const WindowDesc& desc) { return MakeWindow(desc, false); }

// This process's own keys are checked first, so the answer is right even for a window whose lock
// another process already had.
bool FindWindow(const char* className, const char* title) {
    std::string key = WindowKey(className, title);
    for (const KeyHold& k : Keys())
        if (k.key == key) return true;
    return sys::InstanceRunning(key.c_str());
}

WindowHandle CreateWindow(const WindowDesc& desc) { return MakeWindow(desc, true); }

void DestroyWindow(WindowHandle h) {
    if (!Find(h)) return;
    // Handles are collected first because each DestroyWindow call erases from the list being
    // walked.
    std::vector<WindowHandle> children;
    for (auto& c : Model().windows)
        if (c->parent == h) children.push_back(HandleOf(c.get()));
    for (WindowHandle c : children) DestroyWindow(c);
    SendMessage(h, WM_DESTROY, 0, 0);
    // Looked up only after WM_DESTROY, as the procedure can change the window list and leave an
    // earlier pointer dangling.
    WindowData* w = Find(h);
    if (!w) return;  // the procedure destroyed it itself
    ModelState& s = Model();
    // Done while the window is still in the list, because ReleaseCapture looks it up to tell the
    // backend.
    if (s.capture == h) ReleaseCapture();
    if (s.modal == h) s.modal = nullptr;
    // The last presented frame outlives its window: it is copied out of backend storage before
    // closeNative, then moved into the model.
    if (s.lastFrameWindow == h) {
        TakeFrameBack(w);
        s.lastFrame = std::move(w->frame);
        s.lastFrameWindow = nullptr;
    }
    DropKey(w);
    Ops().closeNative(w);
    // Messages and window go under one lock. PostMessage checks the handle under the same lock, so
    // it cannot add a message for this window afterwards.
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto& q = s.queue;
    q.erase(std::remove_if(q.begin(), q.end(), [h](const Message& m) { return m.window == h; }), q.end());
    auto& ws = s.windows;
    ws.erase(std::remove_if(ws.begin(), ws.end(), [w](const std::unique_ptr<WindowData>& p) { return p.get() == w; }),
             ws.end());
}
bool IsWindow(WindowHandle h) { return Find(h) != nullptr; }

void* GetUserData(WindowHandle h) {
    WindowData* w = Find(h);
    return w ? w->userData : nullptr;
}

// SW_HIDE and SW_SHOW leave minimized as it is, so a minimised window that is hidden and shown
// comes back minimised. SW_SHOWMAXIMIZED acts like a restore and changes no size.
bool ShowWindow(WindowHandle h, int command) {
    WindowData* w = Find(h);
    if (!w) return false;
    switch (command) {
        case SW_HIDE: w->visible = false; break;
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
        case SW_SHOW: w->visible = true; break;
        default: return false;
    }
    NativeChanged();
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
    NativeChanged();
    return true;
}

// Negative sizes become 0. These are outer sizes; the client area follows from the style's insets.
bool SetWindowSize(WindowHandle h, int outerWidth, int outerHeight) {
    WindowData* w = Find(h);
    if (!w) return false;
    w->outerWidth = std::max(0, outerWidth);
    w->outerHeight = std::max(0, outerHeight);
    NativeChanged();
    return true;
}

// Each output may be null, and none is written when the window does not exist.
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

// The outer size stays, so the client area changes with the frame: a framed 646 x 505 window has a
// 640 x 480 client area, and turned into a plain popup it has 646 x 505.
bool SetWindowStyle(WindowHandle h, u32 style) {
    WindowData* w = Find(h);
    if (!w) return false;
    w->style = style & ~WS_VISIBLE;
    NativeChanged();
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
    // Noted first, as DropKey clears it. The old key must be dropped under the old title and the
    // new one taken under the new title.
    bool held = w->holdsKey;
    DropKey(w);
    w->title = sjisTitle ? sjisTitle : "";
    if (held) HoldKey(w);
    Ops().retitleNative(w);
    return true;
}

// Adds the insets that ClientSizeOf takes off: a framed 640 x 480 client area gives 646 x 505 (3 +
// 3 across, 22 + 3 down).
void AdjustWindowSize(u32 style, int clientWidth, int clientHeight, int* outerWidth, int* outerHeight) {
    int l, t, r, b;
    FrameInsets(style, &l, &t, &r, &b);
    if (outerWidth) *outerWidth = clientWidth + l + r;
    if (outerHeight) *outerHeight = clientHeight + t + b;
}

void WaitMessage(u32 ms) { Ops().waitMessage(ms); }

bool PeekMessage(Message* msg) {
    if (!msg) return false;
    ModelState& s = Model();
    // Most passes of the loop change nothing about the windows.
    if (s.nativeSynced != s.nativeChanges) {
        // Stored before the loop, so a change counted during the sync is picked up by the next
        // poll.
        s.nativeSynced = s.nativeChanges;
        for (auto& w : s.windows) Ops().syncNative(w.get());
    }
    // Pumped before the queue is read, so input queued by the pump can be returned by this same
    // call.
    Ops().pumpEvents();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.queue.empty()) {
        *msg = s.queue.front();
        s.queue.pop_front();
        return true;
    }
    // Quit and paint come only when nothing else waits, as they did.
    if (s.quitPosted) {
        // Cleared on delivery, so one or more PostQuitMessage calls before it give a single
        // WM_QUIT with the latest code.
        s.quitPosted = false;
        *msg = Message{nullptr, WM_QUIT, uptr_t(iptr_t(s.quitCode)), 0};
        return true;
    }
    for (auto& w : s.windows) {
        if (w->needsPaint && w->visible) {
            // Cleared as the message is handed out, so a procedure that never validates does not
            // get the same paint again. A hidden window keeps its request until it is shown.
            w->needsPaint = false;
            *msg = Message{HandleOf(w.get()), WM_PAINT, 0, 0};
            return true;
        }
    }
    return false;
}

// Key state is read when the message is translated, not when the key was pressed. No character is
// made while Alt (VK_MENU) is down.
void TranslateMessage(const Message& msg) {
    if (msg.message != WM_KEYDOWN || KeyIsDown(VK_MENU)) return;
    int c = CharFromVirtualKey(u32(msg.wparam), KeyIsDown(VK_SHIFT), KeyIsDown(VK_CONTROL));
    if (!c) return;
    // The character comes right after its key, ahead of anything queued since.
    std::lock_guard<std::recursive_mutex> lock(Model().mutex);
    Model().queue.push_front(Message{msg.window, WM_CHAR, uptr_t(c), msg.lparam});
}

iptr_t DispatchMessage(const Message& msg) { return SendMessage(msg.window, msg.message, msg.wparam, msg.lparam); }

// A missing window answers 0, and a null proc falls back to DefWindowProc. The window is not
// touched after the call, so the procedure may destroy it.
iptr_t SendMessage(WindowHandle h, u32 message, uptr_t wparam, iptr_t lparam) {
    WindowData* w = Find(h);
    if (!w) return 0;
    WindowProc proc = w->proc ? w->proc : &DefWindowProc;
    return proc(h, message, wparam, lparam);
}

// A null handle is accepted and queues a message for no window; dispatching that one simply gives
// 0.
bool PostMessage(WindowHandle h, u32 message, uptr_t wparam, iptr_t lparam) {
    std::lock_guard<std::recursive_mutex> lock(Model().mutex);
    if (h && !Find(h)) return false;
    Model().queue.push_back(Message{h, message, wparam, lparam});
    return true;
}

// Only sets a flag, so messages already queued, and those posted later but before the queue runs
// dry, still come first.
void PostQuitMessage(int exitCode) {
    std::lock_guard<std::recursive_mutex> lock(Model().mutex);
    Model().quitPosted = true;
    Model().quitCode = exitCode;
}

// The answer 0 also lets WM_CREATE succeed, since only -1 refuses the window.
iptr_t DefWindowProc(WindowHandle h, u32 message, uptr_t, iptr_t) {
    if (message == WM_PAINT) ValidateWindow(h);
    return 0;
}

void ValidateWindow(WindowHandle h) {
    if (WindowData* w = Find(h)) w->needsPaint = false;
}

void GetKeyboardState(u8 state[256]) {
    if (state) std::memcpy(state, KeyStates(), 256);
}

i16 GetAsyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    // -32768 is the i16 with only its high bit set. The low bit is never set, so callers cannot
    // ask for a press since the last call.
    return KeyIsDown(u32(virtualKey)) ? i16(-32768) : i16(0);
}

void SetCapture(WindowHandle h) {
    WindowData* w = Find(h);
    // An unknown window leaves the present capture as it was.
    if (!w) return;
    Model().capture = h;
    Ops().captureMouse(w, true);
}

void ReleaseCapture() {
    WindowHandle was = Model().capture;
    // The handle is forgotten before the backend is told, and the backend is told even when
    // nothing was captured.
    Model().capture = nullptr;
    Ops().captureMouse(Find(was), false);
}

WindowHandle GetCapture() { return Find(Model().capture) ? Model().capture : nullptr; }

// Calls must balance: from 0, two hides give -2, and it takes two shows to bring the cursor back.
int ShowCursor(bool show) {
    int count = Model().cursorCount += show ? 1 : -1;
    Ops().showCursor(count >= 0);
    return count;
}

namespace {

// Where the kept frame goes: the backend's storage when it offers some (the
// window then holds no copy of its own), else the window's own copy.
struct FrameRows {
    u32* base;
    size_t pitch;  // pixels
};

// Overwrites held, so a caller that compares old and new storage must do so before this call.
FrameRows PlaceFrame(WindowData* w, u32* store, int pitch, int width, int height) {
    if (store) {
        std::vector<u32>().swap(w->frame);
        w->held = store;
        w->heldPitch = pitch;
        return FrameRows{store, size_t(pitch)};
    }
    w->held = nullptr;
    w->heldPitch = 0;
    // At an unchanged size resize keeps the old pixels, which PresentFrame needs for its row
    // comparison.
    w->frame.resize(size_t(width) * size_t(height));
    return FrameRows{w->frame.data(), size_t(width)};
}

}  // namespace

// Returns the serial of the kept frame, or 0 when the arguments are refused. The serial moves only
// when pixels or size change, so an equal frame returns the same one.
u64 PresentFrame(WindowHandle h, const u32* pixels, int width, int height, int pitchBytes) {
    WindowData* w = Find(h);
    if (!w || !pixels || width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return 0;
    if (pitchBytes < width * 4) return 0;
    int storePitch = 0;
    u32* store = Ops().frameStore(w, width, height, &storePitch);
    // A frame equal to the kept one leaves it as it is, so the backend has
    // nothing to scale or upload again; comparing costs no more than the copy.
    // Storage that does not hold the kept frame yet takes all of it.
    bool changed =
        w->frameWidth != width || w->frameHeight != height || !HasFrame(*w) || w->frameSolid || store != w->held;
    const FrameRows kept = PlaceFrame(w, store, storePitch, width, height);
    const u8* row = reinterpret_cast<const u8*>(pixels);
    for (int y = 0; y < height; ++y, row += pitchBytes) {
        u32* to = kept.base + size_t(y) * kept.pitch;
        // Rows are compared until the first difference, then copied without comparing: if row 100
        // of 480 differs, rows 0 to 99 are only compared and 101 to 479 only copied.
        if (!changed && std::memcmp(to, row, size_t(width) * 4) == 0) continue;
        std::memcpy(to, row, size_t(width) * 4);
        changed = true;
    }
    if (changed) {
        w->frameWidth = width;
        w->frameHeight = height;
        w->frameSolid = false;
        w->frameNew = true;
        ++w->frameSerial;
    }
    // Called for an unchanged frame too; frameNew and the serial tell whether the content moved
    // on.
    Ops().present(w);
    return w->frameSerial;
}

u64 PresentFramePart(WindowHandle h, u64 kept, const u32* pixels, int width, int height, int pitchBytes, int x, int y,
                     int partWidth, int partHeight) {
    WindowData* w = Find(h);
    if (!w || !pixels || pitchBytes < width * 4) return 0;
    // The short path holds only if the kept pixels are exactly those the caller last saw, at the
    // same size. Otherwise areas outside the part could be stale, so the whole frame is taken.
    if (kept == 0 || kept != w->frameSerial || w->frameSolid || !HasFrame(*w) || w->frameWidth != width ||
        w->frameHeight != height)
        return PresentFrame(h, pixels, width, height, pitchBytes);
    // Clips the part to the frame: x = -10 with partWidth 50 covers columns 0 to 39. A negative
    // size counts as 0, and an empty part copies nothing.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + std::max(partWidth, 0), width),
              bottom = std::min(y + std::max(partHeight, 0), height);
    u32* base = w->held ? w->held : w->frame.data();
    const size_t pitch = w->held ? size_t(w->heldPitch) : size_t(width);
    bool changed = false;
    for (int r = top; r < bottom && left < right; ++r) {
        // pixels points to the whole frame, not to the part, so rows and columns are counted from
        // the frame's corner.
        const u32* from = reinterpret_cast<const u32*>(reinterpret_cast<const u8*>(pixels) + size_t(r) * pitchBytes);
        u32* to = base + size_t(r) * pitch;
        const size_t bytes = size_t(right - left) * 4;
        if (std::memcmp(to + left, from + left, bytes) == 0) continue;
        std::memcpy(to + left, from + left, bytes);
        changed = true;
    }
    if (changed) {
        ++w->frameSerial;
        // While frameNew is set the whole frame counts as new, and no part needs noting.
        if (!w->frameNew) {
            // Parts join into one bounding rectangle: columns 10 to 20 and then 50 to 60 give 10
            // to 60. An empty stored part is replaced instead, or its old edges would stretch the
            // result.
            const bool none = w->partLeft >= w->partRight || w->partTop >= w->partBottom;
            w->partLeft = none ? left : std::min(w->partLeft, left);
            w->partTop = none ? top : std::min(w->partTop, top);
            w->partRight = none ? right : std::max(w->partRight, right);
            w->partBottom = none ? bottom : std::max(w->partBottom, bottom);
        }
    }
    Ops().present(w);
    return w->frameSerial;
}

void PresentSolidFrame(WindowHandle h, u32 colour, int width, int height) {
    WindowData* w = Find(h);
    if (!w || width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return;
    // Colour and size are enough to know the kept pixels, so a repeated solid frame is neither
    // filled nor compared.
    if (!w->frameSolid || w->solidColour != colour || w->frameWidth != width || w->frameHeight != height) {
        int storePitch = 0;
        u32* store = Ops().frameStore(w, width, height, &storePitch);
        const FrameRows kept = PlaceFrame(w, store, storePitch, width, height);
        for (int y = 0; y < height; ++y) std::fill_n(kept.base + size_t(y) * kept.pitch, size_t(width), colour);
        w->frameWidth = width;
        w->frameHeight = height;
        w->frameSolid = true;
        w->solidColour = colour;
        w->frameNew = true;
        ++w->frameSerial;
    }
    Ops().present(w);
}

// Adds no content, so the serial stays and a caller's kept number remains valid.
void PresentLastFrame(WindowHandle h) {
    WindowData* w = Find(h);
    if (!w || !HasFrame(*w)) return;
    Ops().present(w);
}

}  // namespace host::window
