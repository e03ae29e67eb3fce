/*
 * Translates SDL key codes to virtual-key codes, and virtual-key codes to the characters they
 * type. Both directions compute letters and digits from their ASCII order and look other keys up
 * in a constant table, from which 0 comes back when there is no entry. The two functions keep no
 * state: the caller passes shift and control in.
 */
#include "host/window/detail/key_map.h"

#include <SDL2/SDL_keycode.h>

#include "host/window/constants.h"

namespace host::window {
namespace {

// For a modifier, vk is the generic code and side tells left from right; side is 0 for other keys.
struct KeyEntry {
    int sdl;
    u32 vk;
    u32 side;
};

// Letters and digits follow their ASCII codes and are handled before the table.
constexpr KeyEntry kKeys[] = {
    {SDLK_RETURN, VK_RETURN, 0},
    {SDLK_KP_ENTER, VK_RETURN, 0},
    {SDLK_ESCAPE, VK_ESCAPE, 0},
    {SDLK_SPACE, VK_SPACE, 0},
    {SDLK_BACKSPACE, VK_BACK, 0},
    {SDLK_TAB, VK_TAB, 0},
    {SDLK_LEFT, VK_LEFT, 0},
    {SDLK_UP, VK_UP, 0},
    {SDLK_RIGHT, VK_RIGHT, 0},
    {SDLK_DOWN, VK_DOWN, 0},
    {SDLK_PAGEUP, VK_PRIOR, 0},
    {SDLK_PAGEDOWN, VK_NEXT, 0},
    {SDLK_HOME, VK_HOME, 0},
    {SDLK_END, VK_END, 0},
    {SDLK_INSERT, VK_INSERT, 0},
    {SDLK_DELETE, VK_DELETE, 0},
    {SDLK_PAUSE, VK_PAUSE, 0},
    {SDLK_CAPSLOCK, VK_CAPITAL, 0},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK, 0},
    {SDLK_SCROLLLOCK, VK_SCROLL, 0},
    {SDLK_LSHIFT, VK_SHIFT, VK_LSHIFT},
    {SDLK_RSHIFT, VK_SHIFT, VK_RSHIFT},
    {SDLK_LCTRL, VK_CONTROL, VK_LCONTROL},
    {SDLK_RCTRL, VK_CONTROL, VK_RCONTROL},
    {SDLK_LALT, VK_MENU, VK_LMENU},
    {SDLK_RALT, VK_MENU, VK_RMENU},
    {SDLK_F1, VK_F1, 0},
    {SDLK_F2, VK_F2, 0},
    {SDLK_F3, VK_F3, 0},
    {SDLK_F4, VK_F4, 0},
    {SDLK_F5, VK_F5, 0},
    {SDLK_F6, VK_F6, 0},
    {SDLK_F7, VK_F7, 0},
    {SDLK_F8, VK_F8, 0},
    {SDLK_F9, VK_F9, 0},
    {SDLK_F10, VK_F10, 0},
    {SDLK_F11, VK_F11, 0},
    {SDLK_F12, VK_F12, 0},
    {SDLK_KP_0, VK_NUMPAD0 + 0, 0},
    {SDLK_KP_1, VK_NUMPAD0 + 1, 0},
    {SDLK_KP_2, VK_NUMPAD0 + 2, 0},
    {SDLK_KP_3, VK_NUMPAD0 + 3, 0},
    {SDLK_KP_4, VK_NUMPAD0 + 4, 0},
    {SDLK_KP_5, VK_NUMPAD0 + 5, 0},
    {SDLK_KP_6, VK_NUMPAD0 + 6, 0},
    {SDLK_KP_7, VK_NUMPAD0 + 7, 0},
    {SDLK_KP_8, VK_NUMPAD0 + 8, 0},
    {SDLK_KP_9, VK_NUMPAD0 + 9, 0},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY, 0},
    {SDLK_KP_PLUS, VK_ADD, 0},
    {SDLK_KP_MINUS, VK_SUBTRACT, 0},
    {SDLK_KP_PERIOD, VK_DECIMAL, 0},
    {SDLK_KP_DIVIDE, VK_DIVIDE, 0},
    {SDLK_SEMICOLON, VK_OEM_1, 0},
    {SDLK_EQUALS, VK_OEM_PLUS, 0},
    {SDLK_COMMA, VK_OEM_COMMA, 0},
    {SDLK_MINUS, VK_OEM_MINUS, 0},
    {SDLK_PERIOD, VK_OEM_PERIOD, 0},
    {SDLK_SLASH, VK_OEM_2, 0},
    {SDLK_BACKQUOTE, VK_OEM_3, 0},
    {SDLK_LEFTBRACKET, VK_OEM_4, 0},
    {SDLK_BACKSLASH, VK_OEM_5, 0},
    {SDLK_RIGHTBRACKET, VK_OEM_6, 0},
    {SDLK_QUOTE, VK_OEM_7, 0},
};

// The character without and with shift. Keys that type the same either way repeat it.
struct CharEntry {
    u32 vk;
    char plain, shifted;
};

// The shifted characters follow the US layout, whatever layout the host uses.
constexpr CharEntry kChars[] = {
    {VK_SPACE, ' ', ' '},     {VK_RETURN, '\r', '\r'},   {VK_BACK, '\b', '\b'},   {VK_TAB, '\t', '\t'},
    {VK_ESCAPE, 0x1B, 0x1B},  {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},
    {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},
    {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'},
    {VK_DIVIDE, '/', '/'},
};

}  // namespace

// Return and keypad Enter both give VK_RETURN, so they cannot be told apart afterwards. Right
// shift gives VK_SHIFT with VK_RSHIFT in sideKey, which may be null if the caller does not need
// the side.
u32 VirtualKeyFromSdl(int sdlKeycode, u32* sideKey) {
    // Cleared first, so the early returns for letters and digits, and an unknown key, leave 0
    // rather than an old value.
    if (sideKey) *sideKey = 0;
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return u32('A' + (sdlKeycode - SDLK_a));
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return u32('0' + (sdlKeycode - SDLK_0));
    for (const KeyEntry& k : kKeys) {
        if (k.sdl == sdlKeycode) {
            if (sideKey) *sideKey = k.side;
            return k.vk;
        }
    }
    return 0;
}

// A result of 0 means the key types nothing, as with the arrows. Caps lock is not considered: the
// case of a letter depends on shift alone.
int CharFromVirtualKey(u32 vk, bool shift, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        // Control with a letter gives the ASCII control codes 1 to 26, so C gives 3, and shift
        // makes no difference.
        if (control) return int(vk - 'A' + 1);
        return shift ? int(vk) : int(vk - 'A' + 'a');
    }
    // Past the letters, control suppresses the character, for Return and Tab as well.
    if (control) return 0;
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit: shift with 2 picks entry 2, '@', and 0 picks ')'.
        static const char kShiftedDigits[] = ")!@#$%^&*(";
        return shift ? kShiftedDigits[vk - '0'] : int(vk);
    }
    // Keypad digits ignore shift. They are computed here because kChars holds just the keypad's
    // operators and decimal point.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return int('0' + (vk - VK_NUMPAD0));
    for (const CharEntry& c : kChars) {
        if (c.vk == vk) return shift ? c.shifted : c.plain;
    }
    return 0;
}

}  // namespace host::window
