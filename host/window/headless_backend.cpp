// The headless backend of the window module: windows without a native side,
// input only from the test controls, presents recorded, display modes from a
// table the test sets, and message-box answers from a queue the test fills or
// from the test's input to a box drawn as on the real backend.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host/sys/clock.h"
#include "host/sys/headless.h"
#include "host/sys/instance.h"
#include "host/sys/sjis.h"
#include "host/window/detail/backend.h"
#include "host/window/detail/box_loop.h"
#include "host/window/detail/input_state.h"
#include "host/window/detail/window_model.h"
#include "host/window/headless.h"

namespace host::window {
namespace detail {
namespace {

constexpr DisplayMode kHeadlessModes[] = {
    {800, 600, 32, 60},  {1024, 768, 32, 60},  {1280, 720, 32, 60},
    {1280, 800, 32, 60}, {1280, 1024, 32, 60}, {1920, 1080, 32, 60},
};
constexpr DisplayMode kHeadlessDesktop = {1920, 1080, 32, 60};

// Owns copies of the texts, because the caller's pointers need not outlive the box.
struct ShownRecord {
    std::string text, caption;
    u32 style;
    int answer;
};

// A window surface as the real backend has one: of the client size, rows a
// little wider than the picture.
struct FrameStorage {
    int width = 0, height = 0;
    std::vector<u32> pixels;
};
constexpr int kStoragePad = 3;

// The state of this backend that is not in the shared model. ResetHeadlessRecords restores the
// fields one by one, so a new field needs a line there too.
struct Records {
    std::deque<int> answers;
    std::deque<ShownRecord> shown;  // a deque keeps earlier records' texts in place
    headless::UnansweredHook hook = nullptr;
    bool driveBoxes = false;
    headless::BoxIdleHook idleHook = nullptr;
    bool failWindows = false;
    // Per kind of request: plain, CDS_TEST, CDS_FULLSCREEN, CDS_RESET.
    int requestFault[4] = {DISP_CHANGE_SUCCESSFUL, DISP_CHANGE_SUCCESSFUL, DISP_CHANGE_SUCCESSFUL,
                           DISP_CHANGE_SUCCESSFUL};
    int nativeSyncs = 0;
    bool holdFrames = false;
    std::map<uptr_t, FrameStorage> storage;  // by window id
    std::vector<u32> heldCopy;               // LastFrame of a held frame
};

// Allocated once and not destroyed, so it stays usable while static destructors run.
Records& R() {
    static Records* records = new Records;
    return *records;
}

bool OpenNative(WindowData*) { return !R().failWindows; }

// The frame goes back to the window before the storage that holds it is erased.
void CloseNative(WindowData* w) {
    TakeFrameBack(w);
    R().storage.erase(w->id);
}

void RetitleNative(WindowData*) {}

// The storage follows the client size; the frame it held is handed back first.
FrameStorage* StorageOf(WindowData* w) {
    // Turning holding off makes this answer null but leaves existing storage in place until its
    // window closes or the records are reset.
    if (!R().holdFrames || !IsTopLevel(*w)) return nullptr;
    int width = 0, height = 0;
    ClientSizeOf(*w, &width, &height);
    FrameStorage& s = R().storage[w->id];
    if (s.width != width || s.height != height) {
        TakeFrameBack(w);
        s.width = width;
        s.height = height;
        // A 640x480 client area gets 643 pixels a row, 308640 in total. The assignment overwrites
        // the old picture, which is why the frame is taken back above.
        s.pixels.assign(size_t(width + kStoragePad) * size_t(height), 0);
    }
    return &s;
}

void SyncNative(WindowData* w) {
    ++R().nativeSyncs;
    StorageOf(w);
}

// Null means the backend offers no storage for this size. Rows are pitchPixels apart, so a caller
// that steps by width would shear the picture.
u32* FrameStore(WindowData* w, int width, int height, int* pitchPixels) {
    FrameStorage* s = StorageOf(w);
    if (!s || s->width != width || s->height != height) return nullptr;
    *pitchPixels = width + kStoragePad;
    return s->pixels.data();
}

void PumpEvents() {}
void Present(WindowData* w) { RecordPresent(*w); }
void CaptureMouse(WindowData*, bool) {}
void LeaveCursor(bool) {}

void ReadDisplayModes(DisplayMode* desktop, std::vector<DisplayMode>* modes) {
    *desktop = kHeadlessDesktop;
    modes->assign(std::begin(kHeadlessModes), std::end(kHeadlessModes));
}

// The index into requestFault. With several flags the first test wins: CDS_TEST | CDS_FULLSCREEN
// counts as a test.
int RequestKind(u32 flags) {
    if (flags & CDS_TEST) return 1;
    if (flags & CDS_FULLSCREEN) return 2;
    if (flags & CDS_RESET) return 3;
    return 0;
}

int DisplayChangeFault(u32 flags) { return R().requestFault[RequestKind(flags)]; }

void AbortUnanswered(const char* text, const char* caption) {
    std::fprintf(stderr, "message box without a queued answer: [%s] %s\n", sys::SjisToUtf8(caption).c_str(),
                 sys::SjisToUtf8(text).c_str());
    std::abort();
}

// Tries a queued answer first, then the drawn box if driving is on, then the unanswered hook.
// chosen becomes false just in the last case, where a hook that returns leaves the box with its
// escape answer.
int AnswerBox(WindowHandle owner, const char* text, const char* caption, u32 style, const ButtonSet& box,
              bool* chosen) {
    Records& r = R();
    int answer = box.escapeId;
    *chosen = true;
    if (!r.answers.empty()) {
        answer = r.answers.front();
        r.answers.pop_front();
    } else if (!r.driveBoxes || RunDrawnBox(owner, text, caption, style, box, &answer) != BoxOutcome::Chosen) {
        (r.hook ? r.hook : &AbortUnanswered)(text, caption);
        // RunDrawnBox was given a pointer to answer, so the escape answer is set again.
        answer = box.escapeId;
        *chosen = false;
    }
    // Recorded after the answer is known, so a hook running inside the box does not find it in
    // BoxCount yet.
    r.shown.push_back(ShownRecord{text, caption, style, answer});
    return answer;
}

// The test's idle hook is the only source of more input.
bool WaitEvents(u32) {
    Records& r = R();
    if (!r.idleHook) return false;
    // Progress is judged by a changed queue length or a posted quit; a false result says that the
    // hook brought no input.
    const size_t before = Model().queue.size();
    r.idleHook();
    return Model().queue.size() != before || Model().quitPosted;
}

// Sleeps the full time without looking at the queue.
void WaitMessage(u32 ms) { sys::SleepMs(ms); }

}  // namespace

// Designated initialisers must follow the order in which BackendOps declares its members.
const BackendOps kHeadlessBackend = {
    .openNative = &OpenNative,
    .closeNative = &CloseNative,
    .retitleNative = &RetitleNative,
    .syncNative = &SyncNative,
    .pumpEvents = &PumpEvents,
    .frameStore = &FrameStore,
    .present = &Present,
    .captureMouse = &CaptureMouse,
    .showCursor = &LeaveCursor,
    .readDisplayModes = &ReadDisplayModes,
    .displayChangeFault = &DisplayChangeFault,
    .showBox = &AnswerBox,
    .waitEvents = &WaitEvents,
    .waitMessage = &WaitMessage,
};

// Held frames are dropped here without being handed back to their windows. Pointers obtained
// earlier from Box, or from LastFrame for a held frame, become invalid.
void ResetHeadlessRecords() {
    Records& r = R();
    r.answers.clear();
    r.shown.clear();
    r.hook = nullptr;
    r.driveBoxes = false;
    r.idleHook = nullptr;
    r.failWindows = false;
    for (int& fault : r.requestFault) fault = DISP_CHANGE_SUCCESSFUL;
    r.nativeSyncs = 0;
    r.holdFrames = false;
    r.storage.clear();
    r.heldCopy.clear();
}

}  // namespace detail

namespace headless {

using namespace detail;

// Unlike KeyDown and KeyUp, this queues wparam as given, so a sided key code is not turned into
// its generic one.
void PushMessage(WindowHandle h, u32 message, uptr_t wparam, iptr_t lparam) {
    message = PressOfDoubleClick(message);
    ApplyInputState(message, wparam, lparam);
    Enqueue(Message{h, message, wparam, lparam});
}

// VK_RSHIFT sets the right and generic bits and queues VK_SHIFT; a plain VK_SHIFT is taken as the
// left key. Codes outside 1 to 255 are ignored.
void KeyDown(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) return;
    u32 vk = u32(virtualKey), generic = GenericKey(vk);
    // Bit 30 says the key was down before, so it has to be read before the state changes below. It
    // looks at the generic key: pressing right shift while left is held sets it too.
    iptr_t lparam = 1 | (KeyIsDown(generic) ? iptr_t(1) << 30 : 0);
    if (SideKey(vk))
        SetSidedKey(SideKey(vk), true);
    else
        SetKeyBit(vk, true);
    EnqueueInput(InputTarget(), WM_KEYDOWN, generic, lparam);
}

// A generic modifier releases its left side alone, whereas a WM_KEYUP given to PushMessage
// releases both sides.
void KeyUp(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) return;
    u32 vk = u32(virtualKey), generic = GenericKey(vk);
    if (SideKey(vk))
        SetSidedKey(SideKey(vk), false);
    else
        SetKeyBit(vk, false);
    // Repeat count 1, with bit 30 for previously down and bit 31 for the release. The message is
    // queued even if the other side keeps the generic key down.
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
    // The state changes before MouseKeyBits reads it, so a left press carries MK_LBUTTON and its
    // release does not.
    ApplyInputState(message, 0, lparam);
    EnqueueInput(InputTarget(), message, MouseKeyBits(), lparam);
}

void MouseWheel(int delta) {
    // The signed delta sits in the high word: -120 becomes 0xFF88, with the button and modifier
    // bits below it.
    uptr_t wparam = (uptr_t(u16(ClampToI16(delta))) << 16) | MouseKeyBits();
    int x, y;
    MousePosition(&x, &y);
    EnqueueInput(InputTarget(), WM_MOUSEWHEEL, wparam, PackPoint(x, y));
}

int PendingMessages() {
    std::lock_guard<std::recursive_mutex> lock(Model().mutex);
    return int(Model().queue.size());
}

// The size is written even when the result is null. If the window that presented last can no
// longer be found, the model's own lastFrame is used.
const u32* LastFrame(int* width, int* height) {
    ModelState& s = Model();
    if (width) *width = s.lastFrameWidth;
    if (height) *height = s.lastFrameHeight;
    if (const WindowData* w = Find(s.lastFrameWindow)) {
        if (w->held) {
            // The copy lives in the records, so the pointer lasts until the next call that finds a
            // held frame, or a reset.
            R().heldCopy = FrameCopy(*w);
            return R().heldCopy.data();
        }
        return w->frame.empty() ? nullptr : w->frame.data();
    }
    return s.lastFrame.empty() ? nullptr : s.lastFrame.data();
}

int PresentCount() { return Model().presentCount; }
int NativeSyncCount() { return R().nativeSyncs; }
WindowHandle CaptureWindow() { return GetCapture(); }
int CursorCount() { return Model().cursorCount; }

void SimulateOtherWindow(const char* className, const char* title) {
    sys::headless::SimulateOtherInstance(WindowKey(className, title).c_str());
}

void SetDisplayModes(const DisplayMode& desktop, const DisplayMode* modes, int count) {
    SetDisplayTable(desktop, modes, count);
}

// Sets the fault of all four request kinds, replacing what FailDisplayRequest set before.
void FailDisplayChange(int code) {
    for (int& fault : R().requestFault) fault = code;
}

void FailDisplayRequest(u32 flags, int code) { R().requestFault[RequestKind(flags)] = code; }

int DisplayChangeCount() { return DisplayChanges(); }

void QueueAnswer(int answer) { R().answers.push_back(answer); }
int QueuedAnswers() { return int(R().answers.size()); }
int BoxCount() { return int(R().shown.size()); }

// An index out of range gives empty texts and zeros, not null pointers.
ShownBox Box(int index) {
    const auto& shown = R().shown;
    if (index < 0 || size_t(index) >= shown.size()) return ShownBox{"", "", 0, 0};
    const ShownRecord& r = shown[size_t(index)];
    return ShownBox{r.text.c_str(), r.caption.c_str(), r.style, r.answer};
}

void SetUnansweredHook(UnansweredHook hook) { R().hook = hook; }

void DriveBoxes(bool drive) { R().driveBoxes = drive; }
void SetBoxIdleHook(BoxIdleHook hook) { R().idleHook = hook; }
WindowHandle BoxWindow() { return RunningBoxWindow(); }

// Leaves the outputs untouched when it returns false; null outputs are skipped.
bool BoxButton(int index, int* x, int* y, int* width, int* height) {
    BoxRect r;
    if (!RunningBoxButton(index, &r)) return false;
    if (x) *x = r.x;
    if (y) *y = r.y;
    if (width) *width = r.width;
    if (height) *height = r.height;
    return true;
}

void FailWindows(bool fail) { R().failWindows = fail; }

void HoldFramesInBackend(bool hold) { R().holdFrames = hold; }

// Counts capacity, not size, at 4 bytes a pixel, so a frame that was emptied but kept its buffer
// still shows up.
i64 WindowFrameBytes() {
    i64 bytes = 0;
    for (const auto& w : Model().windows) bytes += i64(w->frame.capacity()) * 4;
    return bytes;
}

}  // namespace headless

}  // namespace host::window
