// Decodes GRP pictures, the engine's own picture format: up to four one-byte
// planes (red, green, blue, alpha) of a stored region, each packed by one of five
// methods. Works on the bytes of one picture in memory, wherever they came from
// (a loose file, or an entry of a pac archive), and never reads past them.
#pragma once
#include "engine/resources/grp_header.h"
#include "host/sys/types.h"

#include <vector>

// The pixel area a picture is decoded into: 32-bit A8R8G8B8 pixels (bytes in
// memory B, G, R, A), row 0 at the top. The texture loader hands its locked
// texture over in this form.
struct GrpPixels {
    u32* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes from one row to the next, a multiple of 4
};

// No decoded plane may be larger, whatever its block claims.
constexpr u32 kGrpMaxPlaneBytes = 1u << 28;
// Beyond what the picture needs, a block may claim at most this many output bytes
// per stored byte (no method packs tighter), so a small file cannot make the
// decoder allocate much.
constexpr u32 kGrpMaxBlockExpansion = 128;

// Decodes the picture in data[0, size) into area and returns 1. The header's
// picture must fit the area, and its region the picture. Only the region is
// written; the rest of the area keeps its pixels, and so do the alpha bytes of a
// type 1 or 0xA1 picture without an alpha plane. Returns 0, with nothing written,
// for a rule mask or an unknown type and for any picture that is cut short or
// does not decode cleanly.
int DecodeGrp(const u8* data, size_t size, const GrpPixels& area);

// A picture decoded into memory of its own, for callers that copy it onward.
struct GrpImage {
    std::vector<u32> pixels;
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes

    GrpPixels View() { return GrpPixels{pixels.data(), width, height, pitch}; }
};

constexpr u32 kGrpMaxImagePixels = 1u << 26;

// Sizes image by the header, fills it with `fill` (what lies outside the region
// and, without an alpha plane in types 1 and 0xA1, the alpha bytes) and decodes
// into it. 1, or 0 with the image emptied.
int DecodeGrpImage(const u8* data, size_t size, u32 fill, GrpImage* image);
