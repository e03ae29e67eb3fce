/*
 * Resamples 32-bit frames with bilinear weighting and writes the result into a plain buffer or an
 * SDL surface. Taps works out, per axis, which two source pixels a destination pixel mixes;
 * ScaleFramePart uses one table to scale source rows across and the other to blend two such rows.
 * The surface functions clip a part, then scale straight into the surface or go through a staging
 * buffer and a pixel conversion. ScaledPart turns a changed source rectangle into the destination
 * rectangle to redraw.
 */
#include "host/window/detail/frame_scale.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace host::window {
namespace {

// Where destination pixel centres fall in the source: the lower neighbour and
// the weight (0 to 255) of the upper one.
struct Tap {
    int low, high;
    u32 weight;
};

// With srcSize 2 and dstSize 4 the positions are -0.25, 0.25, 0.75 and 1.25: the first clamps to
// pixel 0, the next two mix 0 and 1 with weights 64 and 192, and the last clamps to pixel 1. Two
// pixels at most are mixed, so shrinking 6 to 2 reads just pixels 1 and 4.
std::vector<Tap> Taps(int srcSize, int dstSize) {
    std::vector<Tap> taps(static_cast<size_t>(dstSize));
    for (int d = 0; d < dstSize; ++d) {
        // (d + 0.5) * src / dst - 0.5 in 16.16 fixed point.
        i64 pos = ((2 * i64(d) + 1) * srcSize << 16) / (2 * i64(dstSize)) - 0x8000;
        Tap& t = taps[size_t(d)];
        if (pos <= 0) {
            t = {0, 0, 0};
        } else {
            t.low = int(std::min<i64>(pos >> 16, srcSize - 1));
            t.high = std::min(t.low + 1, srcSize - 1);
            // The last source pixel has no upper neighbour; weight 0 lets callers copy instead of
            // mix.
            t.weight = t.high == t.low ? 0 : u32(pos >> 8) & 0xFF;
        }
    }
    return taps;
}

// Both colour pairs of a pixel at once: red and blue in one word, alpha and
// green in the other, each lane wide enough for a weighted sum.
inline u32 Mix(u32 a, u32 b, u32 weight) {
    const u32 keep = 256 - weight;
    u32 rb = ((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight + 0x00800080) >> 8;
    u32 ag = ((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight + 0x00800080;
    return (rb & 0x00FF00FF) | (ag & 0xFF00FF00);
}

// Writes at the absolute destination column x, so out must reach up to column to, even when from
// is not 0.
void ScaleRow(const u32* src, const std::vector<Tap>& taps, int from, int to, u32* out) {
    for (int x = from; x < to; ++x) {
        const Tap& t = taps[size_t(x)];
        out[x] = t.weight ? Mix(src[t.low], src[t.high], t.weight) : src[t.low];
    }
}

}  // namespace

void ScaleFrame(const u32* src, int srcWidth, int srcHeight, u32* dst, int dstWidth, int dstHeight, int dstPitchBytes) {
    ScaleFramePart(src, srcWidth, srcHeight, dstWidth, dstHeight, FramePart{0, 0, dstWidth, dstHeight}, dst,
                   dstPitchBytes);
}

// The pixel at out is the clipped corner (x0, y0), not (0, 0) of the destination. Weights come
// from the full sizes, so a part gets the same pixels as a scale of the whole frame.
void ScaleFramePart(const u32* src, int srcWidth, int srcHeight, int dstWidth, int dstHeight, const FramePart& part,
                    u32* out, int outPitchBytes) {
    if (!src || !out || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
    const int x0 = std::max(part.x, 0), y0 = std::max(part.y, 0);
    const int x1 = std::min(part.x + part.width, dstWidth), y1 = std::min(part.y + part.height, dstHeight);
    if (x0 >= x1 || y0 >= y1 || outPitchBytes < (x1 - x0) * 4) return;
    auto outRow = [&](int y) {
        return reinterpret_cast<u32*>(reinterpret_cast<u8*>(out) + size_t(y - y0) * size_t(outPitchBytes));
    };
    const size_t span = size_t(x1 - x0) * 4;
    // At equal sizes the rows are copied unchanged, without building tables.
    if (srcWidth == dstWidth && srcHeight == dstHeight) {
        for (int y = y0; y < y1; ++y) std::memcpy(outRow(y), src + size_t(y) * srcWidth + x0, span);
        return;
    }
    const std::vector<Tap> columns = Taps(srcWidth, dstWidth), rows = Taps(srcHeight, dstHeight);
    // Source rows scaled across, two at a time; enlarging reuses them for many
    // destination rows.
    std::vector<u32> across[2] = {std::vector<u32>(size_t(dstWidth)), std::vector<u32>(size_t(dstWidth))};
    int held[2] = {-1, -1};
    auto scaled = [&](int srcY) -> const u32* {
        for (int i = 0; i < 2; ++i)
            if (held[i] == srcY) return across[i].data();
        // Replace the one the next destination row no longer needs.
        int slot = held[0] < held[1] ? 0 : 1;
        // Rows are asked for in rising order, so the lower number is the older one. With rows 5
        // and 6 held, a request for 7 replaces 5 and leaves 6, which the caller may still be
        // reading as its low row.
        ScaleRow(src + size_t(srcY) * srcWidth, columns, x0, x1, across[slot].data());
        held[slot] = srcY;
        return across[slot].data();
    };
    for (int y = y0; y < y1; ++y) {
        const Tap& t = rows[size_t(y)];
        u32* o = outRow(y);
        const u32* low = scaled(t.low);
        // Weight 0 needs one source row, so the second is not scaled.
        if (!t.weight) {
            std::memcpy(o, low + x0, span);
            continue;
        }
        const u32* high = scaled(t.high);
        for (int x = x0; x < x1; ++x) o[x - x0] = Mix(low[x], high[x], t.weight);
    }
}

// For 100 pixels scaled to 200, a change covering 10 to 20 gives 17 to 43, clamped to the
// destination.
FramePart ScaledPart(int srcWidth, int srcHeight, int dstWidth, int dstHeight, const FramePart& part) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return FramePart{};
    if (srcWidth == dstWidth && srcHeight == dstHeight) return part;
    // A destination pixel mixes the two source pixels around its centre: a
    // pixel to spare either way covers them.
    auto span = [](int from, int to, int src, int dst, int* outFrom, int* outTo) {
        *outFrom = std::max(int(i64(from - 1) * dst / src) - 1, 0);
        *outTo = std::min(int((i64(to + 1) * dst + src - 1) / src) + 1, dst);
    };
    FramePart r;
    int x1 = 0, y1 = 0;
    span(part.x, part.x + part.width, srcWidth, dstWidth, &r.x, &x1);
    span(part.y, part.y + part.height, srcHeight, dstHeight, &r.y, &y1);
    r.width = std::max(x1 - r.x, 0);
    r.height = std::max(y1 - r.y, 0);
    return r;
}

bool FillSurface(const u32* frame, int width, int height, SDL_Surface* surface, std::vector<u32>* staging) {
    if (!surface) return false;
    return FillSurfacePart(frame, width, height, surface, FramePart{0, 0, surface->w, surface->h}, staging);
}

// An empty part after clipping counts as success. The staging vector must not be null unless the
// surface is RGB888; its size follows the clipped part.
bool FillSurfacePart(const u32* frame, int width, int height, SDL_Surface* surface, const FramePart& part,
                     std::vector<u32>* staging) {
    if (!surface || surface->w <= 0 || surface->h <= 0) return false;
    const int x0 = std::max(part.x, 0), y0 = std::max(part.y, 0);
    const int x1 = std::min(part.x + part.width, surface->w), y1 = std::min(part.y + part.height, surface->h);
    if (x0 >= x1 || y0 >= y1) return true;
    const FramePart clipped{x0, y0, x1 - x0, y1 - y0};
    const u32 format = surface->format->format;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    bool ok = true;
    // The pixel pointer is read after locking, since SDL guarantees it for such surfaces only
    // while they are locked.
    u8* at = static_cast<u8*>(surface->pixels) + size_t(y0) * size_t(surface->pitch) +
             size_t(x0) * surface->format->BytesPerPixel;
    if (format == SDL_PIXELFORMAT_RGB888) {
        ScaleFramePart(frame, width, height, surface->w, surface->h, clipped, reinterpret_cast<u32*>(at),
                       surface->pitch);
    } else {
        staging->resize(size_t(clipped.width) * size_t(clipped.height));
        ScaleFramePart(frame, width, height, surface->w, surface->h, clipped, staging->data(), clipped.width * 4);
        // Read as xRGB: the frame's alpha must not make a window with an alpha
        // channel see-through.
        ok = SDL_ConvertPixels(clipped.width, clipped.height, SDL_PIXELFORMAT_RGB888, staging->data(),
                               clipped.width * 4, format, at, surface->pitch) == 0;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return ok;
}

}  // namespace host::window
