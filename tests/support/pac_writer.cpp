/*
 * Lays out an archive in memory as a short header, an index of equal-sized entries and the joined
 * item data, then writes it out in one piece.
 */
#include "tests/support/pac_writer.h"

#include "host/sys/file.h"

#include <cstdio>

namespace testsupport {
namespace {

void PutU32(std::string* s, u32 v) {
    for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

// Seven header bytes, then a name, an offset and a size per entry: two items with 16-byte names
// give 7 + 2 * 24 = 55.
u32 PacDataBase(size_t itemCount, u8 nameLength) { return static_cast<u32>(7 + itemCount * (nameLength + 8u)); }

std::string BuildPac(const std::vector<PacItem>& items, u8 nameLength) {
    std::string out;
    const u16 count = static_cast<u16>(items.size());
    out.push_back(static_cast<char>(count & 0xFF));
    out.push_back(static_cast<char>(count >> 8));
    out.push_back(static_cast<char>(nameLength));
    PutU32(&out, PacDataBase(items.size(), nameLength));
    // Counted from the start of the data area, so the first item has offset 0.
    u32 offset = 0;
    for (const PacItem& item : items) {
        std::string field = item.name.substr(0, nameLength);
        field.resize(nameLength, '\0');
        out += field;
        PutU32(&out, offset);
        PutU32(&out, static_cast<u32>(item.bytes.size()));
        offset += static_cast<u32>(item.bytes.size());
    }
    for (const PacItem& item : items) out += item.bytes;
    return out;
}

bool WritePac(const char* path, const std::vector<PacItem>& items, u8 nameLength) {
    const std::string bytes = BuildPac(items, nameLength);
    FILE* f = host::sys::OpenFile(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failed close also counts.
    return std::fclose(f) == 0 && ok;
}

}  // namespace testsupport
