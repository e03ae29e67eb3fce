// The software rasterizer behind the device and the sprite interface: clips,
// projects and fills one convex polygon with a texture, a diffuse colour and
// the blend states. Internal to host/gpu.
//
// Where pixels and texels sit (the one convention every path keeps):
// - Raster space: pixel (i, j) of the target covers [i, i+1) x [j, j+1) and is
//   drawn when its centre (i + 0.5, j + 0.5) lies inside the polygon; a centre
//   exactly on a left or top edge is inside, on a right or bottom edge outside
//   (the top-left rule), so polygons sharing an edge never both draw a pixel.
// - Texel space: u, v in texel units; texel (i, j) has its centre at
//   (i + 0.5, j + 0.5). Point sampling takes the texel containing (u, v);
//   bilinear sampling weighs the four texels around (u - 0.5, v - 0.5); both
//   clamp to the texture's edge texels.
// - Pixel-space polygons (sprites) use x, y as raster coordinates over the
//   viewport's origin: a sprite at integer (x, y) with unit scale puts texel
//   centres exactly on pixel centres and copies its texels.
// - Clip-space polygons (vertex drawing) map through the viewport as the
//   classic device did: normalised x = -1 is the viewport's left edge, and the
//   device's pixel centres lie at integer screen coordinates, i.e. screen x
//   becomes raster x + 0.5. A full-viewport quad with texture coordinates 0..1
//   therefore samples half a texel up and left of each texel centre, as the
//   original did.
#pragma once
#include "host/gpu/detail/pending_fill.h"
#include "host/gpu/detail/raster_kernels.h"
#include "host/gpu/types.h"

namespace host::gpu::raster {

struct TargetView {
    u8* bits = nullptr;
    i32 pitch = 0;
    i32 width = 0, height = 0;
    Format format = Format::A8R8G8B8;  // A8R8G8B8, X8R8G8B8, R5G6B5 or X1R5G5B5
    PendingFill* pending = nullptr;
};

struct TextureInput {
    const u8* bits = nullptr;  // null: no texture, which reads as opaque black
    i32 pitch = 0;
    i32 width = 0, height = 0;
    Format format = Format::A8R8G8B8;
    // Texels known opaque (a copy of opaque pixels), and whether those equal
    // the target's pixels at the same place (a scene drawn back where it was
    // captured from), where a copy leaves the target as it is.
    Rect opaque{};
    bool same = false;
};

// Which of texture and diffuse feed the colour or the alpha of a pixel.
enum class Operand : u8 { Product, Texture, Diffuse };

struct DrawState {
    Rect clip;  // the viewport inside the target, in pixels
    TextureInput texture;
    TextureFilter minFilter = TextureFilter::Point, magFilter = TextureFilter::Point;
    Operand colour = Operand::Product, alpha = Operand::Product;
    bool blend = false;
    Blend srcBlend = Blend::One, dstBlend = Blend::Zero;
};

// Position (pixel or clip space), texel coordinates and diffuse colour.
struct Vertex {
    float x = 0, y = 0, z = 0, w = 1;
    float u = 0, v = 0;
    u32 diffuse = 0xFFFFFFFFu;
};

enum class Space { Pixels, Clip };

struct ViewportMap {
    float x = 0, y = 0, width = 0, height = 0;
};

constexpr int kMaxPolygonVertices = 8;

// Draws a convex polygon of up to kMaxPolygonVertices vertices. Pixel space is
// clipped only to w > 0 and to a guard band; clip space also to 0 <= z <= w.
// Culling looks at the winding on screen: clockwise (y down) is the front.
void DrawPolygon(const TargetView& target, const DrawState& state, const ViewportMap& viewport, Space space, Cull cull,
                 const Vertex* vertices, int count);

// For tests: the fast paths can be switched off to compare them with the
// general path, and a lower SIMD level chosen. Not for use while drawing on
// several threads.
struct Options {
    bool fastPaths = true;
    SimdLevel simd = SimdLevel::Avx2;  // the best available at or below this
};
void SetOptions(const Options& options);
Options GetOptions();

// Which path the last DrawPolygon on this thread took (tests check that a
// draw meant for a fast path really takes it).
enum class PathTaken { None, Copy, BlendRow, Unscaled, Separable, General, Gouraud, Kept };
PathTaken LastPath();

}  // namespace host::gpu::raster
