// The one 3D device of the game, its frame (begin, clear, end and present) and
// the lost state after a failed present. The device is always windowed: full
// screen is a display-mode change of the main window.
#pragma once
#include "engine/platform/game_window.h"
#include "host/sys/types.h"
#include "host/window/window.h"

// Texture format and pool numbers as the engine passes them.
constexpr u32 TEXTURE_FORMAT_A8R8G8B8 = 21;
constexpr u32 TEXTURE_POOL_MANAGED = 1;

class GraphicsDevice {
public:
    GraphicsDevice();
    virtual ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // The instance and the full-screen flag are accepted and not used. 1, or 0.
    int Create(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height, u32 fullscreen);
    void Release();
    // 1 when the device could be reset (it is then released), else 0.
    int ResetDevice();
    // 1 when drawing may go on; 0 without a device or while lost.
    int BeginFrame(int clear);
    int Clear();
    // 1, or 0 when lost or the present failed; no device counts as 1.
    int EndFrame(int present);
    int Present();

    int HasDevice() const { return window_ != nullptr; }
    u32 IsLost() const { return lost_; }
    u32 ScreenWidth() const { return width_; }
    u32 ScreenHeight() const { return height_; }
    host::window::WindowHandle Window() const { return window_; }

private:
    host::window::WindowHandle window_ = nullptr;
    u32 width_ = 0, height_ = 0;
    u32 lost_ = 0;
    u32 inScene_ = 0;
    u32 clearColour_ = 0xFF000000u;
    u32* backBuffer_ = nullptr;
};
