// Maps native keys to the classic virtual-key codes, and keys to the characters
// a key press types.
#pragma once
#include "host/sys/types.h"

namespace host::window {

// The virtual key of an SDL keycode, 0 for keys the engine has no code for.
// sideKey (may be null) receives the left/right variant kept in the keyboard
// state beside the generic code (VK_LSHIFT for left Shift ...), else 0.
u32 VirtualKeyFromSdl(int sdlKeycode, u32* sideKey);

// The character a key types with the given modifiers (US layout), 0 for none.
// Control with a letter types its control code, as the original keyboard did.
int CharFromVirtualKey(u32 virtualKey, bool shift, bool control);

}  // namespace host::window
