// Owner of everything the game draws with: the device, the quad renderer and
// the numbered tables of image textures, text textures, render targets and
// movie slots. The rest of the game names slot numbers; the manager forwards to
// the slot's object, and rebuilds every live texture, text texture and playing
// movie after a lost device has been reset.
#pragma once
#include <memory>

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/lazy_array.h"
#include "engine/graphics/quad_renderer.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/text_texture.h"
#include "engine/graphics/texture.h"
#include "engine/media/movie_slot.h"
#include "engine/media/windowed_movie_player.h"
#include "host/sys/types.h"

constexpr int kImageTextureCount = 4096;
constexpr int kTextTextureCount = 100;
constexpr int kRenderTargetCount = 10;
constexpr int kMovieSlotCount = 10;

// How long a lost device makes the frame wait before it is tested again.
constexpr u32 kLostDeviceWaitMs = 1000;

// Holds a text texture's face or a movie's file name whole.
constexpr size_t kResetNameSize = kTextFaceSize > kMovieFileNameSize ? kTextFaceSize : kMovieFileNameSize;

// What one slot needs to come back after a device reset. Memory only.
struct ResetBackupRecord {
    u32* pixels = nullptr;  // width x height, rows width apart (std::malloc)
    u32 width = 0, height = 0;
    char name[kResetNameSize] = {};  // the movie's file name
    i32 size = 0;                    // the text texture's font size
    u32 valid = 0;
    u32 hitMask = 0;
    u8 hitThreshold = 0;
    u32 loop = 0;
    u32 releaseAtEnd = 0;
    // The whole font of a text texture: face, size, weight, colour, antialias.
    TextFontDescription font;
};

class GraphicsManager {
public:
    GraphicsManager();
    virtual ~GraphicsManager();
    GraphicsManager(const GraphicsManager&) = delete;
    GraphicsManager& operator=(const GraphicsManager&) = delete;

    int InitDevice(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height, u32 fullscreen);
    // InitDevice, then render targets 0 and 1 at the screen size, each cleared.
    int Init(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height, u32 fullscreen);
    // With all clear only the movies and the device go; the destructor frees the rest.
    int Release(int all);
    // Everything but the device itself, which the reset needs.
    int ReleaseAll();

    int DrawTexture(int slot, float x, float y, float z, int textureWidth, int textureHeight, float sourceX,
                    float sourceY, float sourceWidth, float sourceHeight, float alpha, float scaleX, float scaleY,
                    float rotationX, float rotationY, float rotationZ, float centreX, float centreY);
    int DrawTextTexture(int slot, float x, float y, float z, int textureWidth, int textureHeight, float sourceX,
                        float sourceY, float sourceWidth, float sourceHeight, float alpha, float scaleX, float scaleY,
                        float rotationX, float rotationY, float rotationZ, float centreX, float centreY);
    int DrawRenderTarget(int target, float x, float y, float z, int textureWidth, int textureHeight, float sourceX,
                         float sourceY, float sourceWidth, float sourceHeight, float alpha, float scaleX, float scaleY,
                         float rotationX, float rotationY, float rotationZ, float centreX, float centreY);
    int DrawMovie(int slot, float x, float y, float z, int textureWidth, int textureHeight, float sourceX,
                  float sourceY, float sourceWidth, float sourceHeight, float alpha, float scaleX, float scaleY,
                  float rotationX, float rotationY, float rotationZ, float centreX, float centreY);

    int CreateTexture(int slot, u32 width, u32 height, u32 format, u32 pool);
    int LoadTexture(int slot, const ResourceRef& ref, u32 pool);
    int CopyTexture(int source, int destination);
    // The text texture's font settings stay.
    int CreateTextTexture(int slot, u32 width, u32 height, u32 format, u32 pool);
    int CreateRenderTarget(int target, u32 width, u32 height, u32 format);
    int BeginRenderTarget(int target, int clear);
    int EndRenderTarget(int target);
    int ClearRenderTarget(int target);
    int OpenMovie(int slot, const char* path);
    int PlayMovie(int slot, u32 loop, u32 releaseAtEnd);
    int StopMovie(int slot);
    int UpdateMovies(int releaseRequest);

    int BackupForReset();
    int RestoreAfterReset(host::window::WindowHandle window);
    // After a failed present: 1 when the device was reset and everything restored.
    int CheckDevice(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height, u32 fullscreen);

    // The slot's object, or null for a number outside its table.
    Texture* GetTexture(int slot);
    TextTexture* GetTextTexture(int slot);
    RenderTarget* GetRenderTarget(int target);
    MovieSlot* GetMovieSlot(int slot);
    // The device interface, null while there is none.
    host::gpu::Device* Device3D() const { return device.device.get(); }
    int HasBackup() const { return imageBackup != nullptr; }

    GraphicsDevice device;
    QuadRenderer quadRenderer;
    // Built on first use: a game fills a few dozen of their slots.
    LazyArray<Texture, kImageTextureCount> imageTextures;
    LazyArray<TextTexture, kTextTextureCount> textTextures;
    RenderTarget renderTargets[kRenderTargetCount];
    MovieSlot movieSlots[kMovieSlotCount];
    WindowedMoviePlayer windowedMovie;
    std::unique_ptr<ResetBackupRecord[]> imageBackup, textBackup, movieBackup;

private:
    void FreeBackup();
};
