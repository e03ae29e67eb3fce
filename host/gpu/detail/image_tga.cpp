// TGA files: colour-mapped, true-colour and grey pictures, plain or run-length
// packed, in any of the four corner orders. Alpha is taken from 32-bit pixels,
// grey + alpha pixels and 16-bit pixels only when the descriptor announces
// attribute bits; everything else is opaque.
#include "host/gpu/detail/image_decode.h"
#include "host/gpu/detail/image_pixels.h"

namespace host::gpu {
namespace {

using sys::ByteReader;

// One-byte and two-byte fields plus the four skipped origin bytes: 1+1+1+2+2+1+4+2+2+1+1 = 18.
constexpr size_t kHeaderSize = 18;
constexpr u32 kMaxRunPixels = 128;
constexpr u32 kOpaqueBlack = 0xFF000000;

// Each packed type is its plain counterpart plus 8, so a single comparison with kRleMapped tells
// packed from plain.
enum ImageType : u8 { kMapped = 1, kTrueColour = 2, kGrey = 3, kRleMapped = 9, kRleTrueColour = 10, kRleGrey = 11 };

struct TgaHeader {
    u8 idLength, mapType, type;
    u16 mapFirst, mapLength;
    u8 mapEntryBits;
    u16 width, height;
    // Descriptor bits used here: the low four count attribute bits, 0x10 means columns run right
    // to left, 0x20 means rows run top down.
    u8 bits, descriptor;
};

// Needs 18 readable bytes at d; the reads must stay in this order.
TgaHeader ReadHeader(const u8* d) {
    ByteReader in(d, kHeaderSize);
    TgaHeader h;
    h.idLength = in.U8();
    h.mapType = in.U8();
    h.type = in.U8();
    h.mapFirst = in.U16();
    h.mapLength = in.U16();
    h.mapEntryBits = in.U8();
    in.Skip(4);  // origin
    h.width = in.U16();
    h.height = in.U16();
    h.bits = in.U8();
    h.descriptor = in.U8();
    return h;
}

// A 16-bit pixel or colour-map index.
u32 Word16(const u8* p) { return ByteReader(p, 2).U16(); }

bool ValidEntryBits(u32 bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// The header rules that a picture must meet; also how the format is told apart.
bool HeaderIsValid(const TgaHeader& h) {
    if (h.mapType > 1 || h.width == 0 || h.height == 0) return false;
    // Checked for true-colour and grey pictures too, since DecodeTga has to step over their map to
    // reach the pixels.
    if (h.mapType == 1 && (!ValidEntryBits(h.mapEntryBits) || h.mapLength == 0)) return false;
    switch (h.type) {
        case kMapped:
        case kRleMapped: return h.mapType == 1 && (h.bits == 8 || h.bits == 16);
        case kTrueColour:
        case kRleTrueColour: return ValidEntryBits(h.bits);
        case kGrey:
        case kRleGrey: return h.bits == 8 || h.bits == 16;
        default: return false;
    }
}

// One stored pixel (true-colour or colour-map entry) of `bits` bits.
u32 ColourOf(const u8* p, u32 bits, bool alpha) {
    switch (bits) {
        case 15:
        case 16: {
            u32 w = Word16(p);
            image::MaskChannel r(0x7C00), g(0x03E0), b(0x001F);
            // Only a true 16-bit pixel can use its top bit as alpha: 0x8000 gives 255 when set, 0
            // when clear. At 15 bits that bit is ignored.
            u32 a = alpha && bits == 16 ? ((w & 0x8000) ? 0xFF : 0) : 0xFF;
            return image::Pack(a, r.Extract(w), g.Extract(w), b.Extract(w));
        }
        case 24: return image::Pack(0xFF, p[2], p[1], p[0]);
        default: return image::Pack(alpha ? p[3] : 0xFF, p[2], p[1], p[0]);
    }
}

struct Palette {
    std::vector<u32> colours;
    u32 first = 0;
    // Testing index >= first beforehand keeps the unsigned subtraction from wrapping. With first
    // 16 and four colours, 16 to 19 are found and 20 gives opaque black.
    u32 At(u32 index) const {
        return index >= first && index - first < colours.size() ? colours[index - first] : kOpaqueBlack;
    }
};

class PixelReader {
public:
    // Keeps references, so the header and palette must outlive the reader.
    PixelReader(const TgaHeader& h, const Palette& palette) : h_(h), palette_(palette) {
        u32 attributeBits = h.descriptor & 0x0F;
        // A 32-bit picture without attribute bits keeps its fourth byte as padding.
        alpha_ = h.bits == 32 ? attributeBits != 0 : attributeBits == 1;
        // Rounds up to whole bytes: 15 bits take 2, 24 take 3.
        bytes_ = (h.bits + 7u) / 8u;
    }
    u32 bytes() const { return bytes_; }
    // Needs bytes() readable bytes at p; the callers check that.
    u32 Read(const u8* p) const {
        switch (h_.type) {
            case kMapped:
            case kRleMapped: return palette_.At(h_.bits == 8 ? p[0] : Word16(p));
            case kGrey:
            case kRleGrey: return image::Pack(h_.bits == 16 ? p[1] : 0xFF, p[0], p[0], p[0]);
            default: return ColourOf(p, h_.bits, alpha_);
        }
    }

private:
    const TgaHeader& h_;
    const Palette& palette_;
    bool alpha_ = false;
    u32 bytes_ = 1;
};

}  // namespace

bool image::TgaHeaderLooksValid(const u8* data, size_t size) {
    return data && size >= kHeaderSize && HeaderIsValid(ReadHeader(data));
}

bool DecodeTga(const u8* data, size_t size, DecodedImage* out) {
    if (!out) return false;
    image::ClearImage(out);
    if (!image::TgaHeaderLooksValid(data, size)) return false;
    TgaHeader h = ReadHeader(data);
    if (h.width > kMaxImageSide || h.height > kMaxImageSide) return false;

    // The id field is skipped. Checking p against size here keeps the later size - p from
    // wrapping.
    size_t p = kHeaderSize + h.idLength;
    if (p > size) return false;
    Palette palette;
    if (h.mapType == 1) {
        u32 entryBytes = (h.mapEntryBits + 7u) / 8u;
        size_t mapBytes = static_cast<size_t>(h.mapLength) * entryBytes;
        if (size - p < mapBytes) return false;
        palette.first = h.mapFirst;
        palette.colours.resize(h.mapLength);
        // 32-bit entries keep their fourth byte as alpha whatever the descriptor says; 16-bit ones
        // need exactly one attribute bit.
        bool alpha = h.mapEntryBits == 32 || (h.mapEntryBits == 16 && (h.descriptor & 0x0F) == 1);
        for (u32 i = 0; i < h.mapLength; ++i)
            palette.colours[i] = ColourOf(data + p + static_cast<size_t>(i) * entryBytes, h.mapEntryBits, alpha);
        p += mapBytes;
    }

    PixelReader reader(h, palette);
    const size_t count = static_cast<size_t>(h.width) * h.height;
    const size_t left = size - p;
    // For 100 x 100 packed pixels of 24 bits, 316 bytes make 79 packets, at most 10112 pixels, and
    // pass; 315 bytes make 78, at most 9984, and are refused.
    const bool rle = h.type >= kRleMapped;
    // Every packet takes a header byte and one pixel and yields at most 128
    // pixels, so a stream too short to cover the picture is refused up front.
    if (rle ? left / (1 + reader.bytes()) * kMaxRunPixels < count : left / reader.bytes() < count) return false;
    if (!image::AllocateImage(out, h.width, h.height, kOpaqueBlack)) return false;

    const bool topDown = h.descriptor & 0x20;
    const bool rightToLeft = h.descriptor & 0x10;
    // Maps the i-th pixel in file order to its place in a top-down, left-to-right picture. At 4 x
    // 3 with neither flag, pixel 0 lands at index 8, the start of the bottom row; i must be below
    // count.
    auto store = [&](size_t i, u32 colour) {
        u32 x = static_cast<u32>(i % h.width), y = static_cast<u32>(i / h.width);
        if (!topDown) y = h.height - 1 - y;
        if (rightToLeft) x = h.width - 1 - x;
        out->pixels[static_cast<size_t>(y) * h.width + x] = colour;
    };

    const u32 bpp = reader.bytes();
    if (!rle) {
        // No bounds test per pixel: the length check above already covers count whole pixels.
        for (size_t i = 0; i < count; ++i) store(i, reader.Read(data + p + i * bpp));
        return true;
    }
    size_t i = 0;
    while (i < count) {
        // Room for a header and one pixel means every pass stores at least one pixel, so the loop
        // ends.
        if (size - p < 1 + static_cast<size_t>(bpp)) break;
        u32 packet = data[p++];
        // The low seven bits hold the length less one: 0x83 repeats one pixel 4 times, 0x03 is
        // followed by 4 separate pixels.
        u32 n = (packet & 0x7F) + 1;
        if (packet & 0x80) {
            u32 colour = reader.Read(data + p);
            p += bpp;
            // A packet may cross row ends; whatever passes the last pixel is dropped.
            for (u32 k = 0; k < n && i < count; ++k) store(i++, colour);
        } else {
            for (u32 k = 0; k < n && i < count && size - p >= bpp; ++k) {
                store(i++, reader.Read(data + p));
                p += bpp;
            }
        }
    }
    // Data that ran out early fails the whole decode, leaving no half-filled picture.
    if (i < count) {
        image::ClearImage(out);
        return false;
    }
    return true;
}

}  // namespace host::gpu
