// Owner of everything the game draws with: the device and the numbered tables of
// image textures, text textures, render targets and movie slots. The rest of the
// game names slot numbers; the manager also recovers from a lost device.
#pragma once
#include "engine/graphics/graphics_device.h"
#include "host/sys/types.h"

constexpr int kImageTextureCount = 4096;
constexpr int kTextTextureCount = 100;
constexpr int kRenderTargetCount = 10;
constexpr int kMovieSlotCount = 10;

class GraphicsManager {
public:
    GraphicsManager();
    virtual ~GraphicsManager();
    GraphicsManager(const GraphicsManager&) = delete;
    GraphicsManager& operator=(const GraphicsManager&) = delete;

    int InitDevice(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height,
                   u32 fullscreen);
    // InitDevice, then render targets 0 and 1 at the screen size.
    int Init(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height, u32 fullscreen);
    // With all clear only the movies and the device go; the destructor frees the rest.
    int Release(int all);
    int ReleaseAll();

    int CreateTextTexture(int slot, u32 width, u32 height, u32 format, u32 pool);
    int CreateRenderTarget(int target, u32 width, u32 height, u32 format);
    int BeginRenderTarget(int target, int clear);
    int EndRenderTarget(int target);
    int ClearRenderTarget(int target);
    int UpdateMovies(int releaseRequest);
    // After a failed present: 1 when the device was reset and everything restored.
    int CheckDevice(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height,
                    u32 fullscreen);

    GraphicsDevice device;
};
