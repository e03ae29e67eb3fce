// The one little-endian byte codec of the program: a bounds-checked reader and
// writer, and records described once by a field list that both directions walk.
//
// A record's layout is a function template found next to the record:
//
//     template <class Io> void Fields(Io& io, Frame& f) {
//         io.Text(f.name, sizeof f.name);
//         io.U32(f.position);
//         io.I16(f.mode);
//         io.Skip(2);
//     }
//
// ByteReader fills the fields, ByteWriter and ByteCounter only read them, so one
// list gives the reading, the writing and the size, and they cannot drift apart.
// A record that other files use declares its list in its header and instantiates
// it for these three beside the definition. What the values read mean (counts,
// indexes) is the caller's to check before using them.
//
// Going past the end clears ok(), and it stays cleared: reads then give 0 (text
// and byte runs come back zeroed), writes store nothing, positions stop at the
// end. A step is done whole or not at all, so a value is never half read. Read
// into a temporary and take it over only when ok(), so a short buffer never
// leaves a record half changed.
#pragma once
#include "host/sys/types.h"

#include <bit>
#include <cstring>
#include <vector>

namespace host::sys {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const u8* data, size_t size) : data_(data), size_(data ? size : 0) {}

    bool ok() const { return ok_; }
    size_t position() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }

    // A position past the end fails.
    void Seek(size_t position) {
        if (!ok_ || position > size_) return Fail();
        pos_ = position;
    }
    void Skip(size_t n) { Take(n); }
    // The next n bytes where they lie, or null (failed) when fewer remain.
    const u8* Take(size_t n) {
        if (!ok_ || n > size_ - pos_) {
            Fail();
            return nullptr;
        }
        const u8* p = data_ + pos_;
        pos_ += n;
        return p;
    }

    // An unsigned value of 1 to 8 bytes, lowest byte first (pixel words and the
    // like, whose width is known only at run time).
    u64 Uint(size_t bytes) {
        if (bytes == 0 || bytes > 8) {
            Fail();
            return 0;
        }
        const u8* p = Take(bytes);
        u64 v = 0;
        if (p)
            for (size_t i = 0; i < bytes; ++i) v |= static_cast<u64>(p[i]) << (8 * i);
        return v;
    }
    u8 U8() { return static_cast<u8>(Uint(1)); }
    u16 U16() { return static_cast<u16>(Uint(2)); }
    u32 U32() { return static_cast<u32>(Uint(4)); }
    u64 U64() { return Uint(8); }
    i8 I8() { return static_cast<i8>(U8()); }
    i16 I16() { return static_cast<i16>(U16()); }
    i32 I32() { return static_cast<i32>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }

    // The field-list forms.
    void U8(u8& v) { v = U8(); }
    void U16(u16& v) { v = U16(); }
    void U32(u32& v) { v = U32(); }
    void U64(u64& v) { v = U64(); }
    void I8(i8& v) { v = I8(); }
    void I16(i16& v) { v = I16(); }
    void I32(i32& v) { v = I32(); }
    void F32(float& v) { v = F32(); }

    void Bytes(void* out, size_t n) {
        const u8* p = Take(n);
        if (p)
            std::memcpy(out, p, n);
        else if (n)
            std::memset(out, 0, n);
    }
    // A NUL-padded field of fieldSize bytes into out (outSize bytes), which is
    // always terminated and zero behind the text. A text longer than out can hold
    // is cut, never inside a two-byte character.
    void Text(char* out, size_t outSize, size_t fieldSize);
    void Text(char* out, size_t fieldSize) { Text(out, fieldSize, fieldSize); }

private:
    void Fail() {
        ok_ = false;
        pos_ = size_;
    }

    const u8* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    // Into a fixed buffer of size bytes.
    ByteWriter(u8* out, size_t size) : data_(out), size_(out ? size : 0) {}
    // Onto the end of a vector, which grows as the writes need.
    explicit ByteWriter(std::vector<u8>* out)
        : grow_(out), size_(out ? out->size() : 0), pos_(size_), ok_(out != nullptr) {}

    bool ok() const { return ok_; }
    size_t position() const { return pos_; }
    // The fixed buffer's size, or the bytes the vector holds so far.
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }

    // Past the end a fixed buffer fails; a vector is filled up with zero bytes.
    void Seek(size_t position);
    // Zero bytes: the gaps of a layout are written as 0.
    void Skip(size_t n) {
        u8* p = Place(n);
        if (p && n) std::memset(p, 0, n);
    }

    void Uint(u64 v, size_t bytes) {
        if (bytes == 0 || bytes > 8) return Fail();
        u8* p = Place(bytes);
        if (p)
            for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<u8>(v >> (8 * i));
    }
    void U8(u8 v) { Uint(v, 1); }
    void U16(u16 v) { Uint(v, 2); }
    void U32(u32 v) { Uint(v, 4); }
    void U64(u64 v) { Uint(v, 8); }
    void I8(i8 v) { U8(static_cast<u8>(v)); }
    void I16(i16 v) { U16(static_cast<u16>(v)); }
    void I32(i32 v) { U32(static_cast<u32>(v)); }
    void F32(float v) { U32(std::bit_cast<u32>(v)); }

    void Bytes(const void* in, size_t n) {
        u8* p = Place(n);
        if (p && n) std::memcpy(p, in, n);
    }
    // The text (at most textSize bytes, up to its terminator) in a field of
    // fieldSize bytes, NUL-padded. A text that fills the field exactly has no
    // terminator there; a longer one is cut, never inside a two-byte character.
    void Text(const char* text, size_t textSize, size_t fieldSize);
    void Text(const char* text, size_t fieldSize) { Text(text, fieldSize, fieldSize); }

private:
    // Room for the next n bytes, or null (failed).
    u8* Place(size_t n);
    void Fail() {
        ok_ = false;
        pos_ = size_;
    }

    u8* data_ = nullptr;
    std::vector<u8>* grow_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Walks a field list for its size only; it never looks at the values, so a
// record not yet read may be handed to it.
class ByteCounter {
public:
    bool ok() const { return true; }
    size_t size() const { return size_; }
    size_t position() const { return size_; }

    void Skip(size_t n) { size_ += n; }
    void U8(const u8&) { size_ += 1; }
    void U16(const u16&) { size_ += 2; }
    void U32(const u32&) { size_ += 4; }
    void U64(const u64&) { size_ += 8; }
    void I8(const i8&) { size_ += 1; }
    void I16(const i16&) { size_ += 2; }
    void I32(const i32&) { size_ += 4; }
    void F32(const float&) { size_ += 4; }
    void Bytes(const void*, size_t n) { size_ += n; }
    void Text(const char*, size_t, size_t fieldSize) { size_ += fieldSize; }
    void Text(const char*, size_t fieldSize) { size_ += fieldSize; }

private:
    size_t size_ = 0;
};

// The record helpers find `Fields(io, record)` next to the record's type. The
// writer and the counter never change the record they are handed.
template <class Record>
size_t RecordSize(const Record& record) {
    ByteCounter counter;
    Fields(counter, const_cast<Record&>(record));
    return counter.size();
}

// A whole record from exactly size bytes. A buffer of any other size is refused
// before anything is read, so the record is then as it was.
template <class Record>
bool ReadRecord(const u8* bytes, size_t size, Record* record) {
    if (!bytes || !record || size != RecordSize(*record)) return false;
    ByteReader reader(bytes, size);
    Fields(reader, *record);
    return reader.ok();
}

// A whole record into exactly size bytes; any other size writes nothing.
template <class Record>
bool WriteRecord(const Record& record, u8* out, size_t size) {
    if (!out || size != RecordSize(record)) return false;
    ByteWriter writer(out, size);
    Fields(writer, const_cast<Record&>(record));
    return writer.ok();
}

}  // namespace host::sys

// Makes a field list defined in a source file (`template <class Io> void
// List(Io&, Record&)`) for the three walkers, so its header need only declare it.
#define HOST_SYS_FIELD_LIST_WALKERS(List, Record)        \
    template void List(host::sys::ByteReader&, Record&); \
    template void List(host::sys::ByteWriter&, Record&); \
    template void List(host::sys::ByteCounter&, Record&)
