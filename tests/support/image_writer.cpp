/*
 * Turns a picture of packed 32-bit pixels into the bytes of a BMP, TGA, DDS, PNG or JPEG file,
 * returned as a string. BMP, TGA and DDS are put together byte by byte with the small append
 * helpers, while PNG and JPEG go through libpng and libjpeg. Palette formats first pass through
 * one palette builder, whose index list runs row by row from the top, so a pixel's index sits at y
 * * width + x. The two picture generators compute pixels from coordinates alone, so tests see the
 * same picture on each run. The writers share no state between calls.
 */
#include "tests/support/image_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// libjpeg's headers need FILE declared first.
#include <jpeglib.h>
#include <png.h>

namespace testsupport {
namespace {

// Low byte first; bits above the sixteenth are dropped, so 0x12345 is stored as 45 23.
void Append16(std::string* s, u32 v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>(v >> 8 & 0xFF));
}
void Append32(std::string* s, u32 v) {
    for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}
void AppendByte(std::string* s, u32 v) { s->push_back(static_cast<char>(v & 0xFF)); }

// Shifts bind tighter than &, so these read as (c >> n) & 0xFF. A needs no mask because the shift
// leaves only the top byte.
u32 A(u32 c) { return c >> 24; }
u32 R(u32 c) { return c >> 16 & 0xFF; }
u32 G(u32 c) { return c >> 8 & 0xFF; }
u32 B(u32 c) { return c & 0xFF; }

// The distinct colours of a picture in order of appearance, and each pixel's index.
void BuildPalette(const TestImage& image, std::vector<u32>* palette, std::vector<u32>* indices) {
    palette->clear();
    indices->clear();
    for (u32 c : image.pixels) {
        // The whole value is compared, so two pixels that differ only in alpha take two entries.
        // The search is linear, which suits small pictures with few colours.
        auto it = std::find(palette->begin(), palette->end(), c);
        if (it == palette->end()) {
            palette->push_back(c);
            // push_back may move the storage and invalidate the iterator, so it is taken again
            // from the new end.
            it = palette->end() - 1;
        }
        // Nothing here limits the palette; the caller must bring a picture whose colour count fits
        // the index width of its format.
        indices->push_back(static_cast<u32>(it - palette->begin()));
    }
}

// Keeps the top five bits of each channel, with alpha reduced to one bit at a threshold of 128.
// For 0xFFFF8000 that is 31 << 10 | 16 << 5 | 0 = 0x7E00, or 0xFE00 with the alpha bit.
u32 Pack555(u32 c, bool alphaBit) {
    return (alphaBit && A(c) >= 128 ? 0x8000 : 0) | (R(c) >> 3) << 10 | (G(c) >> 3) << 5 | B(c) >> 3;
}

// RLE8 / RLE4 for one row of palette indices: runs of two or more, literal runs
// of three or more in absolute mode, single pixels as runs of one.
void EncodeRleRow(const u32* idx, u32 width, bool four, std::string* out) {
    // Eight-bit example: 5 5 5 1 2 3 becomes 03 05 for the run, 00 03 01 02 03 00 for the padded
    // literals, then 00 00 for the end of the row.
    u32 x = 0;
    while (x < width) {
        u32 run = 1;
        while (x + run < width && run < 255 && idx[x + run] == idx[x]) ++run;
        if (run >= 2) {
            AppendByte(out, run);
            // A four-bit run alternates between the two halves of its byte, so both must hold the
            // same index: four pixels of index 3 are 04 33.
            AppendByte(out, four ? (idx[x] << 4 | idx[x]) : idx[x]);
            x += run;
            continue;
        }
        // The literal stops before a pixel that equals its right neighbour, leaving that pair to
        // be coded as a run. The last pixel of the row has no neighbour and may join.
        u32 lit = 1;
        while (x + lit < width && lit < 255 && (x + lit + 1 >= width || idx[x + lit] != idx[x + lit + 1])) ++lit;
        // After a zero byte the values 0, 1 and 2 are escape codes (end of line, end of bitmap,
        // move), so a shorter literal can't be written this way.
        if (lit >= 3) {
            AppendByte(out, 0);
            AppendByte(out, lit);
            size_t bytes = 0;
            // lit counts pixels, not bytes: with four bits, five pixels fill three bytes and the
            // last low half is zero.
            for (u32 i = 0; i < lit; i += four ? 2 : 1, ++bytes) {
                if (four)
                    AppendByte(out, idx[x + i] << 4 | (i + 1 < lit ? idx[x + i + 1] : 0));
                else
                    AppendByte(out, idx[x + i]);
            }
            // Literal data must end on a 16-bit boundary, or the reader would take the next code
            // from the wrong byte.
            if (bytes & 1) AppendByte(out, 0);
            x += lit;
        } else {
            AppendByte(out, 1);
            AppendByte(out, four ? idx[x] << 4 : idx[x]);
            // Only one pixel is used up even when lit is 2; the second goes round the loop again.
            x += 1;
        }
    }
    AppendByte(out, 0);
    AppendByte(out, 0);
}

}  // namespace

// Each channel mixes x and y differently and wraps at 256, so swapped axes, rows or channels show
// up in a comparison. With alpha, pixel (1, 0) has r 37, g 12, b 101 and a 14, which packs to
// 0x0E250C65.
TestImage PatternImage(u32 width, u32 height, bool alpha) {
    TestImage img;
    img.width = width;
    img.height = height;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            u32 r = (x * 37 + y * 11) & 0xFF, g = (x * 5 + y * 53 + 7) & 0xFF, b = (x * x + y * 3 + 100) & 0xFF;
            u32 a = alpha ? (x * 13 + y * 29 + 1) & 0xFF : 0xFF;
            img.pixels.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    return img;
}

// Halving x makes neighbours equal in pairs, which gives run-length coders something to pack, and
// 3 * y shifts the pattern from row to row. With four colours and width 8, row 0 is 0 0 1 1 2 2 3
// 3 and row 1 starts at 3. `colours` must not be zero, as it is the divisor.
TestImage FewColourImage(u32 width, u32 height, u32 colours) {
    TestImage img;
    img.width = width;
    img.height = height;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            u32 i = ((x / 2) + 3 * y) % colours;
            // Blue alone differs for every index up to 255, so up to 256 requested colours stay
            // distinct whatever red and green do.
            u32 r = (i * 67 + 1) & 0xFF, g = (i * 31) ^ 0x5A, b = 255 - i;
            img.pixels.push_back(0xFF000000 | r << 16 | (g & 0xFF) << 8 | b);
        }
    return img;
}

// Overwrites in place: the bytes at `at` and `at + 1` must already exist, and no size or offset
// field elsewhere in the file is adjusted.
void PutLe16(std::string* file, size_t at, u16 value) {
    (*file)[at] = static_cast<char>(value & 0xFF);
    (*file)[at + 1] = static_cast<char>(value >> 8);
}

void PutLe32(std::string* file, size_t at, u32 value) {
    for (int i = 0; i < 4; ++i) (*file)[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The header string collects the info header, any masks and the palette, so that its length gives
// the pixel offset at the end. The 14-byte file header is built last, when both sizes are known.
std::string WriteBmp(const TestImage& image, BmpKind kind, bool topDown) {
    // These defaults describe the plain 24-bit kind; each case below changes only what differs.
    // Compression 1 is RLE8, 2 is RLE4 and 3 means channel masks.
    u32 bits = 24, compression = 0, headerSize = 40;
    std::vector<u32> palette, indices;
    switch (kind) {
        case BmpKind::Rgb24: break;
        case BmpKind::Rgb32: bits = 32; break;
        case BmpKind::Rgb16: bits = 16; break;
        case BmpKind::BitFields565:
            bits = 16;
            compression = 3;
            break;
        case BmpKind::V5Argb32:
            bits = 32;
            compression = 3;
            headerSize = 124;
            break;
        case BmpKind::Palette1: bits = 1; break;
        case BmpKind::Palette4: bits = 4; break;
        case BmpKind::Palette8: bits = 8; break;
        case BmpKind::Rle8:
            bits = 8;
            compression = 1;
            // Run-length bitmaps are stored bottom row first by definition, so the caller's
            // topDown is overridden, not refused.
            topDown = false;
            break;
        case BmpKind::Rle4:
            bits = 4;
            compression = 2;
            topDown = false;
            break;
        case BmpKind::Core24:
            headerSize = 12;
            // The short header holds a 16-bit height without a sign, so it has no way to say
            // top-down.
            topDown = false;
            break;
    }
    if (bits <= 8) {
        BuildPalette(image, &palette, &indices);
        // A picture without pixels would leave the palette empty, and a colour count of zero tells
        // a reader to expect a full table.
        palette.resize(std::max<size_t>(palette.size(), 1));
    }

    std::string header;
    Append32(&header, headerSize);
    if (headerSize == 12) {
        Append16(&header, image.width);
        Append16(&header, image.height);
        Append16(&header, 1);
        Append16(&header, bits);
    } else {
        Append32(&header, image.width);
        // A negative height marks top-down rows: height 2 is stored as 0xFFFFFFFE.
        Append32(&header, topDown ? static_cast<u32>(-static_cast<i32>(image.height)) : image.height);
        Append16(&header, 1);
        Append16(&header, bits);
        Append32(&header, compression);
        Append32(&header, 0);
        Append32(&header, 2835);
        Append32(&header, 2835);
        Append32(&header, static_cast<u32>(palette.size()));
        Append32(&header, 0);
        if (headerSize == 124) {
            // The masks stand in the order red, green, blue, alpha and match the packed pixel
            // value, so the 32-bit case below can store it unchanged.
            Append32(&header, 0x00FF0000);
            Append32(&header, 0x0000FF00);
            Append32(&header, 0x000000FF);
            Append32(&header, 0xFF000000);
        }
        // Zeroes the remaining fields of the long header; the 40-byte one is already full and
        // stays as it is.
        header.resize(headerSize, '\0');
    }
    // A 40-byte header has no room for masks, so they follow it. They are part of the header
    // string and so are counted in the pixel offset.
    if (kind == BmpKind::BitFields565) {
        Append32(&header, 0xF800);
        Append32(&header, 0x07E0);
        Append32(&header, 0x001F);
    }
    // Entries are blue, green, red and a zero byte; the alpha of a palette colour is not stored.
    for (u32 c : palette) {
        AppendByte(&header, B(c));
        AppendByte(&header, G(c));
        AppendByte(&header, R(c));
        if (headerSize != 12) AppendByte(&header, 0);
    }

    std::string pixels;
    // Rows are rounded up to whole groups of four bytes: width 3 at 24 bits is 72 bits, (72 + 31)
    // / 32 * 4 = 12 bytes, three of them padding.
    const size_t stride = (static_cast<size_t>(image.width) * bits + 31) / 32 * 4;
    for (u32 i = 0; i < image.height; ++i) {
        u32 y = topDown ? i : image.height - 1 - i;
        if (compression == 1 || compression == 2) {
            EncodeRleRow(indices.data() + static_cast<size_t>(y) * image.width, image.width, compression == 2, &pixels);
            // Packed rows end with their own marker, so they get no padding to the stride.
            continue;
        }
        std::string row;
        for (u32 x = 0; x < image.width; ++x) {
            u32 c = image.At(x, y);
            switch (bits) {
                case 1:
                case 4: {
                    size_t bit = static_cast<size_t>(x) * bits;
                    // A byte is added when the first pixel that falls into it arrives; later
                    // pixels of the same byte are ORed in.
                    if (row.size() <= bit / 8) row.push_back('\0');
                    u32 idx = indices[static_cast<size_t>(y) * image.width + x];
                    // The leftmost pixel takes the highest bits: with four bits x = 0 shifts by 4
                    // and x = 1 by 0. An index too large for its bits would spill into its
                    // neighbours.
                    row[bit / 8] = static_cast<char>(static_cast<u8>(row[bit / 8]) | idx << (8 - bits - bit % 8));
                    break;
                }
                case 8: AppendByte(&row, indices[static_cast<size_t>(y) * image.width + x]); break;
                case 16:
                    if (compression == 3)
                        Append16(&row, (R(c) >> 3) << 11 | (G(c) >> 2) << 5 | B(c) >> 3);
                    else
                        Append16(&row, Pack555(c, false));
                    break;
                case 24:
                    AppendByte(&row, B(c));
                    AppendByte(&row, G(c));
                    AppendByte(&row, R(c));
                    break;
                case 32: Append32(&row, c); break;
            }
        }
        row.resize(stride, '\0');
        pixels += row;
    }
    if (compression == 1 || compression == 2) {
        // 00 01 ends the whole bitmap, after the end-of-line code of the last row.
        AppendByte(&pixels, 0);
        AppendByte(&pixels, 1);
    }

    std::string file = "BM";
    // For 24 bits this is 14 + 40 = 54; an eight-bit picture of four colours adds 16 palette bytes
    // and starts at 70.
    const u32 offset = 14 + static_cast<u32>(header.size());
    Append32(&file, offset + static_cast<u32>(pixels.size()));
    Append32(&file, 0);
    Append32(&file, offset);
    return file + header + pixels;
}

// The low three bits of the type select the kind of pixel and the bit of value 8 selects packing,
// so type 10 is packed true-colour.
std::string WriteTga(const TestImage& image, const TgaOptions& o) {
    const u8 base = o.type & 7;
    const bool rle = o.type & 8;
    std::vector<u32> palette, indices;
    if (base == 1) BuildPalette(image, &palette, &indices);

    std::string file;
    AppendByte(&file, o.idLength);
    AppendByte(&file, base == 1 ? 1 : 0);
    AppendByte(&file, o.type);
    Append16(&file, 0);
    Append16(&file, static_cast<u32>(palette.size()));
    AppendByte(&file, base == 1 ? o.mapEntryBits : 0);
    Append16(&file, 0);
    Append16(&file, 0);
    Append16(&file, image.width);
    Append16(&file, image.height);
    AppendByte(&file, o.bits);
    // Bit 5 says the first row is the top one and bit 4 that rows run from right to left. With the
    // default four alpha bits... the low half carries `attributeBits`, so 8 with topDown gives
    // 0x28.
    AppendByte(&file, (o.attributeBits & 0xF) | (o.topDown ? 0x20 : 0) | (o.rightToLeft ? 0x10 : 0));
    // Filler between the header and the colour map; a reader has to skip idLength bytes to find
    // either the map or the pixels.
    file.append(o.idLength, 'i');

    // Shared by colour-map entries and direct pixels. Eight bits keep only red as the grey value,
    // 15 and 16 bits are stored alike with alpha in the top bit, and any size not listed is
    // written as 32 bits.
    auto encode = [&](u32 c, u32 bits, std::string* out) {
        switch (bits) {
            case 8: AppendByte(out, R(c)); break;
            case 15:
            case 16: Append16(out, Pack555(c, true)); break;
            case 24:
                AppendByte(out, B(c));
                AppendByte(out, G(c));
                AppendByte(out, R(c));
                break;
            default: Append32(out, c); break;
        }
    };
    for (u32 c : palette) encode(c, o.mapEntryBits, &file);

    // Pixels in stored order, each as its bytes.
    std::vector<std::string> stored;
    // Both orientation flags are settled here: the list ends up in file order, and one string per
    // pixel lets the packing below compare pixels of any size.
    for (u32 i = 0; i < image.height; ++i) {
        u32 y = o.topDown ? i : image.height - 1 - i;
        for (u32 j = 0; j < image.width; ++j) {
            u32 x = o.rightToLeft ? image.width - 1 - j : j;
            std::string px;
            if (base == 1)
                AppendByte(&px, indices[static_cast<size_t>(y) * image.width + x]);
            else if (base == 3 && o.bits == 16) {
                AppendByte(&px, R(image.At(x, y)));
                AppendByte(&px, A(image.At(x, y)));
            } else
                encode(image.At(x, y), o.bits, &px);
            stored.push_back(px);
        }
    }
    if (!rle) {
        for (const std::string& px : stored) file += px;
        return file;
    }
    size_t i = 0;
    // Runs are sought in the flat list, so a packet may continue from one row into the next.
    while (i < stored.size()) {
        size_t run = 1;
        while (i + run < stored.size() && run < 128 && stored[i + run] == stored[i]) ++run;
        if (run >= 2) {
            // The top bit marks a run and the low seven hold the length less one: three equal
            // pixels give 0x82 and the pixel once, and 128 is the longest run.
            AppendByte(&file, 0x80 | (run - 1));
            file += stored[i];
            i += run;
            continue;
        }
        size_t lit = 1;
        while (i + lit < stored.size() && lit < 128 &&
               (i + lit + 1 >= stored.size() || stored[i + lit] != stored[i + lit + 1]))
            ++lit;
        // Without the top bit the count is of literal pixels, again less one. A single pixel is
        // simply 00 and its bytes, so short literals need no special case as in BMP.
        AppendByte(&file, lit - 1);
        for (size_t k = 0; k < lit; ++k) file += stored[i + k];
        i += lit;
    }
    return file;
}

// The magic and the 124-byte header put the payload at offset 128.
std::string WriteDds(u32 width, u32 height, const DdsFormat& f, const std::string& payload) {
    std::string file = "DDS ";
    Append32(&file, 124);
    // The flag tells a reader what the size field after the width means: 0x80000 the total size of
    // a compressed surface, 0x8 the bytes in one row.
    Append32(&file, 0x1007 | (f.fourCc ? 0x80000 : 0x8));
    Append32(&file, height);
    Append32(&file, width);
    Append32(&file, f.fourCc ? static_cast<u32>(payload.size()) : width * (f.bits / 8));
    Append32(&file, 0);
    Append32(&file, 1);
    for (int i = 0; i < 11; ++i) Append32(&file, 0);
    Append32(&file, 32);
    Append32(&file, f.flags);
    Append32(&file, f.fourCc);
    Append32(&file, f.bits);
    for (u32 m : f.masks) Append32(&file, m);
    Append32(&file, 0x1000);
    for (int i = 0; i < 4; ++i) Append32(&file, 0);
    return file + payload;
}

std::string WriteDdsPixels(const TestImage& image, const DdsFormat& f) {
    auto place = [](u32 value8, u32 mask) -> u32 {
        // A channel without a mask adds nothing. The test must come first, as the search for the
        // lowest set bit would find no end in a zero mask.
        if (!mask) return 0;
        u32 shift = 0, bits = 0;
        while (!(mask >> shift & 1)) ++shift;
        while (shift + bits < 32 && mask >> (shift + bits) & 1) ++bits;
        // Scales the eight-bit value to the mask's width: for 0x07E0 shift is 5 and bits is 6, so
        // 200 becomes 50 and lands as 0x640. Masks wider than eight bits get zeros below.
        u32 v = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
        return v << shift & mask;
    };
    std::string payload;
    for (u32 c : image.pixels) {
        u32 word =
            place(R(c), f.masks[0]) | place(G(c), f.masks[1]) | place(B(c), f.masks[2]) | place(A(c), f.masks[3]);
        // Low byte first and only as many bytes as the format has. Rows follow each other without
        // padding, in line with the row size in the header.
        for (u32 i = 0; i < f.bits / 8; ++i) AppendByte(&payload, word >> (8 * i));
    }
    return WriteDds(image.width, image.height, f, payload);
}

namespace {

// Owned by WritePng, outside the function that calls setjmp, so a jump out of libpng leaves these
// buffers with an owner that still frees them.
struct PngWriteState {
    std::string out;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::vector<u8>> rows;
    std::vector<png_bytep> rowPointers;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
};

void PngWriteBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<PngWriteState*>(png_get_io_ptr(png))->out.append(reinterpret_cast<const char*>(data), length);
}
// The output is already in memory. It is passed explicitly because libpng would otherwise use its
// own flush, which takes the io pointer for a FILE.
void PngFlush(png_structp) {}

bool PngWriteAll(PngWriteState* s, const TestImage& image, const PngOptions& o) {
    // An error inside libpng jumps back to this point and yields false, so it has to be set before
    // the calls that can fail.
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_set_write_fn(s->png, s, PngWriteBytes, PngFlush);
    int colourType = PNG_COLOR_TYPE_RGBA;
    int depth = o.depth;
    switch (o.kind) {
        case PngKind::Rgba: break;
        case PngKind::Rgb: colourType = PNG_COLOR_TYPE_RGB; break;
        case PngKind::Grey: colourType = PNG_COLOR_TYPE_GRAY; break;
        case PngKind::GreyAlpha: colourType = PNG_COLOR_TYPE_GRAY_ALPHA; break;
        case PngKind::Palette:
        case PngKind::PaletteTransparent:
            colourType = PNG_COLOR_TYPE_PALETTE;
            // Palette and one-bit pictures fix their own depth, whatever the options ask for.
            depth = 8;
            break;
        case PngKind::Grey1:
            colourType = PNG_COLOR_TYPE_GRAY;
            depth = 1;
            break;
    }
    png_set_IHDR(s->png, s->info, image.width, image.height, depth, colourType,
                 o.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<u32> colours, indices;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        BuildPalette(image, &colours, &indices);
        for (u32 c : colours) {
            s->palette.push_back(
                png_color{static_cast<png_byte>(R(c)), static_cast<png_byte>(G(c)), static_cast<png_byte>(B(c))});
            // Equal colours with different alpha are separate entries, so this list can give each
            // index its own transparency. It is written only for the transparent kind.
            s->alphas.push_back(static_cast<png_byte>(A(c)));
        }
        png_set_PLTE(s->png, s->info, s->palette.data(), static_cast<int>(s->palette.size()));
        if (o.kind == PngKind::PaletteTransparent)
            png_set_tRNS(s->png, s->info, s->alphas.data(), static_cast<int>(s->alphas.size()), nullptr);
    }
    // Writes the chunks before the image data, so the palette and transparency must have been set
    // by now.
    png_write_info(s->png, s->info);
    for (u32 y = 0; y < image.height; ++y) {
        std::vector<u8> row;
        auto put = [&](u32 v) {
            if (depth == 16) {
                // Doubling the byte multiplies it by 257, so 255 becomes 65535 and byte order
                // makes no difference.
                row.push_back(static_cast<u8>(v));
                row.push_back(static_cast<u8>(v));
            } else {
                row.push_back(static_cast<u8>(v));
            }
        };
        for (u32 x = 0; x < image.width; ++x) {
            u32 c = image.At(x, y);
            switch (o.kind) {
                case PngKind::Rgba:
                    put(R(c));
                    put(G(c));
                    put(B(c));
                    put(A(c));
                    break;
                case PngKind::Rgb:
                    put(R(c));
                    put(G(c));
                    put(B(c));
                    break;
                case PngKind::Grey: put(R(c)); break;
                case PngKind::GreyAlpha:
                    put(R(c));
                    put(A(c));
                    break;
                case PngKind::Palette:
                case PngKind::PaletteTransparent: row.push_back(static_cast<u8>(indices[y * image.width + x])); break;
                case PngKind::Grey1:
                    // Eight pixels share a byte, leftmost in the top bit: x = 10 sets 0x20 in the
                    // second byte when its red is at least 128.
                    if (x % 8 == 0) row.push_back(0);
                    if (R(c) >= 128) row.back() |= static_cast<u8>(0x80 >> (x % 8));
                    break;
            }
        }
        s->rows.push_back(row);
    }
    // png_write_image wants all rows together, and then makes the interlace passes itself; the row
    // buffers must stay alive until it returns.
    for (auto& r : s->rows) s->rowPointers.push_back(r.data());
    png_write_image(s->png, s->rowPointers.data());
    png_write_end(s->png, nullptr);
    return true;
}

}  // namespace

// Returns an empty string when libpng can't be set up or reports an error; the partly written
// output is then dropped.
std::string WritePng(const TestImage& image, const PngOptions& options) {
    PngWriteState s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s.png) return {};
    s.info = png_create_info_struct(s.png);
    bool ok = s.info && PngWriteAll(&s, image, options);
    png_destroy_write_struct(&s.png, s.info ? &s.info : nullptr);
    return ok ? s.out : std::string();
}

// The standard error manager ends the process on a fatal libjpeg error, so unlike WritePng there
// is no failure result.
std::string WriteJpeg(const TestImage& image, const JpegOptions& o) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output and enlarges it as needed; pointer and size
    // are final only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = image.width;
    c.image_height = image.height;
    c.input_components = o.grey ? 1 : 3;
    c.in_color_space = o.grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space set above, and would overwrite quality and
    // progression if called after them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, o.quality, TRUE);
    if (o.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<u8> row;
    // jpeg_write_scanlines advances next_scanline, which makes it the loop counter as well as the
    // row to read.
    while (c.next_scanline < c.image_height) {
        row.clear();
        for (u32 x = 0; x < image.width; ++x) {
            u32 px = image.At(x, c.next_scanline);
            row.push_back(static_cast<u8>(R(px)));
            if (!o.grey) {
                row.push_back(static_cast<u8>(G(px)));
                row.push_back(static_cast<u8>(B(px)));
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    // Copied before the buffer is freed; jpeg_destroy_compress does not release it, so that is
    // left to free().
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

}  // namespace testsupport
