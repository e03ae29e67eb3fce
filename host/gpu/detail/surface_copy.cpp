#include "host/gpu/detail/surface_copy.h"

#include <algorithm>
#include <vector>

#include "host/gpu/detail/raster.h"
#include "host/gpu/pixel_format.h"

namespace host::gpu::detail {

namespace {

// The copy of the pixels of `dr` inside `clip`, each from the source pixel
// the whole copy would give it.
void StretchPart(const Surface& src, const Rect& sr, Surface& dst, const Rect& dr, const Rect& clip) {
    const i32 x0 = std::max(dr.left, clip.left), x1 = std::min(dr.right, clip.right);
    const i32 y0 = std::max(dr.top, clip.top), y1 = std::min(dr.bottom, clip.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    const SurfaceDesc& sd = src.Desc();
    const SurfaceDesc& dd = dst.Desc();
    const i64 sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    const u32 sbpp = BytesPerPixel(sd.format), dbpp = BytesPerPixel(dd.format);
    const u8* from = src.ReadBits();
    u8* to = dst.Bits();
    std::vector<u32> in(static_cast<size_t>(sw)), out(static_cast<size_t>(x1 - x0));
    for (i32 y = y0; y < y1; ++y) {
        const i64 j = y - dr.top;
        const i64 sy = sr.top + ((2 * j + 1) * sh) / (2 * dh);
        ReadPixels(sd.format, from + size_t(sy) * src.Pitch() + size_t(sr.left) * sbpp, in.data(), int(sw));
        for (i32 x = x0; x < x1; ++x) {
            const i64 i = x - dr.left;
            out[size_t(x - x0)] = in[size_t(((2 * i + 1) * sw) / (2 * dw))];
        }
        WritePixels(dd.format, out.data(), to + size_t(y) * dst.Pitch() + size_t(x0) * dbpp, x1 - x0);
    }
}

}  // namespace

void StretchPixels(const Surface& src, const Rect& sr, Surface& dst, const Rect& dr, const Rect* clip) {
    if (clip) {
        StretchPart(src, sr, dst, dr, *clip);
        return;
    }
    const SurfaceDesc& sd = src.Desc();
    const SurfaceDesc& dd = dst.Desc();
    i64 sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    u32 sbpp = BytesPerPixel(sd.format), dbpp = BytesPerPixel(dd.format);
    const u8* from = src.ReadBits();
    dst.WillWrite(dr);
    u8* to = dst.Bits();
    // An unscaled copy into A8R8G8B8 (the scene capture of every frame) reads
    // each row straight into the target: ReadPixels gives that format. From
    // 32 bits that is one pass that also finds whether every pixel is opaque.
    const bool direct = sw == dw && dd.format == Format::A8R8G8B8;
    const bool wide = direct && (sd.format == Format::A8R8G8B8 || sd.format == Format::X8R8G8B8);
    const u32 alphaOr = sd.format == Format::A8R8G8B8 ? 0 : 0xFF000000u;
    u32 alphas = 0xFFFFFFFFu;
    const raster::CopyRowFn copyRow = raster::KernelsFor(raster::GetOptions().simd).copyRow;
    std::vector<u32> in(direct ? 0 : static_cast<size_t>(sw)), out(direct || sw == dw ? 0 : static_cast<size_t>(dw));
    for (i64 j = 0; j < dh; ++j) {
        // Point filter: each destination pixel takes the source pixel under its centre.
        i64 sy = sr.top + ((2 * j + 1) * sh) / (2 * dh);
        const u8* row = from + size_t(sy) * src.Pitch() + size_t(sr.left) * sbpp;
        u8* outRow = to + size_t(dr.top + j) * dst.Pitch() + size_t(dr.left) * dbpp;
        if (wide) {
            // Rows back to back stream on by themselves.
            const size_t gap = size_t(sw) * 4 + 64;
            const bool more = j + 1 < dh;
            const i64 nextSy = sr.top + ((2 * j + 3) * sh) / (2 * dh);
            const u32* nextS = more && size_t(src.Pitch()) >= gap
                                   ? reinterpret_cast<const u32*>(from + size_t(nextSy) * src.Pitch()) + sr.left
                                   : nullptr;
            const u32* nextD =
                more && size_t(dst.Pitch()) >= gap ? reinterpret_cast<const u32*>(outRow + dst.Pitch()) : nullptr;
            alphas &= copyRow(reinterpret_cast<const u32*>(row), reinterpret_cast<u32*>(outRow), int(sw), alphaOr,
                              nextS, nextD);
            continue;
        }
        if (direct) {
            ReadPixels(sd.format, row, reinterpret_cast<u32*>(outRow), int(sw));
            continue;
        }
        ReadPixels(sd.format, row, in.data(), int(sw));
        if (sw != dw)
            for (i64 i = 0; i < dw; ++i) out[size_t(i)] = in[size_t(((2 * i + 1) * sw) / (2 * dw))];
        WritePixels(dd.format, sw == dw ? in.data() : out.data(), outRow, int(dw));
    }
    // What draws of the copy can rely on: opaque texels (from a surface without
    // alpha, or all opaque), and, where every byte came over unchanged and in
    // place, the source's own pixels.
    const bool allOpaque = wide && (alphas & 0xFF000000u) == 0xFF000000u;
    if (direct && (alphaOr != 0 || allOpaque) && dr.left == 0 && dr.top == 0) {
        const bool same = allOpaque && sr.left == 0 && sr.top == 0 && sh == dh;
        dst.MarkOpaqueCopy(dr, same ? &src : nullptr);
    }
}

}  // namespace host::gpu::detail
