// PNG bytes as they come, and well-formed PNG files of every colour type, damaged.
#include "tests/fuzz/image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imagefuzz::Input in(data, size);
    if (in.Byte() & 1) {
        imagefuzz::Check(host::gpu::DecodePng, std::string(reinterpret_cast<const char*>(data), size));
        return 0;
    }
    testsupport::PngOptions o;
    o.kind = static_cast<testsupport::PngKind>(in.Below(7));
    o.depth = (in.Byte() & 1) ? 16 : 8;
    o.interlace = in.Byte() & 1;
    std::string file = testsupport::WritePng(in.Picture(true), o);
    in.Damage(&file);
    imagefuzz::Check(host::gpu::DecodePng, file);
    return 0;
}
