// JPEG bytes as they come, and well-formed JPEG files (colour, grey,
// progressive), damaged.
#include "tests/fuzz/image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imagefuzz::Input in(data, size);
    if (in.Byte() & 1) {
        imagefuzz::Check(host::gpu::DecodeJpeg, std::string(reinterpret_cast<const char*>(data), size));
        return 0;
    }
    testsupport::JpegOptions o;
    u8 flags = in.Byte();
    o.grey = flags & 1;
    o.progressive = flags & 2;
    o.quality = 10 + in.Below(90);
    std::string file = testsupport::WriteJpeg(in.Picture(false), o);
    in.Damage(&file);
    imagefuzz::Check(host::gpu::DecodeJpeg, file);
    return 0;
}
