/*
 * Checks the two steps from a key press to a character: VirtualKeyFromSdl turns an SDL keycode
 * into a virtual-key code, and CharFromVirtualKey turns that code, with shift and control, into
 * the character typed. Both are run over tables that mix ordinary keys with keys that have no
 * result, which must give 0.
 */
#include "host/window/detail/key_map.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "host/window/constants.h"

namespace hw = host::window;

namespace {

TEST(KeyMapTest, NativeKeysMapToTheClassicCodes) {
    const struct {
        int sdl;
        // Shift, control and alt report the common code in vk and the left or right one in side;
        // other keys have side 0.
        u32 vk, side;
    } cases[] = {
        {SDLK_a, 'A', 0},
        {SDLK_z, 'Z', 0},
        {SDLK_0, '0', 0},
        {SDLK_9, '9', 0},
        {SDLK_F1, hw::VK_F1, 0},
        {SDLK_F8, hw::VK_F8, 0},
        {SDLK_F12, hw::VK_F12, 0},
        {SDLK_RETURN, hw::VK_RETURN, 0},
        {SDLK_KP_ENTER, hw::VK_RETURN, 0},
        {SDLK_ESCAPE, hw::VK_ESCAPE, 0},
        {SDLK_SPACE, hw::VK_SPACE, 0},
        {SDLK_BACKSPACE, hw::VK_BACK, 0},
        {SDLK_LEFT, hw::VK_LEFT, 0},
        {SDLK_DOWN, hw::VK_DOWN, 0},
        {SDLK_PAGEUP, hw::VK_PRIOR, 0},
        {SDLK_KP_7, hw::VK_NUMPAD0 + 7, 0},
        {SDLK_LSHIFT, hw::VK_SHIFT, hw::VK_LSHIFT},
        {SDLK_RSHIFT, hw::VK_SHIFT, hw::VK_RSHIFT},
        {SDLK_RCTRL, hw::VK_CONTROL, hw::VK_RCONTROL},
        {SDLK_LALT, hw::VK_MENU, hw::VK_LMENU},
        {SDLK_SLASH, hw::VK_OEM_2, 0},
        {SDLK_AUDIOPLAY, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a side of 0 must have been written by the call.
        u32 side = 0xFFFF;
        EXPECT_EQ(hw::VirtualKeyFromSdl(c.sdl, &side), c.vk) << "keycode " << c.sdl;
        EXPECT_EQ(side, c.side) << "keycode " << c.sdl;
    }
    // The side may be left out by passing null.
    EXPECT_EQ(hw::VirtualKeyFromSdl(SDLK_b, nullptr), u32('B'));
}

TEST(KeyMapTest, KeysTypeTheirCharacters) {
    const struct {
        u32 vk;
        bool shift, control;
        // Control with a letter gives its place in the alphabet, so C gives 3, while control with
        // a digit gives 0. Shifted digits and signs follow the US layout.
        int ch;
    } cases[] = {
        {'A', false, false, 'a'},
        {'A', true, false, 'A'},
        {'C', false, true, 3},
        {'1', false, false, '1'},
        {'1', true, false, '!'},
        {'0', true, false, ')'},
        {hw::VK_SPACE, false, false, ' '},
        {hw::VK_RETURN, false, false, '\r'},
        {hw::VK_OEM_2, true, false, '?'},
        {hw::VK_NUMPAD0 + 4, false, false, '4'},
        {hw::VK_F1, false, false, 0},
        {hw::VK_SHIFT, true, false, 0},
        {'1', false, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hw::CharFromVirtualKey(c.vk, c.shift, c.control), c.ch) << c.vk << " " << c.shift << c.control;
}

}  // namespace
