// PNG files through libpng: every colour type and bit depth, palettes with or
// without transparency, interlaced or not. libpng reports errors by jumping
// back to the setjmp in ReadPng; nothing with a destructor lives in that frame,
// so the jump leaks nothing and the caller cleans up.
#include "host/gpu/detail/image_decode.h"
#include "host/gpu/detail/image_pixels.h"

#include <png.h>
#include <algorithm>
#include <bit>
#include <csetjmp>

namespace host::gpu {
namespace {

// Deflate never expands data by more than this factor, so a file that could
// not hold the compressed pixels of its declared size is refused before the
// pixels are allocated.
constexpr u64 kMaxDeflateRatio = 1032;

struct PngReadState {
    const u8* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
};

void ReadBytes(png_structp png, png_bytep dst, png_size_t length) {
    auto* s = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (s->size - s->pos < length) png_error(png, "truncated");
    std::copy(s->data + s->pos, s->data + s->pos + length, dst);
    s->pos += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// All of libpng's work happens here, below the setjmp.
bool ReadPng(PngReadState* s, DecodedImage* out) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_set_read_fn(s->png, s, ReadBytes);
    png_set_user_limits(s->png, kMaxImageSide, kMaxImageSide);
    png_read_info(s->png, s->info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(s->png, s->info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    u64 channels = png_get_channels(s->png, s->info);
    u64 storedBits = static_cast<u64>(width) * height * channels * static_cast<u64>(depth);
    if (storedBits / 8 / kMaxDeflateRatio > s->size) return false;

    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s->png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s->png);
    bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    if (png_get_valid(s->png, s->info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(s->png);
        alpha = true;
    }
    if (depth == 16) png_set_scale_16(s->png);
    if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(s->png);
    // Rows are written straight into the u32 pixels, so the byte order follows
    // the machine: B G R A on little-endian, A R G B on big-endian.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(s->png);
        if (!alpha) png_set_filler(s->png, 0xFF, PNG_FILLER_AFTER);
    } else {
        if (!alpha)
            png_set_filler(s->png, 0xFF, PNG_FILLER_BEFORE);
        else
            png_set_swap_alpha(s->png);
    }
    png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    if (png_get_rowbytes(s->png, s->info) != static_cast<png_size_t>(width) * 4) return false;

    if (!image::AllocateImage(out, width, height, 0)) return false;
    s->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        s->rows[y] = reinterpret_cast<png_bytep>(out->pixels.data() + static_cast<size_t>(y) * width);
    png_read_image(s->png, s->rows.data());
    return true;
}

}  // namespace

bool DecodePng(const u8* data, size_t size, DecodedImage* out) {
    if (!out) return false;
    image::ClearImage(out);
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    PngReadState s;
    s.data = data;
    s.size = size;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!s.png) return false;
    s.info = png_create_info_struct(s.png);
    bool ok = s.info && ReadPng(&s, out);
    png_destroy_read_struct(&s.png, s.info ? &s.info : nullptr, nullptr);
    if (!ok) image::ClearImage(out);
    return ok;
}

}  // namespace host::gpu
