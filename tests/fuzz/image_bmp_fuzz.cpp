// BMP bytes as they come, and well-formed BMP files of every kind, damaged.
#include "tests/fuzz/image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imagefuzz::Input in(data, size);
    if (in.Byte() & 1) {
        imagefuzz::Check(host::gpu::DecodeBmp, std::string(reinterpret_cast<const char*>(data), size));
        return 0;
    }
    auto kind = static_cast<testsupport::BmpKind>(in.Below(11));
    bool topDown = in.Byte() & 1;
    std::string file = testsupport::WriteBmp(in.Picture(true), kind, topDown);
    in.Damage(&file);
    imagefuzz::Check(host::gpu::DecodeBmp, file);
    return 0;
}
