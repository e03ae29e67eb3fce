/*
 * Turns two kinds of message box request into one ButtonSet and hands it to the active backend.
 * Classic boxes get their buttons from the style bits, custom ones from the caller's array. Both
 * then go through Show, which replaces null texts, copies error boxes to stderr and lets the
 * backend's showBox produce the answer.
 */
#include "host/window/message_box.h"

#include "host/window/detail/backend.h"
#include "host/window/detail/box_loop.h"

namespace host::window {
namespace {

using detail::Button;
using detail::ButtonSet;

const Button kOk = {IDOK, "OK", "ok"};
const Button kCancel = {IDCANCEL, "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b", "cancel"};  // キャンセル
const Button kYes = {IDYES, "\x82\xcd\x82\xa2", "yes"};                                   // はい
const Button kNo = {IDNO, "\x82\xa2\x82\xa2\x82\xa6", "no"};                              // いいえ
const Button kRetry = {IDRETRY, "\x8d\xc4\x8e\x8e\x8d\x73", "retry"};                     // 再試行

// The classic button sets. A box without Cancel cannot be escaped on the
// original; here closing it answers its safe button (OK, or No).
ButtonSet ClassicBox(u32 style) {
    ButtonSet box;
    // The low four bits pick the button set; the icon and default-button bits lie above them.
    switch (style & 0xF) {
        case MB_OKCANCEL:
            box.buttons = {kOk, kCancel};
            box.escapeId = IDCANCEL;
            break;
        case MB_YESNOCANCEL:
            box.buttons = {kYes, kNo, kCancel};
            box.escapeId = IDCANCEL;
            break;
        case MB_YESNO:
            box.buttons = {kYes, kNo};
            box.escapeId = IDNO;
            break;
        case MB_RETRYCANCEL:
            box.buttons = {kRetry, kCancel};
            box.escapeId = IDCANCEL;
            break;
        default:
            box.buttons = {kOk};
            box.escapeId = IDOK;
            break;
    }
    // MB_DEFBUTTON3 on a Yes/No box gives index 2, past its two buttons, so the focus falls back
    // to index 0, Yes.
    size_t def = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
    if (def >= box.buttons.size()) def = 0;
    box.defaultId = box.buttons[def].id;
    return box;
}

bool HasButton(const ButtonSet& box, int id) {
    for (const Button& b : box.buttons)
        if (b.id == id) return true;
    return false;
}

int Show(WindowHandle owner, const char* text, const char* caption, u32 style, const ButtonSet& box, bool* chosen) {
    // Replaced before the error check and the backend call, so both get real strings.
    if (!text) text = "";
    if (!caption) caption = "";
    // An error reaches the log of whoever started the program, seen or not.
    if (detail::IsErrorBox(style, caption)) detail::WriteBoxToStderr(caption, text);
    // A local flag lets callers pass a null chosen; it stays false unless showBox sets it.
    bool seen = false;
    const int answer = detail::Ops().showBox(owner, text, caption, style, box, &seen);
    if (chosen) *chosen = seen;
    return answer;
}

}  // namespace

int MessageBox(WindowHandle owner, const char* text, const char* caption, u32 style, bool* chosen) {
    return Show(owner, text, caption, style, ClassicBox(style), chosen);
}

int MessageBoxButtons(WindowHandle owner, const char* text, const char* caption, const BoxButton* buttons, int count,
                      int defaultId, int escapeId, bool* chosen) {
    ButtonSet box;
    // A null array or a count of zero or less adds no buttons.
    for (int i = 0; buttons && i < count; ++i) box.buttons.push_back(Button{buttons[i].id, buttons[i].label, nullptr});
    box.escapeId = escapeId;
    box.defaultId = HasButton(box, defaultId) ? defaultId : box.buttons.empty() ? escapeId : box.buttons[0].id;
    // A box with no buttons at all still needs something to press.
    if (box.buttons.empty()) box.buttons.push_back(Button{escapeId, kOk.label, kOk.keyword});
    return Show(owner, text, caption, MB_OK, box, chosen);
}

}  // namespace host::window
