// DDS bytes as they come, and well-formed DDS files (block-compressed or with
// bit-mask pixels), damaged.
#include "tests/fuzz/image_fuzz.h"

// Turns the input either into raw bytes for the DDS decoder or into a well-formed file that is
// damaged before decoding. The first byte picks the route and the second picks block-compressed or
// bit-mask pixels. Later bytes are drawn in order for format, size and content, and zeros follow
// once the input runs out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imagefuzz::Input in(data, size);
    if (in.Byte() & 1) {
        imagefuzz::Check(host::gpu::DecodeDds, std::string(reinterpret_cast<const char*>(data), size));
        return 0;
    }
    std::string file;
    testsupport::DdsFormat f;
    if (in.Byte() & 1) {
        static const u32 kFourCcs[] = {testsupport::DdsFourCc("DXT1"), testsupport::DdsFourCc("DXT2"),
                                       testsupport::DdsFourCc("DXT3"), testsupport::DdsFourCc("DXT4"),
                                       testsupport::DdsFourCc("DXT5")};
        f.flags = 0x4;
        f.fourCc = kFourCcs[in.Below(5)];
        f.bits = 0;
        u32 w = 1 + in.Below(24), h = 1 + in.Below(24);
        // Despite its name this counts payload bytes: sides round up to whole 4x4 blocks, so 5x4
        // DXT1 gives 2 * 1 * 8 = 16.
        size_t blocks = size_t((w + 3) / 4) * ((h + 3) / 4) * (f.fourCc == kFourCcs[0] ? 8 : 16);
        std::string payload;
        for (size_t i = 0; i < blocks; ++i) payload.push_back(static_cast<char>(in.Byte()));
        file = testsupport::WriteDds(w, h, f, payload);
    } else {
        static const u32 kFlags[] = {0x41, 0x40, 0x20000, 0x20001, 0x2};
        f.flags = kFlags[in.Below(5)];
        f.bits = 8 * (1 + in.Below(4));
        for (u32& m : f.masks) {
            u32 bits = in.Below(9), shift = in.Below(f.bits);
            // Five bits at shift 11 give 0xF800; masks may be empty, overlap or reach past the
            // pixel's width.
            m = bits ? ((1u << bits) - 1) << shift : 0;
        }
        file = testsupport::WriteDdsPixels(in.Picture(false), f);
    }
    in.Damage(&file);
    imagefuzz::Check(host::gpu::DecodeDds, file);
    return 0;
}
