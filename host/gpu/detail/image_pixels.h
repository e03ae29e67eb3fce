// Small helpers shared by the image-file decoders: bit-mask channels and the
// checked allocation of the output. Their bytes are read with host/sys/byte_codec.h.
#pragma once
#include "host/gpu/detail/image_decode.h"
#include "host/sys/byte_codec.h"

namespace host::gpu::image {

inline u32 Pack(u32 a, u32 r, u32 g, u32 b) { return a << 24 | r << 16 | g << 8 | b; }

// One colour channel given as a bit mask inside a pixel word, scaled to 8 bits
// by repeating its bits (5-bit 31 -> 255, 1-bit 1 -> 255).
class MaskChannel {
public:
    MaskChannel() = default;
    explicit MaskChannel(u32 mask) {
        if (mask == 0) return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift_;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits_;
        }
        // Bits above a gap are ignored: such masks come only from damaged files.
        if (bits_ > 8) {
            shift_ += bits_ - 8;
            bits_ = 8;
        }
    }
    bool present() const { return bits_ != 0; }
    u32 Extract(u32 word) const {
        if (!bits_) return 0;
        u32 v = (word >> shift_) & ((1u << bits_) - 1);
        u32 out = 0;
        int filled = 0;
        while (filled < 8) {
            out = out << bits_ | v;
            filled += bits_;
        }
        return out >> (filled - 8);
    }

private:
    u32 shift_ = 0;
    u32 bits_ = 0;
};

// Sizes the output for width x height, all pixels set to `fill`. False for an
// empty or oversized picture.
inline bool AllocateImage(DecodedImage* out, u32 width, u32 height, u32 fill) {
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    out->pixels.assign(static_cast<size_t>(width) * height, fill);
    out->width = width;
    out->height = height;
    return true;
}

// The TGA header rules, used to tell TGA data from unknown bytes.
bool TgaHeaderLooksValid(const u8* data, size_t size);

inline void ClearImage(DecodedImage* out) {
    out->width = 0;
    out->height = 0;
    out->pixels.clear();
    out->pixels.shrink_to_fit();
}

}  // namespace host::gpu::image
