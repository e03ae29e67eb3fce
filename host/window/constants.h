// The classic numbers the engine formats, compares and stores: window messages,
// virtual keys, message-box styles and answers, window styles, show commands and
// display-change results.
#pragma once
#include "host/sys/types.h"

namespace host::window {

// Messages
constexpr u32 WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_ACTIVATE = 0x0006, WM_PAINT = 0x000F, WM_CLOSE = 0x0010,
              WM_QUIT = 0x0012, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_COMMAND = 0x0111,
              WM_TIMER = 0x0113, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
              WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206,
              WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A,
              WM_USER = 0x0400;
// Carried in the low word of WM_ACTIVATE's wParam; the high word tells whether the window is
// minimised, so mask with 0xFFFF before comparing. Windows also reports activation by a click as
// 2, so testing for "not WA_INACTIVE" covers more than testing for WA_ACTIVE.
constexpr u32 WA_INACTIVE = 0, WA_ACTIVE = 1;
// One wheel notch, as found in the signed high word of WM_MOUSEWHEEL's wParam. It is an int so
// that turning towards the user stays negative: -240 / 120 is -2, while a u32 divisor would make
// the quotient 35791392.
constexpr int WHEEL_DELTA = 120;
// Button bits in WPARAM of mouse messages.
constexpr u32 MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10;

// Virtual keys (letters and digits are their ASCII upper-case codes).
constexpr u32 VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04, VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D,
              VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
              VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
              VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F2 = 0x71,
              VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78,
              VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2,
              VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5;
// The keypad digits are consecutive from VK_NUMPAD0, so digit n is VK_NUMPAD0 + n: 7 is 0x67, and
// 9 is 0x69, just below VK_MULTIPLY. They differ from the top-row digits, where 7 is 0x37.
constexpr u32 VK_CAPITAL = 0x14, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
              VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;
// Punctuation keys, named by their US-layout characters.
constexpr u32 VK_OEM_1 = 0xBA /* ;: */, VK_OEM_PLUS = 0xBB /* =+ */, VK_OEM_COMMA = 0xBC /* ,< */,
              VK_OEM_MINUS = 0xBD /* -_ */, VK_OEM_PERIOD = 0xBE /* .> */, VK_OEM_2 = 0xBF /* /? */,
              VK_OEM_3 = 0xC0 /* `~ */, VK_OEM_4 = 0xDB /* [{ */, VK_OEM_5 = 0xDC /* \| */, VK_OEM_6 = 0xDD /* ]} */,
              VK_OEM_7 = 0xDE /* '" */;

// Message-box styles and answers.
constexpr u32 MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
              MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
              MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_TOPMOST = 0x40000;
// These are ids, not positions: HitButton gives an index from 0 and a typed terminal number counts
// from 1, so both go through the button list first. With buttons Yes and No, index 1 means IDNO,
// which is 7. No id is 0.
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// Window styles.
constexpr u32 WS_POPUP = 0x80000000u, WS_VISIBLE = 0x10000000u, WS_CAPTION = 0x00C00000u, WS_SYSMENU = 0x00080000u,
              WS_THICKFRAME = 0x00040000u, WS_MINIMIZEBOX = 0x00020000u, WS_MAXIMIZEBOX = 0x00010000u,
              WS_CHILD = 0x40000000u;
// Class styles.
constexpr u32 CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8, CS_CLASSDC = 0x40;

// Show commands.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_SHOW = 5, SW_MINIMIZE = 6,
              SW_RESTORE = 9;

// Display-mode change flags and results.
constexpr u32 CDS_FULLSCREEN = 0x4, CDS_TEST = 0x2, CDS_RESET = 0x40000000u;
// Success is zero, so a result must be compared and not used as a truth value; the type is signed
// because failures are negative, while RESTART is positive. ChangeDisplayMode hands back any
// non-zero backend fault before touching the current mode, and gives BADMODE when the size matches
// neither the desktop nor a listed mode. Under CDS_TEST, SUCCESSFUL means only that the change
// would be accepted.
constexpr int DISP_CHANGE_SUCCESSFUL = 0, DISP_CHANGE_RESTART = 1, DISP_CHANGE_FAILED = -1, DISP_CHANGE_BADMODE = -2;

}  // namespace host::window
