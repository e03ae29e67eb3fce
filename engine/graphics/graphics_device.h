// The one 3D device of the game with its sprite interface: creation through a
// fixed ladder of fallbacks, the fixed states all drawing relies on, the frame
// (begin, clear, end and present), the lost state after a failed present, the
// reset, the camera and the back-buffer copy for thumbnails and photos. The
// device is always windowed: full screen is a display-mode change of the main
// window.
#pragma once
#include "engine/platform/game_window.h"
#include "host/gpu/device.h"
#include "host/gpu/driver.h"
#include "host/gpu/matrix.h"
#include "host/gpu/sprite.h"
#include "host/gpu/types.h"
#include "host/sys/types.h"
#include "host/window/window.h"

// Texture format and pool numbers as the engine passes them.
constexpr u32 TEXTURE_FORMAT_A8R8G8B8 = 21;
constexpr u32 TEXTURE_POOL_DEFAULT = 0;
constexpr u32 TEXTURE_POOL_MANAGED = 1;

// A graphics adapter whose largest texture is smaller gets a warning.
constexpr u32 kMinTextureSide = 2048;
// The default camera stands this far from the picture per pixel of screen width.
constexpr float kDefaultCameraDistance = 0.00090514123f;
constexpr float kDefaultFieldOfView = 45.0f;

class GraphicsDevice {
public:
    GraphicsDevice();
    virtual ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // The instance and the full-screen flag are accepted and not used. 1, or 0
    // after a message box.
    int Create(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height, u32 fullscreen);
    // The last fallback of Create: no depth buffer, swap effect Discard. 1 or 0.
    int CreateWindowedDevice(host::window::WindowHandle window, u32 width, u32 height);
    void Release();
    // 1 when the device could be reset (it is then released), else 0.
    int ResetDevice();
    // 1 when drawing may go on; 0 without a device, while lost, or when the
    // scene cannot begin.
    int BeginFrame(int clear);
    int Clear();
    // 1, or 0 when lost or the present failed; no device counts as 1.
    int EndFrame(int present);
    int Present();

    int SetBlendNormal();
    int SetBlendAdditive();
    int SetDefaultCamera();
    int SetCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX, float upY,
                  float upZ, float fieldOfView);
    int ApplyCullMode();
    // width x height pixels from (x, y) of the back buffer as 3-byte B, G, R,
    // rows width x 3 apart. 0 when the rectangle does not lie inside it.
    int CaptureBackBuffer(u8* out, int x, int y, int width, int height);

    // The drawing states every frame and every render target begins with.
    static void ApplyDrawStates(host::gpu::Device* device);

    int HasDevice() const { return device != nullptr; }
    u32 IsLost() const { return lost; }
    u32 ScreenWidth() const { return screenWidth; }
    u32 ScreenHeight() const { return screenHeight; }
    host::window::WindowHandle Window() const { return window; }

    host::gpu::DriverPtr direct3d;
    host::gpu::DevicePtr device;
    host::gpu::SpritePtr sprite;
    host::gpu::PresentParams presentParams;
    host::gpu::Caps capabilities;
    host::gpu::DisplayMode desktopMode;
    u32 handedness = 1;
    u32 screenWidth = 0, screenHeight = 0;
    u32 lost = 0;
    u32 inScene = 0;
    u32 clearColour = 0xFF000000u;
    host::window::WindowHandle window = nullptr;
    float camera[3][3] = {};  // eye, target, up
    host::gpu::Matrix view, projection;

private:
    // Tries the device types and behaviours in order; 1 at the first success.
    int TryLadder(host::window::WindowHandle window, const u32 (*ladder)[2], int steps,
                  const host::gpu::PresentParams& params);
};
