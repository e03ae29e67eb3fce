/*
 * Chooses a decoder from the leading bytes of the data and passes on its result unchanged. Each
 * fixed signature is compared only after a length test, so short input falls through to the later
 * checks. Null data and unrecognised bytes share one path, which empties the output and fails.
 */
#include "host/gpu/detail/image_decode.h"

#include "host/gpu/detail/image_pixels.h"

#include <algorithm>

namespace host::gpu {

ImageFormat SniffImageFormat(const u8* data, size_t size) {
    if (!data) return ImageFormat::Unknown;
    static const u8 kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::equal(kPngSignature, kPngSignature + 8, data)) return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    if (size >= 4 && data[0] == 'D' && data[1] == 'D' && data[2] == 'S' && data[3] == ' ') return ImageFormat::Dds;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ImageFormat::Bmp;
    if (image::TgaHeaderLooksValid(data, size)) return ImageFormat::Tga;
    return ImageFormat::Unknown;
}

bool DecodeImageFile(const u8* data, size_t size, DecodedImage* out) {
    switch (SniffImageFormat(data, size)) {
        case ImageFormat::Bmp: return DecodeBmp(data, size, out);
        case ImageFormat::Tga: return DecodeTga(data, size, out);
        case ImageFormat::Dds: return DecodeDds(data, size, out);
        case ImageFormat::Png: return DecodePng(data, size, out);
        case ImageFormat::Jpeg: return DecodeJpeg(data, size, out);
        case ImageFormat::Unknown: break;
    }
    // Reached only for Unknown. No decoder has tested `out` on this path, so it may still be null.
    if (out) image::ClearImage(out);
    return false;
}

}  // namespace host::gpu
