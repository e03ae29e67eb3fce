/*
 * Holds one pixel buffer and moves it to and from BMP files. The format byte decides ownership:
 * Free releases the buffer for the owned formats and merely forgets it for others. Alloc and
 * SetGeometry both derive sizes through SetLayout, which needs pixels_ to be set already. LoadBmp
 * checks the header against the file size before it touches the bitmap, then copies row by row;
 * SaveBmp clips a region and writes its rows bottom first. Both share one field list for the
 * header.
 */
#include "engine/resources/dib_bitmap.h"

#include "host/sys/atomic_writer.h"
#include "host/sys/byte_codec.h"
#include "host/sys/file.h"
#include "host/sys/file_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kBmpInfoHeaderSize = 40;

// The file header and the information header, as far as loading and saving use them.
struct BmpHeader {
    u8 magic[2] = {};
    u32 fileSize = 0;
    u32 dataOffset = 0;
    u32 infoSize = 0;
    i32 width = 0;
    i32 height = 0;  // negative: the top row comes first
    u16 planes = 0;
    u16 bitsPerPixel = 0;
    u32 compression = 0;
};

// One list serves both directions, ReadRecord and WriteRecord, so the order here is the file
// layout. The first five steps cover the 14-byte file header (2 + 4 + 4 + 4), with infoSize
// starting the 40-byte information header; together they fill kBmpHeaderSize.
template <class Io>
void Fields(Io& io, BmpHeader& h) {
    io.Bytes(h.magic, sizeof h.magic);
    io.U32(h.fileSize);
    // The two reserved 16-bit words of the file header.
    io.Skip(4);
    io.U32(h.dataOffset);
    io.U32(h.infoSize);
    io.I32(h.width);
    io.I32(h.height);
    io.U16(h.planes);
    io.U16(h.bitsPerPixel);
    io.U32(h.compression);
    // Image size, resolution and palette counts: saved as 0, never needed on loading.
    io.Skip(20);
}

// Rows in a BMP file are padded to a multiple of 4 bytes.
u64 FileRowSize(u64 width, u32 bpp) { return (width * (bpp / 8) + 3) & ~static_cast<u64>(3); }

bool IsOwnedFormat(u8 format) {
    return format == DIB_RGB24 || format == DIB_RGB24_ALPHA || format == DIB_RGB24_ALPHA_HEAP;
}

}  // namespace

DibBitmap::DibBitmap() : owner_(nullptr) { Reset(); }

DibBitmap::~DibBitmap() { Free(); }

// Frees nothing, so an owned buffer has to go through Free instead.
void DibBitmap::Reset() {
    format_ = DIB_NONE;
    bpp_ = 0;
    pixels_ = nullptr;
    alpha_ = nullptr;
    width_ = height_ = 0;
    colourSize_ = pixelCount_ = stride_ = 0;
}

void DibBitmap::Free() {
    // Must come before Reset, which wipes both the format byte and the pointer.
    if (IsOwnedFormat(format_)) std::free(pixels_);
    Reset();
}

void DibBitmap::SetLayout(u8 layout, u32 width, u32 height) {
    width_ = width;
    height_ = height;
    // For 10 x 4 pixels: pixelCount_ 40 and colourSize_ 120. The 32-bit layout then has stride_ 40
    // and alpha_ at offset 120, the last 40 of 160 bytes.
    pixelCount_ = width * height;
    colourSize_ = pixelCount_ * 3;
    if (layout == DIB_RGB24) {
        bpp_ = 24;
        stride_ = width * 3;
        alpha_ = nullptr;
    } else {
        bpp_ = 32;
        stride_ = width * 4;
        alpha_ = pixels_ ? pixels_ + colourSize_ : nullptr;
    }
}

int DibBitmap::Alloc(u32 width, u32 height, u8 format, int /*pad*/) {
    // The old buffer goes first, so a refused request leaves the bitmap empty.
    Free();
    // A side of 65536 becomes 0 here and is refused by the byte count below.
    width &= 0xFFFF;
    height &= 0xFFFF;
    if (format != DIB_RGB24 && format != DIB_RGB24_ALPHA) return 0;
    // Counted in 64 bits, because 65535 x 65535 x 4 does not fit in 32.
    const u64 bytes = static_cast<u64>(width) * height * (format == DIB_RGB24 ? 3 : 4);
    if (bytes == 0 || bytes > UINT32_MAX) return 0;
    pixels_ = static_cast<u8*>(std::malloc(static_cast<size_t>(bytes)));
    if (!pixels_) return 0;
    format_ = format;
    SetLayout(format, width, height);
    return 1;
}

// Does not free anything: call SetPixels first, since alpha_ is computed from the pointer. The
// stored format is not checked, and it decides whether Free will later release the caller's
// buffer.
int DibBitmap::SetGeometry(u8 layout, u8 format, u32 width, u32 height) {
    if (layout != DIB_RGB24 && layout != DIB_RGB24_ALPHA) return 0;
    if (static_cast<u64>(width) * height * 4 > UINT32_MAX) return 0;
    format_ = format;
    SetLayout(layout, width, height);
    return 1;
}

int DibBitmap::LoadBmp(const char* path, int topDown) {
    if (!path) return 0;
    host::sys::FileReader f;
    if (!f.Open(path)) return 0;
    u8 h[kBmpHeaderSize] = {};
    // Stays -1 when the header cannot be read whole, which fails the size test below.
    i64 fileSize = -1;
    if (f.ReadExact(h, sizeof h)) fileSize = static_cast<i64>(f.Size());

    BmpHeader header;
    const bool parsed = host::sys::ReadRecord(h, sizeof h, &header);
    const u32 dataOffset = header.dataOffset;
    const u32 headerSize = header.infoSize;
    // Widened to 64 bits so that negating the lowest 32-bit height stays defined.
    const i64 width = header.width;
    const i64 rawHeight = header.height;
    const u32 bpp = header.bitsPerPixel;
    const u32 compression = header.compression;
    const bool fileTopFirst = rawHeight < 0;
    const i64 height = fileTopFirst ? -rawHeight : rawHeight;
    // A 24-bit row of 5 pixels takes 15 bytes, padded to 16. A negative width counts as 0 here and
    // is refused below.
    const u64 fileRow = FileRowSize(width > 0 ? static_cast<u64>(width) : 0, bpp);

    // All rows the header promises must lie inside the file before memory is allocated. A 2 x 2
    // picture at 24 bits has rows of 8 bytes and needs 54 + 16 = 70. Longer information headers
    // pass, as the pixels are found through dataOffset.
    bool valid = parsed && fileSize >= static_cast<i64>(kBmpHeaderSize) && header.magic[0] == 'B' &&
                 header.magic[1] == 'M' && headerSize >= kBmpInfoHeaderSize && compression == 0 &&
                 (bpp == 24 || bpp == 32) && width >= 1 && width <= kDibMaxSide && height >= 1 &&
                 height <= kDibMaxSide && dataOffset >= 14ull + headerSize &&
                 dataOffset + fileRow * static_cast<u64>(height) <= static_cast<u64>(fileSize);
    if (!valid) return 0;

    const u32 w = static_cast<u32>(width), hgt = static_cast<u32>(height);
    // A 24-bit buffer of the same size is overwritten in place, so its address stays the same.
    const bool reuse = format_ == DIB_RGB24 && bpp == 24 && width_ == w && height_ == hgt && pixels_;
    if (!reuse && !Alloc(w, hgt, bpp == 24 ? DIB_RGB24 : DIB_RGB24_ALPHA, 1)) return 0;
    if (!f.Seek(dataOffset)) {
        Free();
        return 0;
    }
    // The buffer's first row is the file's first row when both run the same way.
    const bool sameOrder = (topDown != 0) == fileTopFirst;
    std::vector<u8> row(static_cast<size_t>(fileRow));
    for (u32 j = 0; j < hgt; ++j) {
        if (!f.ReadExact(row.data(), row.size())) {
            // Some rows may already be overwritten, so the bitmap is emptied rather than left half
            // loaded.
            Free();
            return 0;
        }
        // With opposite orders and 3 rows, file rows 0, 1, 2 go to buffer rows 2, 1, 0.
        const u32 target = sameOrder ? j : hgt - 1 - j;
        // Copies stride_ bytes only, which drops the file's row padding.
        std::memcpy(pixels_ + static_cast<size_t>(target) * stride_, row.data(), stride_);
    }
    return 1;
}

int DibBitmap::SaveBmp(const char* path, i32 x, i32 y, i32 width, i32 height, int topDown) {
    if (!path || !pixels_ || format_ == DIB_NONE || (bpp_ != 24 && bpp_ != 32)) return 0;
    // x = -5 with width 20 keeps columns 0 to 14. The 64-bit sums cannot overflow, and a negative
    // width ends as an empty region.
    const i64 x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
    const i64 x1 = static_cast<i64>(x) + width < width_ ? static_cast<i64>(x) + width : width_;
    const i64 y1 = static_cast<i64>(y) + height < height_ ? static_cast<i64>(y) + height : height_;
    if (x1 <= x0 || y1 <= y0) return 0;
    const u32 rw = static_cast<u32>(x1 - x0), rh = static_cast<u32>(y1 - y0);
    const u64 fileRow = FileRowSize(rw, 24);
    const u64 dataSize = fileRow * rh;
    if (dataSize + kBmpHeaderSize > UINT32_MAX) return 0;

    BmpHeader header;
    header.magic[0] = 'B';
    header.magic[1] = 'M';
    header.fileSize = static_cast<u32>(dataSize + kBmpHeaderSize);
    header.dataOffset = kBmpHeaderSize;
    header.infoSize = kBmpInfoHeaderSize;
    header.width = static_cast<i32>(rw);
    // A positive height tells readers that the bottom row comes first, matching the write loop.
    header.height = static_cast<i32>(rh);
    header.planes = 1;
    header.bitsPerPixel = 24;
    u8 h[kBmpHeaderSize];
    if (!host::sys::WriteRecord(header, h, sizeof h)) return 0;

    // A failed write leaves the old file.
    host::sys::AtomicFileWriter f;
    if (!f.Open(path)) return 0;
    bool ok = f.Write(h, sizeof h);

    const u32 bytesPerPixel = bpp_ / 8;
    // Zeroed once; the copies never reach the padding bytes, so these stay 0 in every row.
    std::vector<u8> row(static_cast<size_t>(fileRow), 0);
    for (u32 j = 0; ok && j < rh; ++j) {
        // With y0 = 2 and 3 rows this runs 4, 3, 2. In a bottom-up buffer of height 10, image row
        // 4 is buffer row 5.
        const u32 imageRow = static_cast<u32>(y0) + rh - 1 - j;  // counted from the top
        const u32 bufferRow = topDown ? imageRow : height_ - 1 - imageRow;
        const u8* src = pixels_ + static_cast<size_t>(bufferRow) * stride_ + static_cast<size_t>(x0) * bytesPerPixel;
        if (bytesPerPixel == 3) {
            std::memcpy(row.data(), src, static_cast<size_t>(rw) * 3);
        } else {
            for (u32 i = 0; i < rw; ++i) std::memcpy(&row[i * 3], src + i * 4, 3);
        }
        ok = f.Write(row.data(), row.size());
    }
    return ok && f.Commit() ? 1 : 0;
}
