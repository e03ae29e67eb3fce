#include "host/window/message_box.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "host/sys/backend.h"
#include "host/sys/sjis.h"
#include "host/window/detail/native_window.h"
#include "host/window/detail/terminal_question.h"

namespace host::window {
namespace {

struct Button {
    int id;
    const char* label;    // Shift-JIS
    const char* keyword;  // for the terminal
};

const Button kOk = {IDOK, "OK", "ok"};
const Button kCancel = {IDCANCEL, "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b", "cancel"};  // キャンセル
const Button kYes = {IDYES, "\x82\xcd\x82\xa2", "yes"};                                  // はい
const Button kNo = {IDNO, "\x82\xa2\x82\xa2\x82\xa6", "no"};                             // いいえ
const Button kRetry = {IDRETRY, "\x8d\xc4\x8e\x8e\x8d\x73", "retry"};                   // 再試行

struct ButtonSet {
    std::vector<Button> buttons;
    int defaultId = IDOK;
    int escapeId = IDOK;
};

// The classic button sets. A box without Cancel cannot be escaped on the
// original; here closing it answers its safe button (OK, or No).
ButtonSet ClassicBox(u32 style) {
    ButtonSet box;
    switch (style & 0xF) {
    case MB_OKCANCEL: box.buttons = {kOk, kCancel}; box.escapeId = IDCANCEL; break;
    case MB_YESNOCANCEL: box.buttons = {kYes, kNo, kCancel}; box.escapeId = IDCANCEL; break;
    case MB_YESNO: box.buttons = {kYes, kNo}; box.escapeId = IDNO; break;
    case MB_RETRYCANCEL: box.buttons = {kRetry, kCancel}; box.escapeId = IDCANCEL; break;
    default: box.buttons = {kOk}; box.escapeId = IDOK; break;
    }
    size_t def = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
    if (def >= box.buttons.size()) def = 0;
    box.defaultId = box.buttons[def].id;
    return box;
}

struct ShownRecord {
    std::string text, caption;
    u32 style;
    int answer;
};

struct State {
    std::deque<int> answers;
    std::deque<ShownRecord> shown;  // a deque keeps earlier records' texts in place
    headless::UnansweredHook hook = nullptr;
};

State& S() {
    static State* state = new State;
    return *state;
}

void AbortUnanswered(const char* text, const char* caption) {
    std::fprintf(stderr, "message box without a queued answer: [%s] %s\n", sys::SjisToUtf8(caption).c_str(),
                 sys::SjisToUtf8(text).c_str());
    std::abort();
}

void ResetHeadlessState() {
    State& s = S();
    s.answers.clear();
    s.shown.clear();
    s.hook = nullptr;
}

const bool g_registered = (RegisterHeadlessReset(&ResetHeadlessState), true);

int AnswerHeadless(const char* text, const char* caption, u32 style, const ButtonSet& box) {
    State& s = S();
    int answer;
    if (!s.answers.empty()) {
        answer = s.answers.front();
        s.answers.pop_front();
    } else {
        (s.hook ? s.hook : &AbortUnanswered)(text, caption);
        answer = box.escapeId;
    }
    s.shown.push_back(ShownRecord{text, caption, style, answer});
    return answer;
}

bool HasButton(const ButtonSet& box, int id) {
    for (const Button& b : box.buttons)
        if (b.id == id) return true;
    return false;
}

u32 IconFlags(u32 style) {
    switch (style & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

int AnswerReal(WindowHandle owner, const char* text, const char* caption, u32 style, const ButtonSet& box) {
    std::string utf8Text = sys::SjisToUtf8(text), utf8Caption = sys::SjisToUtf8(caption);
    std::vector<std::string> labels;
    for (const Button& b : box.buttons) labels.push_back(sys::SjisToUtf8(b.label ? b.label : ""));

    // A modal box takes the mouse from the window, as it always did.
    if (GetCapture()) ReleaseCapture();
    std::vector<SDL_MessageBoxButtonData> sdlButtons;
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        SDL_MessageBoxButtonData d{};
        if (box.buttons[i].id == box.defaultId) d.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (box.buttons[i].id == box.escapeId) d.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        d.buttonid = int(i);
        d.text = labels[i].c_str();
        sdlButtons.push_back(d);
    }
    SDL_MessageBoxData data{};
    data.flags = IconFlags(style) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = NativeWindowOf(owner);
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = int(sdlButtons.size());
    data.buttons = sdlButtons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) == 0) {
        if (pressed >= 0 && size_t(pressed) < box.buttons.size()) return box.buttons[size_t(pressed)].id;
        return box.escapeId;
    }
    // No display to show it on: ask on the terminal, if there is one.
    std::vector<TerminalChoice> choices;
    for (size_t i = 0; i < box.buttons.size(); ++i)
        choices.push_back(TerminalChoice{box.buttons[i].id, labels[i].c_str(), box.buttons[i].keyword});
    return AskOnTerminal(utf8Caption.c_str(), utf8Text.c_str(), choices.data(), int(choices.size()), box.defaultId,
                         box.escapeId);
}

int Show(WindowHandle owner, const char* text, const char* caption, u32 style, const ButtonSet& box) {
    (void)g_registered;
    if (!text) text = "";
    if (!caption) caption = "";
    if (IsHeadless()) return AnswerHeadless(text, caption, style, box);
    return AnswerReal(owner, text, caption, style, box);
}

}  // namespace

int MessageBox(WindowHandle owner, const char* text, const char* caption, u32 style) {
    return Show(owner, text, caption, style, ClassicBox(style));
}

int MessageBoxButtons(WindowHandle owner, const char* text, const char* caption, const BoxButton* buttons, int count,
                      int defaultId, int escapeId) {
    ButtonSet box;
    for (int i = 0; buttons && i < count; ++i) box.buttons.push_back(Button{buttons[i].id, buttons[i].label, nullptr});
    box.escapeId = escapeId;
    box.defaultId = HasButton(box, defaultId) ? defaultId : box.buttons.empty() ? escapeId : box.buttons[0].id;
    // A box with no buttons at all still needs something to press.
    if (box.buttons.empty()) box.buttons.push_back(Button{escapeId, kOk.label, kOk.keyword});
    return Show(owner, text, caption, MB_OK, box);
}

namespace headless {

void QueueAnswer(int answer) { S().answers.push_back(answer); }
int QueuedAnswers() { return int(S().answers.size()); }
int BoxCount() { return int(S().shown.size()); }

ShownBox Box(int index) {
    const auto& shown = S().shown;
    if (index < 0 || size_t(index) >= shown.size()) return ShownBox{"", "", 0, 0};
    const ShownRecord& r = shown[size_t(index)];
    return ShownBox{r.text.c_str(), r.caption.c_str(), r.style, r.answer};
}

void SetUnansweredHook(UnansweredHook hook) { S().hook = hook; }

}  // namespace headless

}  // namespace host::window
