// The keyboard, mouse-button and pointer state that reported input implies,
// and the packing of points and keys into message parameters. Internal to
// host/window; both backends report input through it.
#pragma once
#include "host/sys/types.h"

namespace host::window::detail {

void SetKeyBit(u32 vk, bool down);
bool KeyIsDown(u32 vk);
// The 256 key bytes, high bit set for keys that are down.
const u8* KeyStates();
// The generic key of a sided one (VK_LSHIFT: VK_SHIFT), else the key itself.
u32 GenericKey(u32 vk);
// The side kept for a modifier (VK_SHIFT: VK_LSHIFT, a sided key: itself), else 0.
u32 SideKey(u32 vk);
// Sets a sided modifier; its generic key is down while either side is.
void SetSidedKey(u32 side, bool down);
// MK_* bits of the buttons and modifiers down now.
u32 MouseKeyBits();
// The pointer position of the last mouse message, in client pixels.
void MousePosition(int* x, int* y);

i16 ClampToI16(long v);
// x in the low word, y in the high word, each clamped to signed 16 bits.
iptr_t PackPoint(int x, int y);
// VK_LBUTTON ... of a button message, else 0.
u32 ButtonKey(u32 message);
// The button-down message of a double click; other messages unchanged.
u32 PressOfDoubleClick(u32 message);
// Updates the keyboard, button and pointer state as the message implies.
void ApplyInputState(u32 message, uptr_t wparam, iptr_t lparam);

// Nothing down, pointer at 0,0.
void ResetInputState();

}  // namespace host::window::detail
