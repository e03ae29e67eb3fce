/*
 * Converts layer records to and from fixed-size byte blocks. Each type has one field list that
 * serves both directions, so reading and writing cannot drift apart, and the public functions just
 * pair a type with its size.
 */
#include "engine/graphics/layer_record.h"

#include "engine/graphics/sprite_record.h"
#include "host/sys/byte_codec.h"

// The order of these calls is the byte layout: name at 0, effect at 32, offsets at 33 and 37, 41
// bytes in all. Reordering them would make stored records unreadable.
template <class Io>
void Fields(Io& io, LayerImageEntry& e) {
    io.Text(e.name, sizeof e.name);
    io.U8(e.colourEffect);
    io.I32(e.xOffset);
    io.I32(e.yOffset);
}
HOST_SYS_FIELD_LIST_WALKERS(Fields, LayerImageEntry);

template <class Io>
void Fields(Io& io, LayerSnapshot& s) {
    io.Text(s.name, sizeof s.name);
    // The sprite state's own list continues after the 32 name bytes and accounts for the other 128
    // of the 160.
    Fields(io, s.state);
}
HOST_SYS_FIELD_LIST_WALKERS(Fields, LayerSnapshot);

namespace {

template <class Record>
int Write(const Record& record, std::size_t recordSize, u8* out, std::size_t size) {
    // A larger buffer is accepted, but just recordSize bytes of it are handed on.
    if (!out || size < recordSize) return 0;
    return host::sys::WriteRecord(record, out, recordSize) ? 1 : 0;
}

template <class Record>
int Read(const u8* in, std::size_t size, std::size_t recordSize, Record* out) {
    if (!in || !out || size < recordSize) return 0;
    Record r;
    if (!host::sys::ReadRecord(in, recordSize, &r)) return 0;
    *out = r;
    return 1;
}

}  // namespace

int WriteLayerImageEntry(const LayerImageEntry& entry, u8* out, std::size_t size) {
    return Write(entry, kLayerImageEntrySize, out, size);
}

int ReadLayerImageEntry(const u8* in, std::size_t size, LayerImageEntry* out) {
    return Read(in, size, kLayerImageEntrySize, out);
}

int WriteLayerSnapshot(const LayerSnapshot& snapshot, u8* out, std::size_t size) {
    return Write(snapshot, kLayerSnapshotSize, out, size);
}

int ReadLayerSnapshot(const u8* in, std::size_t size, LayerSnapshot* out) {
    return Read(in, size, kLayerSnapshotSize, out);
}
