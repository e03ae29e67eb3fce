/*
 * Sets up what a rendering test needs and measures what comes out. Pictures travel as flat vectors
 * of 32-bit A8R8G8B8 values with no gaps between rows, while surfaces have their own pitch and
 * format, so the read and write helpers convert one row at a time. The picture makers depend only
 * on their arguments, which makes them repeatable, and MaxChannelDiff reduces two pictures to one
 * number that a test can hold against a tolerance.
 */
#include "tests/support/gpu_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/gpu/pixel_format.h"

namespace testsupport {

using namespace host::gpu;

DevicePtr MakeGpuDevice(u32 width, u32 height, Format format, bool depth, host::window::Window* window) {
    DriverPtr driver = CreateDriver();
    if (!driver) return nullptr;
    PresentParams p;
    p.backBufferWidth = width;
    p.backBufferHeight = height;
    p.backBufferFormat = format;
    p.swapEffect = SwapEffect::Copy;
    p.windowed = true;
    p.enableAutoDepthStencil = depth;
    p.autoDepthStencilFormat = depth ? Format::D16 : Format::Unknown;
    p.flags = PRESENTFLAG_LOCKABLE_BACKBUFFER;
    DevicePtr device;
    // A non-zero result counts as failure here and gives the caller null.
    if (driver->CreateDevice(0, DeviceType::Hal, window, CREATE_HARDWARE_VERTEXPROCESSING, &p, &device)) return nullptr;
    return device;
}

TexturePtr MakeGpuTexture(Device& device, u32 w, u32 h, const std::vector<u32>& pixels, Format format, Pool pool) {
    TexturePtr t;
    if (device.CreateTexture(w, h, 0, format, pool, &t)) return nullptr;
    WriteSurfacePixels(*t->Level0(), pixels);
    return t;
}

std::vector<u32> ReadSurfacePixels(const Surface& s) {
    const SurfaceDesc& d = s.Desc();
    std::vector<u32> out(size_t(d.width) * d.height);
    // Pitch is the step in bytes from one surface row to the next and need not equal the width in
    // pixels, so each row's start is worked out afresh on both sides.
    for (u32 y = 0; y < d.height; ++y)
        ReadPixels(d.format, s.ReadBits() + size_t(y) * s.Pitch(), &out[size_t(y) * d.width], int(d.width));
    return out;
}

void WriteSurfacePixels(Surface& s, const std::vector<u32>& pixels) {
    const SurfaceDesc& d = s.Desc();
    // A vector too short for the surface leaves it unchanged, as the row loop would read past its
    // end; surplus values are ignored.
    if (pixels.size() < size_t(d.width) * d.height) return;
    for (u32 y = 0; y < d.height; ++y)
        WritePixels(d.format, &pixels[size_t(y) * d.width], s.Bits() + size_t(y) * s.Pitch(), int(d.width));
}

void SetEngineDrawStates(Device& d) {
    d.SetRenderState(RenderState::Lighting, 0u);
    // Source times its alpha plus target times the rest: 200 at alpha 0.25 over 100 gives 50 + 75
    // = 125.
    d.SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    d.SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
    d.SetRenderState(RenderState::AlphaBlendEnable, 1u);
    d.SetRenderState(RenderState::ZEnable, 0u);
    d.SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
    d.SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
    d.SetSamplerState(0, SamplerState::AddressU, TextureAddress::Clamp);
    d.SetSamplerState(0, SamplerState::AddressV, TextureAddress::Clamp);
    d.SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
    d.SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
    d.SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
    d.SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
    d.SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture);
    d.SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Diffuse);
    d.SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Disable);
    d.SetTextureStageState(1, TextureStageState::AlphaOp, TextureOp::Disable);
}

namespace {

// Rounds before it clamps, so 254.6 gives 255 and -3 gives 0. The result fits in one byte, and
// callers shift it into place without a mask.
u32 Channel(double v) {
    long r = std::lround(v);
    return r < 0 ? 0u : (r > 255 ? 255u : u32(r));
}

u32 Gradient(u32 x, u32 y, u32 w, u32 h, u32 seed) {
    // Dividing by the last index makes the ramps run from 0 to exactly 1; a side of one pixel
    // divides by 1 instead of 0.
    double fx = double(x) / (w > 1 ? w - 1 : 1), fy = double(y) / (h > 1 ? h - 1 : 1);
    double ph = seed * 0.7;
    u32 r = Channel(127.5 + 127.5 * std::sin(3.1 * fx + ph));
    u32 g = Channel(127.5 + 127.5 * std::sin(2.3 * fy + 1.7 * fx + ph * 1.3));
    u32 b = Channel(127.5 + 127.5 * std::cos(1.9 * fy - 2.2 * fx + ph * 0.6));
    // The alpha byte stays 0 for the callers to OR in.
    return (r << 16) | (g << 8) | b;
}

}  // namespace

std::vector<u32> SoftPicture(u32 w, u32 h, u32 edge, u32 seed) {
    std::vector<u32> p(size_t(w) * h);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            double d = std::min(std::min(double(x), double(w - 1 - x)), std::min(double(y), double(h - 1 - y)));
            // d is 0 on the border pixels. With edge 4, distances 0, 1 and 2 give alpha 0, 64 and
            // 128, and 4 or more gives 255; edge 0 skips the division and makes every pixel
            // opaque.
            double a = edge ? d / edge : 1.0;
            u32 alpha = Channel(255.0 * (a > 1 ? 1 : a));
            p[size_t(y) * w + x] = (alpha << 24) | Gradient(x, y, w, h, seed);
        }
    return p;
}

std::vector<u32> OpaquePicture(u32 w, u32 h, u32 seed) {
    std::vector<u32> p(size_t(w) * h);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) p[size_t(y) * w + x] = 0xFF000000u | Gradient(x, y, w, h, seed);
    return p;
}

std::vector<u32> NoisePicture(u32 w, u32 h, u32 seed) {
    std::vector<u32> p(size_t(w) * h);
    // The added constant keeps seed 0 from starting at 0, a state the shift and xor steps below
    // could not leave.
    u32 s = seed * 2654435761u + 12345u;
    for (u32& v : p) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        v = s;
    }
    return p;
}

int MaxChannelDiff(const std::vector<u32>& a, const std::vector<u32>& b) {
    // Real differences end at 255, so 256 marks a size mismatch and exceeds every tolerance a byte
    // could meet.
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int ch = 0; ch < 32; ch += 8) {
            int d = std::abs(int((a[i] >> ch) & 0xFF) - int((b[i] >> ch) & 0xFF));
            if (d > worst) worst = d;
        }
    return worst;
}

}  // namespace testsupport
