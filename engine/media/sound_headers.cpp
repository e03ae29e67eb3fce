/*
 * Reads the fields of the two sound file headers at fixed offsets and writes the result only when
 * the whole header could be read.
 */
#include "engine/media/sound_headers.h"

#include "host/sys/byte_codec.h"

namespace {

// Only the file's bytes are lowered, so `tag` must be given in lower case.
bool TagIs(const u8* p, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        u8 c = p[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<u8>(c - 'A' + 'a');
        if (c != static_cast<u8>(tag[i])) return false;
    }
    return true;
}

}  // namespace

int ParseWavHeader(const u8* bytes, size_t size, WavHeader* out) {
    if (!bytes || !out || size < kWavHeaderSize) return 0;
    if (!TagIs(bytes, "riff") || !TagIs(bytes + 8, "wave") || !TagIs(bytes + 12, "fmt ") || !TagIs(bytes + 36, "data"))
        return 0;
    host::sys::ByteReader r(bytes, kWavHeaderSize);
    // The format fields start at 20 and the bits stand at 34; the last skip passes the data tag to
    // reach the length at 40.
    r.Seek(20);
    WavHeader h;
    h.formatTag = r.U16();
    h.channels = r.U16();
    h.rate = r.U32();
    r.Skip(6);  // bytes per second and block alignment are recomputed
    h.bits = r.U16();
    r.Skip(4);
    h.dataBytes = r.U32();
    if (!r.ok()) return 0;
    *out = h;
    return 1;
}

int ParsePcmHeader(const u8* bytes, size_t size, PcmHeader* out) {
    if (!bytes || !out || size < kPcmHeaderSize) return 0;
    host::sys::ByteReader r(bytes, kPcmHeaderSize);
    // The first byte is passed over; the loop start follows at 1 and the length at 5.
    r.Skip(1);
    PcmHeader h;
    h.loopStart = r.U32();
    h.dataBytes = r.U32();
    if (!r.ok()) return 0;
    *out = h;
    return 1;
}
