#include "host/window/detail/box_loop.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "host/sys/sjis.h"
#include "host/window/detail/input_state.h"
#include "host/window/detail/terminal_question.h"
#include "host/window/detail/window_model.h"
#include "host/window/display.h"

namespace host::window::detail {
namespace {

constexpr u32 kWaitMs = 10;
constexpr u32 kBlankFrame = 0xFF000000u;
constexpr u32 kOwnWindowStyle = WS_CAPTION | WS_SYSMENU;
// Where the desktop cannot be read, the box window is placed as on one of this size.
constexpr int kFallbackDesktopWidth = 1024, kFallbackDesktopHeight = 768;
const char kErrorWord[] = "\x83\x47\x83\x89\x81\x5b";  // エラー

struct Session {
    const ButtonSet* box = nullptr;
    WindowHandle window = nullptr;
    bool own = false;  // a window of the box's own, destroyed with it
    // The frame the window had before the box, given back afterwards.
    std::vector<u32> savedFrame;
    int savedWidth = 0, savedHeight = 0;
    bool savedSolid = false;
    u32 savedColour = 0;
    std::vector<u32> under;  // the picture under the box, frame-sized
    int width = 0, height = 0;
    int textWidth = 0;
    BoxContent content;
    BoxLayout layout;
    int focus = 0;
    int pressed = -1;     // the button the left button went down on
    u32 armedKey = 0;     // Enter, Space or Escape pressed in the box; it answers on release
    bool held[256] = {};  // keys already down when the box came up
    bool shift = false;   // Shift as of the message being handled, not of the latest event
    bool dirty = true;
};

Session* g_running = nullptr;

bool Usable(const WindowData* w) { return w && IsTopLevel(*w) && w->visible && !w->minimized; }

// The window a box of this owner is drawn in, null when it needs one of its own.
WindowData* HostWindow(WindowHandle owner) {
    if (owner) {
        WindowData* w = Find(owner);
        while (w && !IsTopLevel(*w)) w = Find(w->parent);
        return Usable(w) ? w : nullptr;
    }
    for (auto& w : Model().windows)
        if (Usable(w.get())) return w.get();
    return nullptr;
}

bool IsBoxInput(u32 message) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_MOUSEMOVE:
        case WM_MOUSEWHEEL:
        case WM_CLOSE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK: return true;
        default: return false;
    }
}

// The next message the box takes: its window's input, or anything for a
// window of its own.
bool TakeMessage(const Session& s, Message* out) {
    std::lock_guard<std::recursive_mutex> lock(Model().mutex);
    auto& q = Model().queue;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (it->window == s.window && (s.own || IsBoxInput(it->message))) {
            *out = *it;
            q.erase(it);
            return true;
        }
    }
    return false;
}

void ClientToFrame(const Session& s, iptr_t lparam, int* x, int* y) {
    const int cx = i16(lparam & 0xFFFF), cy = i16((lparam >> 16) & 0xFFFF);
    int cw = 0, ch = 0;
    if (const WindowData* w = Find(s.window)) ClientSizeOf(*w, &cw, &ch);
    *x = (cw > 0 && cx >= 0) ? int(i64(cx) * s.width / cw) : cx;
    *y = (ch > 0 && cy >= 0) ? int(i64(cy) * s.height / ch) : cy;
}

void Present(Session& s, const BoxFont& font) {
    WindowData* w = Find(s.window);
    if (!w) return;
    w->frame = s.under;
    w->held = nullptr;
    DrawBox(font, s.content, s.layout, s.focus, s.pressed, Canvas{w->frame.data(), s.width, s.height, s.width});
    w->frameWidth = s.width;
    w->frameHeight = s.height;
    w->frameSolid = false;
    w->frameNew = true;
    w->needsPaint = false;
    Ops().present(w);
    s.dirty = false;
}

// True when the message ends the box, with *answer set.
bool Handle(Session& s, const Message& m, int* answer) {
    const int count = int(s.box->buttons.size());
    const u32 vk = u32(m.wparam) & 0xFF;
    switch (m.message) {
        case WM_KEYDOWN:
            if (vk == VK_SHIFT) s.shift = true;
            if (s.held[vk]) return false;
            if (vk == VK_RETURN || vk == VK_SPACE || vk == VK_ESCAPE) {
                s.armedKey = vk;
            } else if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_TAB) {
                const bool back = vk == VK_LEFT || (vk == VK_TAB && s.shift);
                s.focus = (s.focus + (back ? count - 1 : 1)) % count;
                s.armedKey = 0;
                s.dirty = true;
            }
            return false;
        case WM_KEYUP:
            if (vk == VK_SHIFT) s.shift = false;
            s.held[vk] = false;
            // A key answers on release, so that the game never sees it still down.
            if (vk != s.armedKey || vk == 0) return false;
            *answer = vk == VK_ESCAPE ? s.box->escapeId : s.box->buttons[size_t(s.focus)].id;
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            int x, y;
            ClientToFrame(s, m.lparam, &x, &y);
            const int hit = HitButton(s.layout, x, y);
            if (hit >= 0) {
                s.pressed = s.focus = hit;
                s.dirty = true;
            }
            return false;
        }
        case WM_LBUTTONUP: {
            if (s.pressed < 0) return false;
            int x, y;
            ClientToFrame(s, m.lparam, &x, &y);
            const int was = s.pressed;
            s.pressed = -1;
            s.dirty = true;
            if (HitButton(s.layout, x, y) != was) return false;
            *answer = s.box->buttons[size_t(was)].id;
            return true;
        }
        case WM_CLOSE: *answer = s.box->escapeId; return true;
        default: return false;
    }
}

void DesktopSize(int* width, int* height) {
    const DisplayMode desktop = CurrentDisplayMode();
    *width = desktop.width ? int(desktop.width) : kFallbackDesktopWidth;
    *height = desktop.height ? int(desktop.height) : kFallbackDesktopHeight;
}

// A window sized to the box, centred on the desktop.
bool OpenOwnWindow(Session& s, const BoxFont& font, const char* caption) {
    int dw, dh;
    DesktopSize(&dw, &dh);
    s.textWidth = BoxTextWidth(font, dw);
    MeasureBox(font, s.content, s.textWidth, &s.width, &s.height);
    WindowDesc desc;
    desc.className = "";
    desc.title = caption;
    desc.style = kOwnWindowStyle;
    AdjustWindowSize(desc.style, s.width, s.height, &desc.outerWidth, &desc.outerHeight);
    desc.x = std::max(0, (dw - desc.outerWidth) / 2);
    desc.y = std::max(0, (dh - desc.outerHeight) / 2);
    s.window = CreateModuleWindow(desc);
    if (!s.window) return false;
    s.own = true;
    ShowWindow(s.window, SW_SHOW);
    s.under.assign(size_t(s.width) * size_t(s.height), kBlankFrame);
    return true;
}

// The picture the box goes over: the window's last frame, or black at its client size.
void FrameSize(const WindowData& w, int* width, int* height) {
    if (HasFrame(w)) {
        *width = w.frameWidth;
        *height = w.frameHeight;
        return;
    }
    ClientSizeOf(w, width, height);
    *width = std::max(1, *width);
    *height = std::max(1, *height);
}

void UseHostWindow(Session& s, const BoxFont& font, WindowData* w) {
    s.window = HandleOf(w);
    s.savedFrame = FrameCopy(*w);
    s.savedWidth = w->frameWidth;
    s.savedHeight = w->frameHeight;
    s.savedSolid = w->frameSolid;
    s.savedColour = w->solidColour;
    FrameSize(*w, &s.width, &s.height);
    if (!s.savedFrame.empty())
        s.under = s.savedFrame;
    else
        s.under.assign(size_t(s.width) * size_t(s.height), kBlankFrame);
    DimCanvas(Canvas{s.under.data(), s.width, s.height, s.width});
    s.textWidth = BoxTextWidth(font, s.width);
}

void Close(Session& s) {
    if (s.own) {
        DestroyWindow(s.window);
        return;
    }
    WindowData* w = Find(s.window);
    if (!w) return;
    w->frame = std::move(s.savedFrame);
    w->held = nullptr;
    w->frameWidth = s.savedWidth;
    w->frameHeight = s.savedHeight;
    w->frameSolid = s.savedSolid;
    w->solidColour = s.savedColour;
    w->frameNew = true;
    StoreFrame(w);
    // The game's own frame goes back at once: the next one it draws may be
    // found unchanged and never presented.
    if (HasFrame(*w))
        Ops().present(w);
    else
        w->needsPaint = true;
}

}  // namespace

BoxOutcome RunDrawnBox(WindowHandle owner, const char* text, const char* caption, u32 style, const ButtonSet& box,
                       int* answer) {
    *answer = box.escapeId;
    if (box.buttons.empty()) return BoxOutcome::NotShown;
    Session s;
    s.box = &box;
    s.content.caption = caption;
    s.content.text = text;
    s.content.error = IsErrorBox(style, caption);
    for (const Button& b : box.buttons) s.content.labels.push_back(b.label ? b.label : "");
    for (size_t i = 0; i < box.buttons.size(); ++i)
        if (box.buttons[i].id == box.defaultId) s.focus = int(i);
    for (u32 vk = 0; vk < 256; ++vk) s.held[vk] = KeyIsDown(vk);
    s.shift = KeyIsDown(VK_SHIFT);

    WindowData* host = HostWindow(owner);
    int cell;
    if (host) {
        int width, height;
        FrameSize(*host, &width, &height);
        cell = BoxCellHeight(height);
    } else {
        int width, height;
        DesktopSize(&width, &height);
        cell = BoxCellHeight(height * 2 / 3);
    }
    BoxFont font(cell);
    if (!font.ok()) return BoxOutcome::NotShown;
    if (host)
        UseHostWindow(s, font, host);
    else if (!OpenOwnWindow(s, font, caption))
        return BoxOutcome::NotShown;
    s.layout = LayoutBox(font, s.content, s.width, s.height, s.textWidth);

    // A modal box takes the mouse from the window, and shows a hidden cursor.
    if (GetCapture()) ReleaseCapture();
    ModelState& model = Model();
    if (model.cursorCount < 0) Ops().showCursor(true);
    const WindowHandle outerModal = model.modal;
    model.modal = s.window;
    Session* outerRunning = g_running;
    g_running = &s;

    BoxOutcome outcome = BoxOutcome::Unanswered;
    Present(s, font);
    for (;;) {
        Ops().pumpEvents();
        Message m;
        bool done = false;
        while (!done && TakeMessage(s, &m)) done = Handle(s, m, answer);
        if (done) {
            outcome = BoxOutcome::Chosen;
            break;
        }
        WindowData* w = Find(s.window);
        // A modal loop ends at a quit, which stays posted for the loop outside.
        if (!w || model.quitPosted) break;
        if (s.dirty || w->needsPaint) Present(s, font);
        if (!Ops().waitEvents(kWaitMs)) break;
    }
    if (outcome != BoxOutcome::Chosen) *answer = box.escapeId;

    g_running = outerRunning;
    model.modal = outerModal;
    Close(s);
    if (model.cursorCount < 0) Ops().showCursor(false);
    return outcome;
}

WindowHandle RunningBoxWindow() { return g_running ? g_running->window : nullptr; }

bool RunningBoxButton(int index, BoxRect* client) {
    if (!g_running || index < 0 || size_t(index) >= g_running->layout.buttons.size()) return false;
    const Session& s = *g_running;
    BoxRect r = s.layout.buttons[size_t(index)];
    int cw = s.width, ch = s.height;
    if (const WindowData* w = Find(s.window)) ClientSizeOf(*w, &cw, &ch);
    if (s.width > 0 && s.height > 0 && (cw != s.width || ch != s.height)) {
        const int x0 = int(i64(r.x) * cw / s.width), y0 = int(i64(r.y) * ch / s.height);
        const int x1 = int(i64(r.x + r.width) * cw / s.width), y1 = int(i64(r.y + r.height) * ch / s.height);
        r = BoxRect{x0, y0, x1 - x0, y1 - y0};
    }
    *client = r;
    return true;
}

int ShowBoxOrAsk(WindowHandle owner, const char* text, const char* caption, u32 style, const ButtonSet& box,
                 bool* chosen) {
    int answer = box.escapeId;
    const BoxOutcome outcome = RunDrawnBox(owner, text, caption, style, box, &answer);
    if (outcome != BoxOutcome::NotShown) {
        *chosen = outcome == BoxOutcome::Chosen;
        return answer;
    }
    // No display to show it on: ask on the terminal, if there is one.
    const std::string utf8Text = sys::SjisToUtf8(text), utf8Caption = sys::SjisToUtf8(caption);
    std::vector<std::string> labels;
    for (const Button& b : box.buttons) labels.push_back(sys::SjisToUtf8(b.label ? b.label : ""));
    std::vector<TerminalChoice> choices;
    for (size_t i = 0; i < box.buttons.size(); ++i)
        choices.push_back(TerminalChoice{box.buttons[i].id, labels[i].c_str(), box.buttons[i].keyword});
    if (AskOnTerminal(utf8Caption.c_str(), utf8Text.c_str(), choices.data(), int(choices.size()), box.defaultId,
                      &answer)) {
        *chosen = true;
        return answer;
    }
    // Nobody saw it: the text is left on stderr (an error box's is there already).
    if (!IsErrorBox(style, caption)) WriteBoxToStderr(caption, text);
    *chosen = false;
    return box.escapeId;
}

bool IsErrorBox(u32 style, const char* caption) {
    if ((style & 0xF0) == MB_ICONERROR) return true;
    if (!caption) return false;
    const size_t n = std::strlen(caption);
    const size_t word = sizeof kErrorWord - 1;
    for (size_t i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(caption[i]);
        if (sys::IsSjisLead(b) && i + 1 < n) {
            if (n - i >= word && std::memcmp(caption + i, kErrorWord, word) == 0) return true;
            i += 2;
            continue;
        }
        if (n - i >= 5 && strncasecmp(caption + i, "error", 5) == 0) return true;
        ++i;
    }
    return false;
}

void WriteBoxToStderr(const char* caption, const char* text) {
    const std::string line = sys::SjisToUtf8(caption ? caption : "") + ": " + sys::SjisToUtf8(text ? text : "") + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace host::window::detail
