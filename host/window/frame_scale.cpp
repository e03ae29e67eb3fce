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

void ScaleRow(const u32* src, const std::vector<Tap>& taps, u32* out) {
    for (size_t x = 0; x < taps.size(); ++x) {
        const Tap& t = taps[x];
        out[x] = t.weight ? Mix(src[t.low], src[t.high], t.weight) : src[t.low];
    }
}

}  // namespace

void ScaleFrame(const u32* src, int srcWidth, int srcHeight, u32* dst, int dstWidth, int dstHeight, int dstPitchBytes) {
    if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0 ||
        dstPitchBytes < dstWidth * 4)
        return;
    auto dstRow = [&](int y) { return reinterpret_cast<u32*>(reinterpret_cast<u8*>(dst) + size_t(y) * dstPitchBytes); };
    if (srcWidth == dstWidth && srcHeight == dstHeight) {
        for (int y = 0; y < dstHeight; ++y) std::memcpy(dstRow(y), src + size_t(y) * srcWidth, size_t(dstWidth) * 4);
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
        ScaleRow(src + size_t(srcY) * srcWidth, columns, across[slot].data());
        held[slot] = srcY;
        return across[slot].data();
    };
    for (int y = 0; y < dstHeight; ++y) {
        const Tap& t = rows[size_t(y)];
        u32* out = dstRow(y);
        const u32* low = scaled(t.low);
        if (!t.weight) {
            std::memcpy(out, low, size_t(dstWidth) * 4);
            continue;
        }
        const u32* high = scaled(t.high);
        for (int x = 0; x < dstWidth; ++x) out[x] = Mix(low[x], high[x], t.weight);
    }
}

bool FillSurface(const u32* frame, int width, int height, SDL_Surface* surface, std::vector<u32>* staging) {
    if (!surface || surface->w <= 0 || surface->h <= 0) return false;
    const u32 format = surface->format->format;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    bool ok = true;
    if (format == SDL_PIXELFORMAT_RGB888) {
        ScaleFrame(frame, width, height, static_cast<u32*>(surface->pixels), surface->w, surface->h, surface->pitch);
    } else {
        staging->resize(size_t(surface->w) * size_t(surface->h));
        ScaleFrame(frame, width, height, staging->data(), surface->w, surface->h, surface->w * 4);
        // Read as xRGB: the frame's alpha must not make a window with an alpha
        // channel see-through.
        ok = SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_RGB888, staging->data(), surface->w * 4, format,
                               surface->pixels, surface->pitch) == 0;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return ok;
}

}  // namespace host::window
