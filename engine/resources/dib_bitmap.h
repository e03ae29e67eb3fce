// A plain pixel buffer with its geometry: loads BMP files (24 or 32 bits per pixel)
// and saves a region of itself as a 24-bit BMP. Used for save thumbnails, album photos
// and as a view on pixels that other code supplies.
//
// In memory rows are unpadded (stride = width x 3 or x 4); in the file every row is
// padded to 4 bytes. 32-bit pixels are blue, green, red, alpha.
#pragma once
#include "host/sys/types.h"
#include "host/window/window.h"

enum DibFormat : u8 {
    DIB_NONE = 0,
    DIB_RGB24 = 1,             // 3 bytes per pixel, owned
    DIB_RGB24_ALPHA = 17,      // 4 bytes per pixel, owned
    DIB_RGB24_ALPHA_HEAP = 18  // the 4-byte layout in a buffer the caller std::malloc'ed and set in
};

constexpr size_t kBmpHeaderSize = 54;  // file header 14 + information header 40
// Larger pictures are refused on loading.
constexpr u32 kDibMaxSide = 16384;

class DibBitmap {
public:
    DibBitmap();
    ~DibBitmap();
    DibBitmap(const DibBitmap&) = delete;
    DibBitmap& operator=(const DibBitmap&) = delete;

    // Empty: format 0, no buffer, all sizes 0 (the owner window stays).
    void Reset();
    // Releases an owned buffer (formats 1, 17, 18) and resets; a described buffer with
    // any other format byte is only forgotten.
    void Free();
    // Width and height are taken as 16-bit values. The buffer is not cleared. The pad
    // flag is kept for callers; memory rows are never padded.
    int Alloc(u32 width, u32 height, u8 format, int pad);
    // Describes the buffer already set with SetPixels: geometry of `layout` (1 or 17),
    // `format` stored as the format byte; no allocation.
    int SetGeometry(u8 layout, u8 format, u32 width, u32 height);
    // topDown: the buffer holds the top row first; else the file's bottom-up order.
    // 0 for a file that does not open, is not an uncompressed 24/32-bit BMP, is cut
    // short, or when allocation fails; the bitmap is then empty or as it was.
    int LoadBmp(const char* path, int topDown);
    // Saves the region (clipped to the bitmap) as a 24-bit BMP, bottom row first.
    // topDown says how the buffer is ordered. A 32-bit bitmap is saved from the
    // colour bytes of each pixel. The file is replaced in one step. 0 for an empty
    // bitmap or region, or when the file cannot be written.
    int SaveBmp(const char* path, i32 x, i32 y, i32 width, i32 height, int topDown);

    void SetOwner(host::window::WindowHandle owner) { owner_ = owner; }
    host::window::WindowHandle Owner() const { return owner_; }
    void SetPixels(u8* pixels) { pixels_ = pixels; }

    u8 Format() const { return format_; }
    u8 BitsPerPixel() const { return bpp_; }
    u8* Pixels() const { return pixels_; }
    u8* Alpha() const { return alpha_; }
    u32 Width() const { return width_; }
    u32 Height() const { return height_; }
    u32 ColourSize() const { return colourSize_; }
    u32 PixelCount() const { return pixelCount_; }
    u32 Stride() const { return stride_; }
    // Bytes of the whole buffer (stride x height).
    size_t BufferSize() const { return static_cast<size_t>(stride_) * height_; }

private:
    void SetLayout(u8 layout, u32 width, u32 height);

    host::window::WindowHandle owner_;
    u8 format_;
    u8 bpp_;
    u8* pixels_;
    u8* alpha_;
    u32 width_;
    u32 height_;
    u32 colourSize_;
    u32 pixelCount_;
    u32 stride_;
};
