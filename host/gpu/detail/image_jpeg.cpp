// JPEG files through libjpeg: grey and colour pictures, baseline or progressive.
// CMYK pictures are refused. A file that ends before its last scan is refused
// rather than padded with grey. Errors jump back to the setjmp in ReadJpeg,
// whose frame holds nothing with a destructor; the caller cleans up.
#include "host/gpu/detail/image_decode.h"
#include "host/gpu/detail/image_pixels.h"

#include <csetjmp>
#include <cstdio>

// libjpeg's headers need FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace host::gpu {
namespace {

// Room for the coefficient buffers of a progressive picture of the largest
// accepted size; libjpeg fails cleanly beyond it.
constexpr long kMaxDecoderMemory = 1536L * 1024 * 1024;

struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

struct JpegReadState {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    bool created = false;
    std::vector<u8> row;
};

[[noreturn]] void OnError(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1); }

void OnMessage(j_common_ptr c, int level) {
    // libjpeg goes on after a missing end of data, filling the rest with grey.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) OnError(c);
}

void Quiet(j_common_ptr) {}

bool ReadJpeg(JpegReadState* s, const u8* data, size_t size, DecodedImage* out) {
    if (setjmp(s->errors.jump)) return false;
    jpeg_create_decompress(&s->info);
    s->created = true;
    jpeg_mem_src(&s->info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&s->info, TRUE) != JPEG_HEADER_OK) return false;
    if (s->info.image_width == 0 || s->info.image_height == 0 || s->info.image_width > kMaxImageSide ||
        s->info.image_height > kMaxImageSide)
        return false;
    if (s->info.jpeg_color_space == JCS_CMYK || s->info.jpeg_color_space == JCS_YCCK) return false;
    // Huffman-coded scans spend at least one bit on every 8 x 8 block of the
    // first component (its first scan codes each block's DC value), so a file
    // too short for its declared size is damaged: it is refused before the
    // decoder allocates and works through a picture of that size.
    if (!s->info.arith_code) {
        const jpeg_component_info& first = s->info.comp_info[0];
        u64 blocks = static_cast<u64>(first.width_in_blocks) * first.height_in_blocks;
        if (blocks / 8 > size) return false;
    }
    s->info.out_color_space = JCS_RGB;
    s->info.scale_num = 1;
    s->info.scale_denom = 1;
    s->info.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_start_decompress(&s->info);
    const u32 width = s->info.output_width, height = s->info.output_height;
    if (width != s->info.image_width || height != s->info.image_height || s->info.output_components != 3) return false;
    if (!image::AllocateImage(out, width, height, 0xFF000000)) return false;
    s->row.resize(static_cast<size_t>(width) * 3);
    while (s->info.output_scanline < height) {
        u32 y = s->info.output_scanline;
        JSAMPROW rows[1] = {s->row.data()};
        if (jpeg_read_scanlines(&s->info, rows, 1) != 1) return false;
        u32* dst = out->pixels.data() + static_cast<size_t>(y) * width;
        const u8* src = s->row.data();
        for (u32 x = 0; x < width; ++x, src += 3) dst[x] = image::Pack(0xFF, src[0], src[1], src[2]);
    }
    return true;
}

}  // namespace

bool DecodeJpeg(const u8* data, size_t size, DecodedImage* out) {
    if (!out) return false;
    image::ClearImage(out);
    if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) return false;
    JpegReadState s;
    s.info.err = jpeg_std_error(&s.errors.mgr);
    s.errors.mgr.error_exit = OnError;
    s.errors.mgr.emit_message = OnMessage;
    s.errors.mgr.output_message = Quiet;
    bool ok = ReadJpeg(&s, data, size, out);
    if (s.created) jpeg_destroy_decompress(&s.info);
    if (!ok) image::ClearImage(out);
    return ok;
}

}  // namespace host::gpu
