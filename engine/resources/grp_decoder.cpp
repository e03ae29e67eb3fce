/*
 * Turns the packed planes of one picture into 32-bit pixels. DecodeGrp reads the header,
 * PlacePicture checks the region against the area, and SliceBody finds the stored planes; the
 * compression type then picks the path. Plane-RLE streams are decoded straight into the pixels,
 * while the other types are expanded into PlaneBuffers and merged by WriteDense or WriteSparse.
 * Checks run before the first pixel is written, so a refused picture leaves the area alone. Slices
 * only point into the input or into a PlaneBuffers, which must outlive them.
 */
#include "engine/resources/grp_decoder.h"

#include "engine/resources/grp_huffman.h"
#include "engine/resources/grp_lz.h"
#include "engine/resources/grp_plane_buffers.h"
#include "engine/resources/grp_rle.h"
#include "engine/resources/grp_tiles.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Planes are kept by buffer slot: red, green, blue, then alpha.
constexpr int kSlotRed = 0;
// Slots 0 to 2 also index the header's planeSize and the sizes handed to PlaneBuffers::Alloc, so
// the numbering cannot change alone.
constexpr int kSlotGreen = 1;
constexpr int kSlotBlue = 2;
constexpr int kSlotAlpha = kPlaneBufferAlpha;

// A view that owns nothing.
struct Slice {
    const u8* data = nullptr;
    size_t size = 0;
};
using Planes = Slice[kPlaneBufferCount];

// The picture as the header places it in the area.
struct Picture {
    GrpHeader header;
    // w, h and n describe the stored region, not the whole picture.
    u32 w = 0;
    u32 h = 0;
    u64 n = 0;
    size_t stride = 0;  // pixels
    bool alpha = false;
    Planes stored;
    // Set by SliceBody for GRP_RLE_2 only.
    const u8* trailer = nullptr;
};

int PlacePicture(const GrpHeader& header, const GrpPixels& area, Picture* pic) {
    // Rows are stepped in whole pixels, so the pitch must divide by 4.
    if (area.width < 0 || area.height < 0 || area.pitch < 0 || area.pitch % 4 != 0) return 0;
    const size_t stride = size_t(area.pitch) / 4;
    if (stride < size_t(area.width)) return 0;
    if (header.width > area.width || header.height > area.height) return 0;
    // x1 and y1 are exclusive: x0 = 10 and x1 = 30 give a width of 20. Equal values make an empty
    // region, which is allowed.
    if (header.x0 > header.x1 || header.x1 > header.width) return 0;
    if (header.y0 > header.y1 || header.y1 > header.height) return 0;
    pic->header = header;
    pic->w = u32(header.x1) - header.x0;
    pic->h = u32(header.y1) - header.y0;
    pic->n = u64(pic->w) * pic->h;
    pic->stride = stride;
    if (pic->n > 0 && !area.pixels) return 0;
    return 1;
}

// Cuts the body into its stored planes (and type 2's trailer); 0 when it is cut short.
int SliceBody(const u8* data, size_t size, Picture* pic) {
    const GrpHeader& hd = pic->header;
    size_t at = kGrpHeaderSize;
    auto take = [&](u32 length, Slice* slice) {
        // Compared with what is left, since at + length could overflow.
        if (length > size - at) return false;
        slice->data = data + at;
        slice->size = length;
        at += length;
        return true;
    };
    // The alpha plane, if present, lies before the colour planes in the body.
    pic->alpha = hd.alphaSize != 0;
    if (pic->alpha && !take(hd.alphaSize, &pic->stored[kSlotAlpha])) return 0;
    for (int i = 0; i < kGrpColourPlanes; ++i) {
        if (!take(hd.planeSize[i], &pic->stored[i])) return 0;
    }
    if (hd.compression == GRP_RLE_2) {
        if (size - at < kGrpTileTrailerSize) return 0;
        pic->trailer = data + at;
    }
    return 1;
}

u32* RowPointer(const GrpPixels& area, const Picture& pic, u32 k) {
    // Region rows run upwards from the bottom. With picture height 100 and y0 = 10, k = 0 is area
    // row 89 and k = 1 is row 88. The picture's own height is used, so in a taller area it sits at
    // the top.
    return area.pixels + (size_t(pic.header.height) - 1 - pic.header.y0 - k) * pic.stride + pic.header.x0;
}

using BlockDecoder = i64 (*)(const u8*, size_t, u8*, size_t);

// Expands every present plane with one block method into out, sizes first so
// each buffer is allocated once. An empty stored plane expands to nothing.
int ExpandPlanes(BlockDecoder decode, const Picture& pic, const Planes& in, PlaneBuffers* out, Planes& result) {
    u32 sizes[kPlaneBufferCount] = {};
    for (int slot = 0; slot < kPlaneBufferCount; ++slot) {
        if (slot == kSlotAlpha && !pic.alpha) continue;
        if (in[slot].size == 0) continue;
        // A null output asks only for the decoded size.
        const i64 s = decode(in[slot].data, in[slot].size, nullptr, 0);
        if (s < 0) return 0;
        // With n = 1000 and 10 stored bytes the cap is max(1000, 1280) = 1280. The larger choice
        // leaves room for streams that are not plain pixels, and kGrpMaxPlaneBytes bounds it all,
        // so the cast to u32 below fits.
        const u64 cap =
            std::min<u64>(kGrpMaxPlaneBytes, std::max<u64>(pic.n, u64(in[slot].size) * kGrpMaxBlockExpansion));
        if (u64(s) > cap) return 0;
        sizes[slot] = u32(s);
    }
    if (!out->Alloc(sizes[0], sizes[1], sizes[2], sizes[3])) return 0;
    if (decode == DecodeHuffman) {
        // Huffman blocks decode fastest all together.
        const u8* blocks[kPlaneBufferCount];
        size_t blockSizes[kPlaneBufferCount];
        u8* outs[kPlaneBufferCount];
        size_t capacities[kPlaneBufferCount];
        i64 results[kPlaneBufferCount];
        int count = 0;
        for (int slot = 0; slot < kPlaneBufferCount; ++slot) {
            // Skipped slots leave no gap: the arrays are packed by count, not by slot.
            if (sizes[slot] == 0) continue;
            blocks[count] = in[slot].data;
            blockSizes[count] = in[slot].size;
            outs[count] = out->buffer[slot];
            capacities[count] = sizes[slot];
            ++count;
        }
        static_assert(kPlaneBufferCount <= kGrpHuffmanMaxBlocks);
        DecodeHuffmanBlocks(count, blocks, blockSizes, outs, capacities, results);
        for (int k = 0; k < count; ++k) {
            if (results[k] < 0) return 0;
        }
    } else {
        for (int slot = 0; slot < kPlaneBufferCount; ++slot) {
            if (sizes[slot] && decode(in[slot].data, in[slot].size, out->buffer[slot], sizes[slot]) < 0) return 0;
        }
    }
    for (int slot = 0; slot < kPlaneBufferCount; ++slot) {
        // The results point into out's buffers, so out must stay alive and unfreed while they are
        // used.
        result[slot] = sizes[slot] ? Slice{out->buffer[slot], sizes[slot]} : Slice{};
    }
    return 1;
}

// Types 1 and 0xA1: each plane-RLE stream goes straight into its channel byte.
// Every stream is checked before the first one writes.
int WritePlaneStreams(const GrpPixels& area, const Picture& pic, const Planes& planes) {
    struct Job {
        int slot;
        int channel;
    };
    // The channel is the byte's place in a pixel in memory: blue 0, green 1, red 2, alpha 3.
    const Job jobs[] = {{kSlotAlpha, 3}, {kSlotBlue, 0}, {kSlotGreen, 1}, {kSlotRed, 2}};
    if (pic.n > 0xFFFFFFFFu) return 0;
    const u32 limit = u32(pic.n);
    for (const Job& job : jobs) {
        if (job.slot == kSlotAlpha && !pic.alpha) continue;
        const Slice& s = planes[job.slot];
        // With a null destination the stream is only checked. An empty stream passes and leaves
        // its channel as it was.
        if (s.size && !DecodePlaneRle(nullptr, s.data, job.channel, s.size, 0, pic.w, limit)) return 0;
    }
    if (limit == 0) return 1;
    u32* start = RowPointer(area, pic, 0);
    // After w pixels the position is w past the row's start, and the next row lies one stride
    // earlier. With stride 256 and w 20 the step is -276.
    const iptr_t rowStep = -iptr_t(pic.stride + pic.w);
    for (const Job& job : jobs) {
        if (job.slot == kSlotAlpha && !pic.alpha) continue;
        const Slice& s = planes[job.slot];
        if (s.size) DecodePlaneRle(start, s.data, job.channel, s.size, rowStep, pic.w, limit);
    }
    return 1;
}

// Longer planes pass and the surplus is ignored; a shorter one would let WriteDense read past its
// end.
bool HoldsPicture(const Picture& pic, const Planes& planes) {
    for (int slot = 0; slot < kPlaneBufferCount; ++slot) {
        if (slot == kSlotAlpha && !pic.alpha) continue;
        if (planes[slot].size < pic.n) return false;
    }
    return true;
}

// One index runs over every plane; without an alpha plane alpha is opaque.
int WriteDense(const GrpPixels& area, const Picture& pic, const Planes& planes) {
    if (!HoldsPicture(pic, planes)) return 0;
    const u8* r = planes[kSlotRed].data;
    const u8* g = planes[kSlotGreen].data;
    const u8* b = planes[kSlotBlue].data;
    const u8* a = pic.alpha ? planes[kSlotAlpha].data : nullptr;
    // Runs on across rows, because planes have no row padding. Alpha 0x80, red 0x10, green 0x20
    // and blue 0x30 make 0x80102030.
    size_t k = 0;
    for (u32 row = 0; row < pic.h; ++row) {
        u32* px = RowPointer(area, pic, row);
        if (a) {
            for (u32 x = 0; x < pic.w; ++x, ++k) {
                px[x] = u32(a[k]) << 24 | u32(r[k]) << 16 | u32(g[k]) << 8 | b[k];
            }
        } else {
            for (u32 x = 0; x < pic.w; ++x, ++k) px[x] = 0xFF000000u | u32(r[k]) << 16 | u32(g[k]) << 8 | b[k];
        }
    }
    return 1;
}

// Type 3 with alpha: transparent pixels keep their value and take no colour byte.
int WriteSparse(const GrpPixels& area, const Picture& pic, const Planes& planes) {
    const u8* a = planes[kSlotAlpha].data;
    // A short alpha plane is accepted; pixels beyond its end keep their value.
    const size_t limit = size_t(std::min<u64>(planes[kSlotAlpha].size, pic.n));
    size_t visible = 0;
    // Counts the colour bytes needed, so the planes can be checked before any pixel is written.
    for (size_t k = 0; k < limit; ++k) visible += a[k] != 0;
    for (int slot : {kSlotRed, kSlotGreen, kSlotBlue}) {
        if (planes[slot].size < visible) return 0;
    }
    const u8* r = planes[kSlotRed].data;
    const u8* g = planes[kSlotGreen].data;
    const u8* b = planes[kSlotBlue].data;
    // k walks the alpha plane and j the colour planes. For alpha 0, 255, 0, 128, pixel 1 takes
    // colour 0 and pixel 3 takes colour 1.
    size_t k = 0;
    size_t j = 0;
    for (u32 row = 0; row < pic.h && k < limit; ++row) {
        u32* px = RowPointer(area, pic, row);
        for (u32 x = 0; x < pic.w && k < limit; ++x, ++k) {
            if (!a[k]) continue;
            px[x] = u32(a[k]) << 24 | u32(r[j]) << 16 | u32(g[j]) << 8 | b[j];
            ++j;
        }
    }
    return 1;
}

int DecodeTiled(const GrpPixels& area, const Picture& pic) {
    GrpTileTrailer trailer;
    ReadGrpTileTrailer(pic.trailer, kGrpTileTrailerSize, &trailer);
    PlaneBuffers decoded;
    Planes planes;
    if (!ExpandPlanes(DecodeRle, pic, pic.stored, &decoded, planes)) return 0;
    // Must precede the rearranging, which works on w x h bytes of each plane.
    if (!HoldsPicture(pic, planes)) return 0;
    for (int slot : {kSlotAlpha, kSlotBlue, kSlotGreen, kSlotRed}) {
        if (slot == kSlotAlpha && !pic.alpha) continue;
        u8* plane = decoded.buffer[slot];
        // Works in place on the decoded buffers, so the slices in planes show the rearranged bytes
        // to WriteDense.
        if (pic.n > 0 && !RearrangeTiles(plane, decoded.size[slot], pic.w, pic.h, trailer)) return 0;
    }
    return WriteDense(area, pic, planes);
}

}  // namespace

int DecodeGrp(const u8* data, size_t size, const GrpPixels& area) {
    GrpHeader header;
    if (!ReadGrpHeader(data, size, &header)) return 0;
    if (!IsGrpPicture(header.compression)) return 0;
    Picture pic;
    if (!PlacePicture(header, area, &pic)) return 0;
    if (!SliceBody(data, size, &pic)) return 0;

    switch (header.compression) {
        case GRP_PLANE_RLE: return WritePlaneStreams(area, pic, pic.stored);
        // Huffman yields plane-RLE streams here, not pixels, so their sizes need not match n.
        case GRP_HUFFMAN_RLE: {
            PlaneBuffers streams;
            Planes planes;
            if (!ExpandPlanes(DecodeHuffman, pic, pic.stored, &streams, planes)) return 0;
            return WritePlaneStreams(area, pic, planes);
        }
        case GRP_RLE_2: return DecodeTiled(area, pic);
        case GRP_RLE_3: {
            PlaneBuffers decoded;
            Planes planes;
            if (!ExpandPlanes(DecodeRle, pic, pic.stored, &decoded, planes)) return 0;
            // Without alpha no pixel can be skipped, so each plane must hold the full region.
            return pic.alpha ? WriteSparse(area, pic, planes) : WriteDense(area, pic, planes);
        }
        case GRP_HUFFMAN_LZ: {
            PlaneBuffers packed;
            PlaneBuffers decoded;
            Planes lzBlocks;
            Planes planes;
            if (!ExpandPlanes(DecodeHuffman, pic, pic.stored, &packed, lzBlocks)) return 0;
            if (!ExpandPlanes(DecodeLz, pic, lzBlocks, &decoded, planes)) return 0;
            // lzBlocks points into packed, so it can be freed only after the LZ pass; doing so now
            // lowers the memory held while writing.
            packed.Free();
            return WriteDense(area, pic, planes);
        }
        default: return 0;
    }
}

int DecodeGrpImage(const u8* data, size_t size, u32 fill, GrpImage* image) {
    if (!image) return 0;
    // Emptied first, so the early returns below also leave an empty image.
    image->pixels.clear();
    image->width = image->height = image->pitch = 0;
    GrpHeader header;
    if (!ReadGrpHeader(data, size, &header) || !IsGrpPicture(header.compression)) return 0;
    const u64 count = u64(header.width) * header.height;
    if (count > kGrpMaxImagePixels) return 0;
    // Filled before decoding, since DecodeGrp leaves pixels outside the region, and transparent
    // ones of type 3 with alpha, untouched.
    image->pixels.assign(size_t(count), fill);
    image->width = header.width;
    image->height = header.height;
    image->pitch = header.width * 4;
    if (DecodeGrp(data, size, image->View())) return 1;
    image->pixels.clear();
    // Clearing keeps the capacity; this asks for the memory to be given back as well.
    image->pixels.shrink_to_fit();
    image->width = image->height = image->pitch = 0;
    return 0;
}
