/*
 * Keeps the keyboard, mouse-button and pointer state that input messages imply, in one 256-entry
 * table and one position. ApplyInputState feeds it from messages, while SetKeyBit and SetSidedKey
 * change keys directly; MouseKeyBits and MousePosition read it back in the form messages carry.
 * Modifiers occupy three entries, left, right and generic, which have to be kept in step. The
 * remaining functions translate between key codes, button messages and packed coordinates.
 */
#include "host/window/detail/input_state.h"

#include <algorithm>
#include <cstring>

#include "host/window/constants.h"

namespace host::window::detail {
namespace {

// Trivially destructible, so still valid while static destructors run.
u8 g_keyState[256] = {};
int g_mouseX = 0, g_mouseY = 0;

// The cast to i16 restores the sign: a low word of 0xFFFF is -1, a point left of the client area.
int PointX(iptr_t lparam) { return i16(u16(u32(lparam) & 0xFFFF)); }
int PointY(iptr_t lparam) { return i16(u16(u32(lparam) >> 16)); }

bool IsButtonDown(u32 message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

}  // namespace

void SetKeyBit(u32 vk, bool down) {
    if (vk == 0 || vk > 255) return;
    if (down)
        g_keyState[vk] |= 0x80;
    else
        g_keyState[vk] &= u8(~0x80);
}

bool KeyIsDown(u32 vk) { return vk <= 255 && (g_keyState[vk] & 0x80); }

// A pointer to the live table, not a snapshot: later input shows through it.
const u8* KeyStates() { return g_keyState; }

u32 GenericKey(u32 vk) {
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT: return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL: return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU: return VK_MENU;
        default: return vk;
    }
}

// A generic modifier gives its left key, a sided one gives itself, and other keys give 0, which
// callers use as the test for a modifier.
u32 SideKey(u32 vk) {
    switch (vk) {
        case VK_SHIFT: return VK_LSHIFT;
        case VK_CONTROL: return VK_LCONTROL;
        case VK_MENU: return VK_LMENU;
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_LMENU:
        case VK_RMENU: return vk;
        default: return 0;
    }
}

// The generic key stays down while either side is: releasing left shift with right shift held
// leaves VK_SHIFT set. The argument must be a sided modifier, and left + 1 relies on the right
// code following the left.
void SetSidedKey(u32 side, bool down) {
    SetKeyBit(side, down);
    u32 generic = GenericKey(side);
    u32 left = generic == VK_SHIFT ? VK_LSHIFT : generic == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
    SetKeyBit(generic, KeyIsDown(left) || KeyIsDown(left + 1));
}

u32 MouseKeyBits() {
    u32 bits = 0;
    if (KeyIsDown(VK_LBUTTON)) bits |= MK_LBUTTON;
    if (KeyIsDown(VK_RBUTTON)) bits |= MK_RBUTTON;
    if (KeyIsDown(VK_MBUTTON)) bits |= MK_MBUTTON;
    if (KeyIsDown(VK_SHIFT)) bits |= MK_SHIFT;
    if (KeyIsDown(VK_CONTROL)) bits |= MK_CONTROL;
    return bits;
}

void MousePosition(int* x, int* y) {
    *x = g_mouseX;
    *y = g_mouseY;
}

i16 ClampToI16(long v) { return i16(std::clamp(v, -32768L, 32767L)); }

// Coordinates saturate instead of wrapping, so 40000 becomes 32767. The point (-1, 5) packs to
// 0x0005FFFF.
iptr_t PackPoint(int x, int y) { return iptr_t(u32(u16(ClampToI16(x))) | (u32(u16(ClampToI16(y))) << 16)); }

u32 ButtonKey(u32 message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: return VK_LBUTTON;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: return VK_RBUTTON;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: return VK_MBUTTON;
        default: return 0;
    }
}

// Every press is a press: a double-click message never leaves this layer.
u32 PressOfDoubleClick(u32 message) {
    switch (message) {
        case WM_LBUTTONDBLCLK: return WM_LBUTTONDOWN;
        case WM_RBUTTONDBLCLK: return WM_RBUTTONDOWN;
        case WM_MBUTTONDBLCLK: return WM_MBUTTONDOWN;
        default: return message;
    }
}

// Updates state alone and queues nothing. Messages other than keys, moves and button presses or
// releases leave it unchanged; double clicks have to go through PressOfDoubleClick first.
void ApplyInputState(u32 message, uptr_t wparam, iptr_t lparam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP: {
            bool down = message == WM_KEYDOWN;
            u32 vk = u32(wparam);
            u32 side = SideKey(vk);
            // Equal codes mean a sided modifier. An ordinary key has side 0 and ends in the last
            // branch, where SetKeyBit rejects codes 0 and above 255.
            if (side == vk) {
                SetSidedKey(vk, down);
            } else if (side) {
                // A generic modifier: pressed means the left one unless a side is down
                // already; released means both are up.
                if (down && !KeyIsDown(side) && !KeyIsDown(side + 1)) SetKeyBit(side, true);
                if (!down) {
                    SetKeyBit(side, false);
                    SetKeyBit(side + 1, false);
                }
                SetKeyBit(vk, down);
            } else {
                SetKeyBit(vk, down);
            }
            break;
        }
        case WM_MOUSEMOVE:
            g_mouseX = PointX(lparam);
            g_mouseY = PointY(lparam);
            break;
        default:
            if (u32 vk = ButtonKey(message)) {
                // Buttons share the key table, so MouseKeyBits can read them like keys.
                SetKeyBit(vk, IsButtonDown(message));
                g_mouseX = PointX(lparam);
                g_mouseY = PointY(lparam);
            }
            break;
    }
}

void ResetInputState() {
    std::memset(g_keyState, 0, sizeof g_keyState);
    g_mouseX = g_mouseY = 0;
}

}  // namespace host::window::detail
