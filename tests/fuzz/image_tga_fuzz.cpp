// TGA bytes as they come, and well-formed TGA files of every type, damaged.
#include "tests/fuzz/image_fuzz.h"

// Sends the input to the TGA decoder as it stands, or uses its bytes to pick a layout, options and
// picture for a written file, which is damaged and then decoded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imagefuzz::Input in(data, size);
    if (in.Byte() & 1) {
        imagefuzz::Check(host::gpu::DecodeTga, std::string(reinterpret_cast<const char*>(data), size));
        return 0;
    }
    struct Layout {
        u8 type, bits, entryBits;
    } const layouts[] = {{1, 8, 24}, {1, 8, 32}, {1, 8, 16}, {2, 32, 0}, {2, 24, 0},
                         {2, 16, 0}, {2, 15, 0}, {3, 8, 0},  {3, 16, 0}};
    const Layout& l = layouts[in.Below(sizeof layouts / sizeof layouts[0])];
    testsupport::TgaOptions o;
    // Adding 8 selects the run-length form of the same type, so 2 becomes 10.
    o.type = static_cast<u8>(l.type + ((in.Byte() & 1) ? 8 : 0));
    o.bits = l.bits;
    o.mapEntryBits = l.entryBits ? l.entryBits : 24;
    o.attributeBits = in.Byte() & 0x0F;
    u8 flags = in.Byte();
    o.topDown = flags & 1;
    o.rightToLeft = flags & 2;
    // The high four bits give 0 to 15, so flags 0x52 mean right to left with an ID of 5 bytes.
    o.idLength = flags >> 4;
    std::string file = testsupport::WriteTga(in.Picture(true), o);
    in.Damage(&file);
    imagefuzz::Check(host::gpu::DecodeTga, file);
    return 0;
}
