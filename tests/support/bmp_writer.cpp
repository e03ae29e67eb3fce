/*
 * Writes BMP bytes field by field, low byte first whatever the host's order, and reads single
 * fields back. The header states what the spec asks for even where the pixel data does not match,
 * which is how broken files are made.
 */
#include "tests/support/bmp_writer.h"

namespace testsupport {
namespace {

void Put32(std::string* s, u32 v) {
    for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string* s, u16 v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::string BuildBmp(const BmpSpec& spec, const std::string& pixels) {
    // Widened before negating, as the lowest i32 has no positive counterpart.
    const u32 absHeight = static_cast<u32>(spec.height < 0 ? -static_cast<i64>(spec.height) : spec.height);
    const u32 rowBytes = static_cast<u32>(spec.width > 0 ? spec.width : 0) * (spec.bitsPerPixel / 8u);
    // Rounds up to a multiple of 4: one 24-bit pixel is 3 bytes, stored as 4.
    const u32 padded = (rowBytes + 3) & ~3u;
    const u32 dataOffset = 14 + spec.headerSize;

    std::string out;
    out.push_back(spec.magic[0]);
    out.push_back(spec.magic[1]);
    // Counts all rows, so a smaller rowsWritten gives a file shorter than it claims.
    Put32(&out, dataOffset + padded * absHeight);
    Put32(&out, 0);
    Put32(&out, dataOffset);
    Put32(&out, spec.headerSize);
    Put32(&out, static_cast<u32>(spec.width));
    Put32(&out, static_cast<u32>(spec.height));
    Put16(&out, 1);
    Put16(&out, spec.bitsPerPixel);
    Put32(&out, spec.compression);
    for (int i = 0; i < 5; ++i) Put32(&out, 0);
    out.resize(dataOffset, '\0');
    const u32 rows = spec.rowsWritten < 0 ? absHeight : static_cast<u32>(spec.rowsWritten);
    for (u32 r = 0; r < rows; ++r) {
        // The check keeps substr from throwing when the start lies past the end.
        std::string row =
            pixels.size() > static_cast<size_t>(r) * rowBytes ? pixels.substr(r * rowBytes, rowBytes) : "";
        row.resize(padded, '\0');
        out += row;
    }
    return out;
}

u32 BmpField32(const std::string& file, size_t offset) {
    if (offset + 4 > file.size()) return 0;
    u32 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<u8>(file[offset + i]);
    return v;
}

u16 BmpField16(const std::string& file, size_t offset) {
    if (offset + 2 > file.size()) return 0;
    return static_cast<u16>(static_cast<u8>(file[offset]) | (static_cast<u8>(file[offset + 1]) << 8));
}

}  // namespace testsupport
