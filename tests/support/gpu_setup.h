// Builds software 3D devices, textures and test pictures for the host/gpu tests
// and benchmarks.
#pragma once
#include <vector>

#include "host/gpu/device.h"
#include "host/gpu/driver.h"
#include "host/gpu/sprite.h"
#include "host/sys/types.h"

namespace testsupport {

// A device with a lockable back buffer of this size and format, the given
// depth choice, presenting to `window` (null: nowhere). Null on failure.
host::gpu::DevicePtr MakeGpuDevice(u32 width, u32 height, host::gpu::Format format = host::gpu::Format::A8R8G8B8,
                                   bool depth = false, host::window::Window* window = nullptr);

// A texture of exactly w x h holding `pixels` (A8R8G8B8, rows w apart; written
// in the texture's format). Managed pool unless told otherwise.
host::gpu::TexturePtr MakeGpuTexture(host::gpu::Device& device, u32 w, u32 h, const std::vector<u32>& pixels,
                                     host::gpu::Format format = host::gpu::Format::A8R8G8B8,
                                     host::gpu::Pool pool = host::gpu::Pool::Managed);

// All pixels of a surface as A8R8G8B8, rows width apart (any pool).
std::vector<u32> ReadSurfacePixels(const host::gpu::Surface& surface);
// Fills a surface of any pool from A8R8G8B8 pixels, rows width apart.
void WriteSurfacePixels(host::gpu::Surface& surface, const std::vector<u32>& pixels);

// The fixed states the engine sets before it draws: source-alpha blending,
// linear filtering with clamped edges, texture x diffuse, no lighting, no z.
void SetEngineDrawStates(host::gpu::Device& device);

// Pictures with smooth colour gradients. SoftPicture has alpha that is 255 in
// the middle and falls off over `edge` pixels towards every side, 0 beyond;
// OpaquePicture is alpha 255 everywhere.
std::vector<u32> SoftPicture(u32 w, u32 h, u32 edge, u32 seed);
std::vector<u32> OpaquePicture(u32 w, u32 h, u32 seed);
// Every pixel (and channel) from a small generator: noise, for tests where
// smoothness does not matter.
std::vector<u32> NoisePicture(u32 w, u32 h, u32 seed);

// Largest per-channel difference between two pictures of the same size.
int MaxChannelDiff(const std::vector<u32>& a, const std::vector<u32>& b);

}  // namespace testsupport
