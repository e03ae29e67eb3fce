/*
 * Holds the codec's text handling and the writer's space management. Place is where writes get
 * their room, in a fixed buffer or a growing vector, and Text in both directions uses FitText to
 * cut.
 */
#include "host/sys/byte_codec.h"

#include "host/sys/sjis.h"

namespace host::sys {
namespace {

// How much of a text of `length` bytes fits in `limit` bytes without splitting
// a two-byte character.
size_t FitText(const char* text, size_t length, size_t limit) {
    if (length <= limit) return length;
    size_t n = 0;
    // For bytes 41 82 A0 and a limit of 2, the pair would end at 3, so only 1 byte is kept.
    while (n < limit) {
        const size_t width = IsSjisLead(static_cast<unsigned char>(text[n])) && n + 1 < length ? 2 : 1;
        if (n + width > limit) break;
        n += width;
    }
    return n;
}

}  // namespace

void ByteReader::Text(char* out, size_t outSize, size_t fieldSize) {
    // Taken before out is checked, so the field is passed over even without a destination.
    const u8* p = Take(fieldSize);
    if (!out || outSize == 0) return;
    size_t n = 0;
    if (p) {
        const char* field = reinterpret_cast<const char*>(p);
        n = FitText(field, strnlen(field, fieldSize), outSize - 1);
        if (n) std::memcpy(out, field, n);
    }
    std::memset(out + n, 0, outSize - n);
}

void ByteWriter::Seek(size_t position) {
    if (!ok_) return;
    if (position > size_) {
        if (!grow_) return Fail();
        grow_->resize(position);
        size_ = position;
    }
    pos_ = position;
}

u8* ByteWriter::Place(size_t n) {
    if (!ok_) return nullptr;
    if (grow_) {
        // Compared by subtraction, because pos_ + n could wrap.
        if (n > grow_->max_size() - pos_) {
            Fail();
            return nullptr;
        }
        if (pos_ + n > grow_->size()) {
            grow_->resize(pos_ + n);
            size_ = grow_->size();
        }
        // Fetched after the resize, which may move the storage; the pointer holds only until the
        // vector next grows.
        u8* p = grow_->data() + pos_;
        pos_ += n;
        return p;
    }
    if (n > size_ - pos_) {
        Fail();
        return nullptr;
    }
    u8* p = data_ + pos_;
    pos_ += n;
    return p;
}

void ByteWriter::Text(const char* text, size_t textSize, size_t fieldSize) {
    u8* p = Place(fieldSize);
    if (!p || fieldSize == 0) return;
    const size_t n = text ? FitText(text, strnlen(text, textSize), fieldSize) : 0;
    if (n) std::memcpy(p, text, n);
    std::memset(p + n, 0, fieldSize - n);
}

}  // namespace host::sys
