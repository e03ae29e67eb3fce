/*
 * Finds where a named entry lies inside an archive. The index at the front of the file is checked
 * against the file size and turned into a map from case-folded name to absolute offset and size;
 * lookups fold the requested name the same way. PacIndex holds one such map, PacIndexCache keeps
 * one per archive path and looks at the file again when its generation differs from the recorded
 * one, and PacFindEntry reads the index anew for each search. Lookup also reports entries marked
 * unreadable, while Find turns them down.
 */
#include "engine/resources/pac_index.h"

#include "host/sys/byte_codec.h"
#include "host/sys/file.h"
#include "host/sys/file_reader.h"
#include "host/sys/sjis.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct PacHeader {
    u16 count = 0;
    u8 nameLength = 0;
    u32 dataBase = 0;
};

template <class Io>
void Fields(Io& io, PacHeader& h) {
    io.U16(h.count);
    io.U8(h.nameLength);
    io.U32(h.dataBase);
}

// The name field holds at most 255 bytes, so a buffer of 256 never cuts a name.
constexpr size_t kPacNameBuffer = 256;

// ASCII letters folded to lower case; both bytes of a two-byte character kept as they are.
void FoldName(const char* s, size_t len, std::string* out) {
    out->assign(s, len);
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>((*out)[i]);
        // The second byte of a Shift-JIS character can have the value of an ASCII capital, and
        // folding it would make a different character.
        if (host::sys::IsSjisLead(c) && i + 1 < len) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z') (*out)[i] = static_cast<char>(c + 32);
    }
}

// An entry is its name field plus two 32-bit values: 100 entries with 12-byte names need 100 * 20
// = 2000 bytes after the header. A count of 0 passes, a name length of 0 does not.
bool IndexFits(u16 count, u8 nameLength, u64 fileSize) {
    if (nameLength == 0) return false;
    return kPacHeaderSize + static_cast<u64>(count) * (nameLength + 8u) <= fileSize;
}

}  // namespace

int PacIndex::Parse(const u8* data, size_t dataSize, u64 fileSize) {
    entries_.clear();
    PacHeader header;
    if (!data || dataSize < kPacHeaderSize || fileSize < kPacHeaderSize ||
        !host::sys::ReadRecord(data, kPacHeaderSize, &header))
        return 0;
    const u16 count = header.count;
    const u8 nameLength = header.nameLength;
    const u64 base = header.dataBase;
    if (!IndexFits(count, nameLength, fileSize)) return 0;
    const size_t entrySize = nameLength + 8u;
    // The file can be long enough for the index while the caller's buffer holds less of it, so the
    // buffer is checked separately.
    if (kPacHeaderSize + static_cast<u64>(count) * entrySize > dataSize) return 0;

    entries_.reserve(count);
    std::string key;
    host::sys::ByteReader in(data, dataSize);
    in.Skip(kPacHeaderSize);
    char field[kPacNameBuffer];
    for (u32 i = 0; i < count; ++i) {
        in.Text(field, sizeof field, nameLength);
        // Stored relative to the base: with base 1000, offset 200 and size 50 the entry starts at
        // 1200, and the file must have at least 1250 bytes.
        const u32 offset = in.U32();
        const u32 size = in.U32();
        const size_t len = std::strlen(field);
        // Skipped only after its offset and size are read, so the next entry still starts at the
        // right place.
        if (len == 0) continue;
        // An entry whose bytes are not all inside the file can never be read; it still
        // holds its name, so a later entry of that name stays hidden as before.
        const bool inside = base + offset + size <= fileSize && base + offset <= UINT32_MAX;
        FoldName(field, len, &key);
        // emplace leaves an existing key alone, so the first of several equal names wins, also
        // when they differ only in ASCII case.
        entries_.emplace(key, PacEntry{inside ? static_cast<u32>(base + offset) : 0, inside ? size : 0, inside});
    }
    return 1;
}

int PacIndex::Read(host::sys::FileReader* file) {
    entries_.clear();
    u8 header[kPacHeaderSize];
    if (!file || !file->Seek(0) || !file->ReadExact(header, sizeof header)) return 0;
    const u64 fileSize = file->Size();
    PacHeader parsed;
    if (!host::sys::ReadRecord(header, sizeof header, &parsed)) return 0;
    const u16 count = parsed.count;
    const u8 nameLength = parsed.nameLength;
    // Tested before the vector is sized, so a header that claims more entries than the file can
    // hold costs no allocation.
    if (!IndexFits(count, nameLength, fileSize)) return 0;
    std::vector<u8> bytes(kPacHeaderSize + static_cast<size_t>(count) * (nameLength + 8u));
    std::memcpy(bytes.data(), header, sizeof header);
    size_t rest = bytes.size() - kPacHeaderSize;
    if (!file->ReadExact(bytes.data() + kPacHeaderSize, rest)) return 0;
    return Parse(bytes.data(), bytes.size(), fileSize);
}

int PacIndex::Lookup(const char* name, PacEntry* out) const {
    if (!name || !*name) return 0;
    std::string key;
    FoldName(name, std::strlen(name), &key);
    auto it = entries_.find(key);
    if (it == entries_.end()) return 0;
    if (out) *out = it->second;
    return 1;
}

int PacIndex::Find(const char* name, u32* offset, u32* size) const {
    PacEntry entry;
    if (!Lookup(name, &entry) || !entry.readable) return 0;
    if (offset) *offset = entry.offset;
    if (size) *size = entry.size;
    return 1;
}

namespace {

int ReadArchive(const char* path, PacIndex* index) {
    host::sys::FileReader f;
    return f.Open(path) ? index->Read(&f) : 0;
}

}  // namespace

int PacIndexCache::Find(const char* archivePath, const char* name, u32* offset, u32* size) {
    PacEntry entry;
    if (!Lookup(archivePath, name, &entry) || !entry.readable) return 0;
    if (offset) *offset = entry.offset;
    if (size) *size = entry.size;
    return 1;
}

int PacIndexCache::Lookup(const char* archivePath, const char* name, PacEntry* out) {
    if (!archivePath || !*archivePath || !name || !*name) return 0;
    auto it = archives_.find(std::string_view(archivePath));
    if (it == archives_.end()) it = archives_.emplace(archivePath, Archive()).first;
    Archive& archive = it->second;
    // Each path is looked at once per generation; a missing or malformed archive is remembered
    // too, and not tried again until the generation changes.
    if (archive.checked != generation_) Look(archivePath, &archive);
    if (!archive.valid) return 0;
    return archive.index.Lookup(name, out);
}

void PacIndexCache::Look(const char* archivePath, Archive* archive) {
    archive->checked = generation_;
    host::sys::FileInfo info;
    const bool present = host::sys::StatFile(archivePath, &info) && !info.isDirectory;
    // The old result stands only if the file had not changed lately when it was read and its size
    // and both times still match. That includes a failed parse: valid stays false and the
    // unchanged archive is not read again.
    if (present && archive->known && archive->settled && archive->size == info.size &&
        archive->modifiedNs == info.modifiedNs && archive->changedNs == info.changedNs)
        return;
    // Reset ahead of the early returns, so an archive that has vanished or no longer opens cannot
    // answer from its old index.
    archive->known = archive->valid = false;
    archive->index.Clear();
    if (!present) return;
    // An archive that does not open now may open later: only what was read is kept.
    host::sys::FileReader f;
    if (!f.Open(archivePath)) return;
    archive->known = true;
    archive->settled = !info.changedLately;
    archive->size = info.size;
    archive->modifiedNs = info.modifiedNs;
    archive->changedNs = info.changedNs;
    archive->valid = archive->index.Read(&f) != 0;
}

int PacFindEntry(const char* archivePath, const char* name, u32* offset, u32* size) {
    if (!archivePath || !*archivePath || !name || !*name) return 0;
    host::sys::FileInfo info;
    if (!host::sys::StatFile(archivePath, &info) || info.isDirectory) return 0;
    PacIndex index;
    if (!ReadArchive(archivePath, &index)) return 0;
    return index.Find(name, offset, size);
}
